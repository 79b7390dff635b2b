// Closing the main window ends the program whatever else is open: the windows without a parent (server
// notice, pop-up) and the modal ones, each of which runs an event loop of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

#include "DemoTipsServer.h"
#include "MainWindowHarness.h"
#include "account/AccountWindows.h"
#include "live/LiveFeedThread.h"
#include "notify/Announcer.h"
#include "notify/PopupWindow.h"
#include "notify/ServerNoticeWindow.h"
#include "notify/UpdateWindow.h"
#include "text/GbkText.h"
#include "tips/MatchWindow.h"
#include "tips/NoticeDetailWindow.h"
#include "tips/TipsController.h"
#include "ui/MessageService.h"

namespace qarnis::app {
namespace {

using qarnis::testing::DemoTipsServer;

struct OtherWindowCase {
  const char* name;
  // Opens the other window; a modal one returns only when its loop ends.
  std::function<void(MainWindow&)> open;
};

void ServerNotice(MainWindow& w) {
  w.Announcements().ServerNotice("今晚服务器维护");
  w.Announcements().OnDeferredTimer();
}

void PopUp(MainWindow& w) {
  w.Announcements().AnnounceNews(QStringLiteral("新消息推送"));
  w.Announcements().OnDeferredTimer();
}

const OtherWindowCase kCases[] = {
    {"ServerNoticeWindow", ServerNotice},
    {"PopUp", PopUp},
    {"UpdateWindow",
     [](MainWindow& w) {
       notify::UpdateWindow window("http://127.0.0.1/qarnis/download", &w, [](const QUrl&) {});
       window.exec();
     }},
    {"RegisterWindow", [](MainWindow& w) { w.Accounts().OpenRegisterWindow(); }},
    {"PasswordWindow", [](MainWindow& w) { w.Accounts().OpenPasswordWindow(); }},
    {"MatchWindow",
     [](MainWindow& w) {
       tips::SelectedMatch match;
       match.home = QStringLiteral("拜仁");
       tips::MatchWindow window(match, &w);
       window.exec();
     }},
    {"NoticeDetailWindow",
     [](MainWindow& w) {
       tips::NoticeDetailWindow window({QStringLiteral("2026-12-10 20:00"), QStringLiteral("公告")}, &w);
       window.exec();
     }},
    {"MessageBox",
     [](MainWindow& w) {
       ui::QtMessageService boxes;
       boxes.Show(&w, QStringLiteral("服务器连接成功。"));
     }},
    {"ServerNoticeUnderAMatchWindow",
     [](MainWindow& w) {
       ServerNotice(w);
       tips::SelectedMatch match;
       tips::MatchWindow window(match, &w);
       window.exec();
     }},
};

void PrintTo(const OtherWindowCase& c, std::ostream* os) { *os << c.name; }

class MainWindowCloseTest : public ::testing::TestWithParam<OtherWindowCase>,
                            protected qarnis::testing::MainWindowHarness {};

bool AnotherWindowShows(const QWidget* mainWindow) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != mainWindow && w->isVisible()) return true;
  return false;
}

TEST_P(MainWindowCloseTest, EndsTheProgramCleanly) {
  auto server = DemoTipsServer::Scripted("accept\nwait 20000\n");
  live::LiveFeedThread liveFeed;
  WindowServices services = Services();
  services.environment.tipsPort = static_cast<std::uint16_t>(server->Port());
  services.environment.liveHost = "127.0.0.1:" + std::to_string(qarnis::testing::FreePort());
  services.liveFeed = &liveFeed;
  services.startLiveFeed = true;
  auto window = std::make_unique<MainWindow>(services);
  MainWindow& w = *window;
  w.show();
  ASSERT_TRUE(qarnis::testing::QtWaitUntil([&] { return link.IsOpen(); }, "the start-up connection"));
  ASSERT_TRUE(liveFeed.Running());

  // The main window is closed once the other window shows; a program that does not end fails, not hangs.
  QTimer watch;
  bool closed = false;
  QObject::connect(&watch, &QTimer::timeout, &w, [&] {
    if (!closed && AnotherWindowShows(&w)) {
      closed = true;
      w.close();
    }
  });
  watch.start(10);
  QTimer::singleShot(0, &w, [&] { GetParam().open(w); });
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  giveUp.start(10000);
  const int status = QApplication::exec();

  EXPECT_TRUE(closed);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_FALSE(liveFeed.Running());
  EXPECT_TRUE(liveFeed.IsPaused());
  EXPECT_FALSE(w.Announcements().DeferredTimer()->isActive());
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(AnotherWindowShows(&w));
  window.reset();
}

INSTANTIATE_TEST_SUITE_P(OtherWindows, MainWindowCloseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class MainWindowCloseDuringRebuildTest : public ::testing::Test,
                                         protected qarnis::testing::MainWindowHarness {};

// A history push waits a second for its view with the window's events running; the window closed then must
// not find its live feed resumed when the push ends: the shutdown paused and stopped it for good.
TEST_F(MainWindowCloseDuringRebuildTest, AHistoryPushEndingAfterTheCloseLeavesTheFeedStopped) {
  live::LiveFeedThread liveFeed;
  WindowServices services = Services();
  services.environment.liveHost = "127.0.0.1:" + std::to_string(qarnis::testing::FreePort());
  services.liveFeed = &liveFeed;
  services.startLiveFeed = true;
  MainWindow& w = Open(services);
  w.show();
  ASSERT_TRUE(liveFeed.Running());

  bool pushEnded = false;
  QTimer::singleShot(0, &w, [&] {
    QTimer::singleShot(0, &w, [&] { w.close(); });  // runs inside the push's settle
    w.Tips().HistoryPush(text::Utf8ToGbk("英超，05-01 20:00，主队，2:1，客队，，，，，，，，完场，赢，"));
    pushEnded = true;
  });
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  giveUp.start(10000);
  const int status = QApplication::exec();

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(pushEnded);
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(liveFeed.Running());
  EXPECT_TRUE(liveFeed.IsPaused()) << "the push's end resumed the feed after the shutdown";
}

}  // namespace
}  // namespace qarnis::app
