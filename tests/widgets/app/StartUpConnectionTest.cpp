// The start-up connection runs beside the window: against a host that never answers, the window and the live
// list come at once, and the described failure comes over the visible window when the attempt ends.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <memory>

#include "MainWindowHarness.h"
#include "SilentListener.h"
#include "app/ConnectionStatus.h"
#include "live/LiveFeedThread.h"
#include "live/LiveListModel.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

namespace qarnis::app {
namespace {

using namespace std::chrono_literals;
using qarnis::testing::QtWaitUntil;
using qarnis::testing::SilentListener;

const QString kConnectFailed = QStringLiteral("连接服务器失败，请更换服务器进行尝试。");

// Notes each message and whether the window it belongs to was on the screen when it came.
class VisibilityRecordingMessages final : public ui::MessageService {
 public:
  void Show(QWidget* parent, const QString& text) override { Note(parent, text); }
  void ShowForReply(QWidget* parent, const QString& text) override { Note(parent, text); }
  QStringList texts;
  QList<bool> overVisibleWindow;

 private:
  void Note(QWidget* parent, const QString& text) {
    texts.append(text);
    overVisibleWindow.append(parent != nullptr && parent->isVisible());
  }
};

class StartUpConnectionTest : public ::testing::Test, protected qarnis::testing::MainWindowHarness {};

TEST_F(StartUpConnectionTest, AHostThatNeverAnswersHoldsBackNeitherTheWindowNorTheLiveList) {
  SilentListener silent;
  if (!silent.Silent()) GTEST_SKIP() << "loopback accepts beyond the backlog here";
  const int feedPort = qarnis::testing::FreePort();
  qarnis::testing::ToolProcess feedServer(qarnis::testing::ToolPath("qarnis_demo_feed_server"),
                                          {"--port", std::to_string(feedPort), "--matches", "50"});
  ASSERT_TRUE(qarnis::testing::WaitForPort(feedPort, 30000));
  live::LiveFeedThread feed;
  link.SetConnectTimeout(60s);  // longer than the test: only closing the window ends the attempt
  WindowServices services = Services();
  services.environment.tipsPort = static_cast<std::uint16_t>(silent.Port());
  services.environment.liveHost = "127.0.0.1:" + std::to_string(feedPort);
  services.liveFeed = &feed;
  services.startLiveFeed = true;

  MainWindow& w = OpenAtOnce(std::move(services));
  w.show();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.Connection().State(), ConnectionState::Connecting);
  EXPECT_EQ(w.Status()->Text(), QStringLiteral("正在连接 127.0.0.1:%1…").arg(silent.Port()));
  EXPECT_FALSE(Find<QPushButton>("按钮_连接服务器")->isEnabled());
  EXPECT_TRUE(
      QtWaitUntil([&] { return w.LiveList().rowCount() == 50; }, "the live list while the server is silent"));
  EXPECT_EQ(w.Connection().State(), ConnectionState::Connecting);
  EXPECT_TRUE(messages.texts.isEmpty());
  window.reset();  // ends the waiting attempt; the test would hang on a window that cannot close
  EXPECT_FALSE(link.IsOpen());
}

TEST_F(StartUpConnectionTest, TheFailureComesOverTheVisibleWindowWhenTheAttemptEnds) {
  SilentListener silent;
  if (!silent.Silent()) GTEST_SKIP() << "loopback accepts beyond the backlog here";
  link.SetConnectTimeout(300ms);
  for (bool autoReconnect : {false, true}) {
    SCOPED_TRACE(autoReconnect ? "switch on" : "switch off");
    settings::SettingsStore(environment.settingsFile)
        .WriteKey(settings::key::kAutoReconnect, autoReconnect ? settings::kOn : settings::kOff);
    VisibilityRecordingMessages boxes;
    WindowServices services = Services();
    services.environment.tipsPort = static_cast<std::uint16_t>(silent.Port());
    services.messages = &boxes;
    MainWindow& w = OpenAtOnce(std::move(services));
    w.show();
    ASSERT_TRUE(QtWaitUntil([&] { return !boxes.texts.isEmpty(); }, "the failure message"));
    EXPECT_EQ(boxes.texts, QStringList{kConnectFailed});
    EXPECT_EQ(boxes.overVisibleWindow, QList<bool>{true});
    EXPECT_TRUE(Find<QPushButton>("按钮_连接服务器")->isEnabled());
    EXPECT_FALSE(Find<QTimer>("时钟_向服务器报道")->isActive());
    EXPECT_EQ(w.ReconnectMark(), 0);
    // Switched on, the first server is tried again on the schedule; the box never holds that back.
    EXPECT_EQ(w.Connection().State(), autoReconnect ? ConnectionState::Lost : ConnectionState::NotConnected);
    EXPECT_EQ(w.Status()->Text().startsWith(QStringLiteral("连接失败，")), autoReconnect)
        << w.Status()->Text().toStdString();
    window.reset();
  }
}

}  // namespace
}  // namespace qarnis::app
