// The client on a path that drops every packet while the server stays up, in a network namespace of the
// test's own: the link ends by itself, the client says so without a box, and once the path is back it logs
// in again.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "DemoTipsServer.h"
#include "MainWindowHarness.h"
#include "PrivateNamespaces.h"
#include "app/ConnectionStatus.h"

namespace qarnis::app {
namespace {

using namespace std::chrono_literals;
using qarnis::testing::DemoTipsServer;
using qarnis::testing::DroppedPort;
using qarnis::testing::QtWaitUntil;

class DeadPathWindowTest : public ::testing::Test, protected qarnis::testing::MainWindowHarness {};

TEST_F(DeadPathWindowTest, ADroppedPathIsFoundWithoutABoxAndTheClientLogsInAgainOnceItReturns) {
  const std::string why = qarnis::testing::EnterPrivateNetwork();
  if (!why.empty()) GTEST_SKIP() << why;
  // Both ends find the dead path within seconds here instead of the real minute and a bit.
  auto server = DemoTipsServer::Serving({"--dead-path", "1,1,2,3000"});
  link.SetDeadPathOptions({1s, 1s, 2, 3000ms});
  link.SetConnectTimeout(1500ms);
  WindowServices services = Services();
  services.environment.tipsPort = static_cast<std::uint16_t>(server->Port());
  services.connectionTiming = qarnis::testing::FastReconnection();
  MainWindow& w = Open(std::move(services));
  ASSERT_EQ(w.Connection().State(), ConnectionState::Connected);
  Find<QLineEdit>("编辑框_账号")->setText(QStringLiteral("demo"));
  Find<QLineEdit>("编辑框_密码")->setText(QStringLiteral("demo123"));
  QTest::mouseClick(Find<QPushButton>("按钮_登录"), Qt::LeftButton);
  ASSERT_TRUE(QtWaitUntil([&] { return w.Connection().LoggedIn(); }, "the login"));

  int attempts = 0;
  QObject::connect(&w.Connection(), &ConnectionKeeper::StateChanged, &w, [&](ConnectionState state) {
    if (state == ConnectionState::Connecting) ++attempts;
  });
  {
    DroppedPort drop(server->Port());
    ASSERT_TRUE(drop.Active()) << "iptables refused the rule";
    ASSERT_TRUE(QtWaitUntil([&] { return w.Connection().State() == ConnectionState::Lost; },
                            "the dead path to be found"));
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_TRUE(Find<QLineEdit>("编辑框1")->text().isEmpty());
    // Attempts go on while the path is down, and fail.
    ASSERT_TRUE(QtWaitUntil([&] { return attempts >= 2 && w.Connection().State() == ConnectionState::Lost; },
                            "two failed attempts"));
    EXPECT_FALSE(w.Connection().LoggedIn());
  }
  ASSERT_TRUE(QtWaitUntil([&] { return w.Connection().LoggedIn(); }, "a login once the path is back"))
      << w.Status()->Text().toStdString();
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Find<QLineEdit>("编辑框1")->text(), QStringLiteral("欢迎登录Qarnis"));
  int logins = 0;
  for (const std::string& line : server->Received()) logins += line.rfind("QARNYongHuDengLu", 0) == 0 ? 1 : 0;
  EXPECT_GE(logins, 2);
}

}  // namespace
}  // namespace qarnis::app
