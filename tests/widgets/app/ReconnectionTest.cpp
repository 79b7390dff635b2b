// The main window against a demo tips server that goes away: killed and started again by its PID, a script
// that hangs up and refuses the login that follows, a keep-alive that finds the link gone. With the switch
// "断线自动重连" on, the client comes back by itself, logs in again and shows no box; with it off, it keeps
// the described lost link.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <chrono>
#include <memory>

#include "DemoTipsServer.h"
#include "MainWindowHarness.h"
#include "app/ConnectionStatus.h"
#include "app/HeaderBanner.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "text/GbkText.h"
#include "tips/HistoryGridModel.h"
#include "tips/TipsController.h"

namespace qarnis::app {
namespace {

using namespace std::chrono_literals;
using qarnis::testing::DemoTipsServer;
using qarnis::testing::QtWaitUntil;

const QString kWelcome = QStringLiteral("欢迎登录Qarnis");
// The two refusal texts the automatic login must show, each exactly once, when the second
// connection refuses it.
const QString kWrongPassword = QStringLiteral("帐号或密码错误，请检查您输入的帐号或密码是否正确。");
const QString kFrozen = QStringLiteral("您的帐号已经被冻结，请于您购买的投注站进行沟通。");
const QString kConnectFailed = QStringLiteral("连接服务器失败，请更换服务器进行尝试。");

// Fixture whose Open points the window at a chosen server port, with fast reconnection timing by
// default; its helpers read the server's received lines, list rows, history rows and file lines.
class ReconnectionTest : public ::testing::Test, protected qarnis::testing::MainWindowHarness {
 protected:
  // Copies the harness's services, changes only the tips port and the timing, and opens through
  // the base class's Open.
  MainWindow& Open(int port, ConnectionTiming timing = qarnis::testing::FastReconnection()) {
    WindowServices services = Services();
    services.environment.tipsPort = static_cast<std::uint16_t>(port);
    services.connectionTiming = timing;
    return MainWindowHarness::Open(std::move(services));
  }

  // Types into both edits and clicks the login button with a real mouse event, so the window's own
  // click handler sends the login.
  void LogIn(const char* account, const char* password) {
    Find<QLineEdit>("编辑框_账号")->setText(QString::fromUtf8(account));
    Find<QLineEdit>("编辑框_密码")->setText(QString::fromUtf8(password));
    QTest::mouseClick(Find<QPushButton>("按钮_登录"), Qt::LeftButton);
  }

  // rfind at position 0 is a prefix test: only received lines that start with the login command
  // count, and any other line adds nothing.
  static int Logins(const DemoTipsServer& server) {
    int n = 0;
    for (const std::string& line : server.Received()) n += line.rfind("QARNYongHuDengLu", 0) == 0 ? 1 : 0;
    return n;
  }

  // Joins each top-level row's cells with '|' into one string, so duplicate rows can be found by
  // putting the strings into a set.
  QStringList Rows(const char* list) {
    QStringList rows;
    auto* tree = Find<QTreeWidget>(list);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QStringList cells;
      for (int c = 0; c < tree->columnCount(); ++c) cells << tree->topLevelItem(i)->text(c);
      rows << cells.join(QLatin1Char('|'));
    }
    return rows;
  }

  // Counts rows from row 1 on whose column 1 holds bytes; row 0 is never counted, and empty rows
  // add nothing.
  int HistoryRows() {
    tips::HistoryGridModel* model = window->Tips().HistoryModel();
    int n = 0;
    for (int r = 1; r < model->rowCount(); ++r) n += model->CellBytes(r, 1).empty() ? 0 : 1;
    return n;
  }

  // The number of CRLF-separated pieces in the file, compared with the rows the window shows.
  static std::size_t FileLines(const std::string& path) {
    return text::Split(qarnis::testing::ReadFile(path), "\r\n").size();
  }

  // Builds an all-black image of the same size and format and compares the whole image, so a
  // single lit dot makes this false.
  bool BannerIsBlack() {
    QImage black(window->Banner()->Image().size(), window->Banner()->Image().format());
    black.fill(Qt::black);
    return window->Banner()->Image() == black;
  }

  ConnectionState State() { return window->Connection().State(); }
};

TEST_F(ReconnectionTest, AServerKilledAndStartedAgainIsLoggedInAgainWithoutABoxOrADuplicatedRow) {
  auto server = DemoTipsServer::Serving();
  MainWindow& w = Open(server->Port());
  ASSERT_EQ(State(), ConnectionState::Connected);
  LogIn("demo", "demo123");
  // Waits for both the login flag and recommendation rows, so the server is stopped only after the
  // first-login data has arrived.
  ASSERT_TRUE(QtWaitUntil([&] { return w.Connection().LoggedIn() && !Rows("超级列表框3").isEmpty(); },
                          "the login and its data"));
  ASSERT_TRUE(QtWaitUntil([&] { return Find<QLineEdit>("编辑框1")->text() == kWelcome; }, "the welcome"));

  server->Stop();
  ASSERT_TRUE(QtWaitUntil([&] { return State() == ConnectionState::Lost; }, "the closing event to be heard"));
  // What the user sees meanwhile: the state in the corner, no welcome over the dead link, no box.
  EXPECT_TRUE(w.Status()->Text().startsWith(QStringLiteral("连接已断开，")))
      << w.Status()->Text().toStdString();
  EXPECT_TRUE(w.Status()->RetryButton()->isVisibleTo(w.Status()));
  EXPECT_TRUE(Find<QLineEdit>("编辑框1")->text().isEmpty());
  EXPECT_TRUE(BannerIsBlack());
  // The account is logged in again by itself: its boxes stay locked.
  EXPECT_FALSE(Find<QLineEdit>("编辑框_账号")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("按钮_登录")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("按钮_连接服务器")->isEnabled());

  // The second first-login data write both files again: their return tells it was handled.
  std::remove(environment.historyFile.c_str());
  std::remove(environment.noticesFile.c_str());
  ASSERT_TRUE(server->Start());
  ASSERT_TRUE(QtWaitUntil([&] { return w.Connection().LoggedIn(); }, "a second login"));
  ASSERT_TRUE(
      QtWaitUntil([&] { return FileLines(environment.noticesFile) > 0; }, "the second first-login data"));
  // Two logins in all: the user's and the automatic one; a third would mean the automatic login
  // ran twice.
  EXPECT_EQ(Logins(*server), 2);
  EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Find<QLineEdit>("编辑框1")->text(), kWelcome);
  // The window has counted exactly one reconnect.
  EXPECT_EQ(w.ReconnectMark(), 1);
  EXPECT_EQ(w.Status()->Text(), QStringLiteral("已连接 127.0.0.1:%1").arg(server->Port()));

  // The lists and the grid hold the new data once: no row twice, as many as the files hold.
  const QStringList recommendations = Rows("超级列表框3");
  const QStringList notices = Rows("超级列表框4");
  EXPECT_FALSE(recommendations.isEmpty());
  // A QSet drops duplicates, so equal sizes mean no row appears twice.
  EXPECT_EQ(QSet<QString>(recommendations.begin(), recommendations.end()).size(), recommendations.size());
  EXPECT_EQ(QSet<QString>(notices.begin(), notices.end()).size(), notices.size());
  EXPECT_EQ(static_cast<std::size_t>(notices.size()), FileLines(environment.noticesFile));
  // The grid shows at most 50 history rows: a file of 80 lines expects 50, and one of 12 expects
  // 12.
  EXPECT_EQ(static_cast<std::size_t>(HistoryRows()),
            std::min<std::size_t>(50, FileLines(environment.historyFile)));
}

TEST_F(ReconnectionTest, TheAutomaticLoginIsAskedAgainWhileStillLoggedInAndStopsAtAnyOtherRefusal) {
  const std::string login = "expect QARNYongHuDengLu，，，，，demo|||||demo123\n";
  const std::string accepted =
      "send "
      "QARNDengLuOKHuiYuan，，，，，1.005，，，，，http://127.0.0.1/qarnis/download，，，，，VIP，，，，，\n";
  struct Case {
    const char* what;
    std::string secondConnection;  // after the hang-up of the first, logged-in connection
    QStringList boxes;
    bool loggedIn;
    int logins;
  };
  // logins counts every login line the server saw. It is 3 in the first case: the user's login,
  // the automatic one answered as still logged in, and the retry that is accepted. It is 2 in the
  // others: the user's login and the refused automatic one, with no retry after a refusal.
  const Case cases[] = {
      {"still logged in", login + "send QARNYiJingDengLuLeNo\n" + login + accepted, {}, true, 3},
      {"password changed", login + "send QARNDengLuZhangHaoHuoMiMaR，，，，，\n", {kWrongPassword}, false, 2},
      {"account frozen", login + "send QARNZhangHaoYiBeiFeng，，，，，\n", {kFrozen}, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages are cleared here and the window is reset at the end, so each case starts with no
    // boxes and a fresh window.
    messages.Clear();
    auto server = DemoTipsServer::Scripted("accept\n" + login + accepted + "close\naccept\n" +
                                           c.secondConnection + "wait 5000\n");
    MainWindow& w = Open(server->Port());
    LogIn("demo", "demo123");
    ASSERT_TRUE(QtWaitUntil([&] { return Logins(*server) == c.logins; }, "the logins"));
    ASSERT_TRUE(QtWaitUntil(
        [&] { return !w.Connection().AutoLoginPending() && State() == ConnectionState::Connected; },
        "the automatic login to end"));
    // In the still-logged-in case boxes is empty, so this wait passes at once and the EXPECT_EQ
    // below still fails on any stray box.
    ASSERT_TRUE(QtWaitUntil([&] { return messages.texts.size() >= c.boxes.size(); }, "the boxes"));
    EXPECT_EQ(messages.texts, c.boxes);
    EXPECT_EQ(w.Connection().LoggedIn(), c.loggedIn);
    EXPECT_EQ(Find<QLineEdit>("编辑框1")->text(), c.loggedIn ? kWelcome : QString());
    // After a refusal the user takes over: the boxes and the login button are free again.
    EXPECT_EQ(Find<QLineEdit>("编辑框_账号")->isEnabled(), !c.loggedIn);
    EXPECT_EQ(Find<QLineEdit>("编辑框_密码")->isEnabled(), !c.loggedIn);
    EXPECT_EQ(Find<QPushButton>("按钮_登录")->isEnabled(), !c.loggedIn);
    window.reset();
  }
}

TEST_F(ReconnectionTest, AFailedKeepAliveReconnectsWithoutABox) {
  auto server = DemoTipsServer::Serving();
  MainWindow& w = Open(server->Port());
  ASSERT_EQ(State(), ConnectionState::Connected);
  link.Close();  // gone without a closing event: only the keep-alive can tell
  // Called directly rather than waiting for the timer, so the test decides when the dead link is
  // found.
  w.KeepAliveCheck();
  EXPECT_FALSE(w.LinkAlive());
  EXPECT_TRUE(messages.texts.isEmpty());
  EXPECT_EQ(State(), ConnectionState::Lost);
  EXPECT_TRUE(
      QtWaitUntil([&] { return State() == ConnectionState::Connected && link.IsOpen(); }, "the link back"));
  EXPECT_TRUE(messages.texts.isEmpty());
  // This test never logs in, so after the automatic reconnect the login button is free while
  // connect stays disabled.
  EXPECT_FALSE(Find<QPushButton>("按钮_连接服务器")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>("按钮_登录")->isEnabled());
}

// The schedule's first wait is a minute here: only the button, a resume or a returning network end it early.
TEST_F(ReconnectionTest, RetryNowAndAResumeFromSuspendTryAtOnce) {
  for (const char* how : {"button", "resume"}) {
    SCOPED_TRACE(how);
    // A settable wall clock shared with the timing; the lambda holds a copy of the shared_ptr, so
    // moving *wall later is seen by the window.
    auto wall = std::make_shared<std::chrono::system_clock::time_point>(std::chrono::system_clock::now());
    ConnectionTiming timing = qarnis::testing::FastReconnection();
    // With the first wait and the cap both at 60s, only the retry button or the wall-clock jump
    // can bring the link back within the 20s limit below.
    timing.schedule.first = 60s;
    timing.schedule.cap = 60s;
    timing.wallClock = [wall] { return *wall; };
    auto server = DemoTipsServer::Serving();
    MainWindow& w = Open(server->Port(), timing);
    server->Stop();
    ASSERT_TRUE(QtWaitUntil([&] { return State() == ConnectionState::Lost; }, "the lost state"));
    const QRegularExpressionMatch countdown =
        QRegularExpression(QStringLiteral("^连接已断开，(\\d+) 秒后重连$")).match(w.Status()->Text());
    ASSERT_TRUE(countdown.hasMatch()) << w.Status()->Text().toStdString();
    // The bounds 44 to 60 accept a countdown somewhat below the 60s first wait.
    EXPECT_GE(countdown.captured(1).toInt(), 44);
    EXPECT_LE(countdown.captured(1).toInt(), 60);
    ASSERT_TRUE(server->Start());
    if (std::string(how) == "button") {
      QTest::mouseClick(w.Status()->RetryButton(), Qt::LeftButton);
    } else {
      *wall += std::chrono::minutes(5);  // the machine slept; the monotonic clock did not move
    }
    EXPECT_TRUE(QtWaitUntil([&] { return State() == ConnectionState::Connected; },
                            "the link back long before the schedule", 20s));
    // The retry button is hidden again once the link is back.
    EXPECT_FALSE(w.Status()->RetryButton()->isVisibleTo(w.Status()));
    window.reset();
  }
}

TEST_F(ReconnectionTest, TheSwitchIsAMenuEntryKeptInItsOwnKeyAndOffKeepsTheDescribedLostLink) {
  auto server = DemoTipsServer::Serving();
  Open(server->Port());
  // The switch is a QAction found by its object name among the window's children.
  auto* entry = window->findChild<QAction*>(QStringLiteral("断线自动重连"));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->isCheckable());
  EXPECT_TRUE(entry->isChecked()) << "on from the first start";
  EXPECT_TRUE(window->OptionsMenu()->actions().contains(entry));
  // trigger flips the checkable entry off, and the flag is already written, as a fresh store reads
  // back.
  entry->trigger();
  EXPECT_EQ(settings::SettingsStore(environment.settingsFile).ReadKey(settings::key::kAutoReconnect),
            settings::kOff);

  // The next start reads it; a lost connection then waits for the user, as described.
  MainWindow& w = Open(server->Port());
  entry = window->findChild<QAction*>(QStringLiteral("断线自动重连"));
  EXPECT_FALSE(entry->isChecked());
  ASSERT_EQ(State(), ConnectionState::Connected);
  server->Stop();
  ASSERT_TRUE(
      QtWaitUntil([&] { return State() == ConnectionState::NotConnected; }, "the closing event to be heard"));
  // With the switch off, no retry is scheduled: zero seconds and the plain not-connected text.
  EXPECT_EQ(w.Connection().SecondsToNextTry(), 0);
  EXPECT_EQ(w.Status()->Text(), QStringLiteral("未连接"));
  EXPECT_TRUE(messages.texts.isEmpty());
  // With the switch off, a keep-alive over the dead link brings back the start-up failure box,
  // exactly once.
  w.KeepAliveCheck();
  EXPECT_EQ(messages.texts, QStringList{kConnectFailed});

  // Switched on again, the lost server is tried on the schedule.
  ASSERT_TRUE(server->Start());
  // The server is started before the switch goes back on, so the first try on the schedule can
  // succeed.
  entry->trigger();
  EXPECT_EQ(settings::SettingsStore(environment.settingsFile).ReadKey(settings::key::kAutoReconnect),
            settings::kOn);
  EXPECT_TRUE(QtWaitUntil([&] { return State() == ConnectionState::Connected; }, "the link back"));
}

TEST(ConnectionStatusText, EachStateSaysWhatHappensAndWhen) {
  const QString host = QStringLiteral("127.0.0.1:19828");
  struct Case {
    ConnectionState state;
    bool neverConnected;
    bool autoLoginPending;
    int seconds;
    QString text;
  };
  // neverConnected changes only the Lost wording. With autoLoginPending set, 0 seconds reads as a
  // login in progress and 4 seconds as a countdown.
  const Case cases[] = {
      {ConnectionState::Connected, false, false, 0, QStringLiteral("已连接 127.0.0.1:19828")},
      {ConnectionState::Connected, false, true, 0, QStringLiteral("已连接 127.0.0.1:19828，正在重新登录…")},
      {ConnectionState::Connected, false, true, 4, QStringLiteral("已连接 127.0.0.1:19828，4 秒后重新登录")},
      {ConnectionState::Connecting, false, false, 0, QStringLiteral("正在连接 127.0.0.1:19828…")},
      {ConnectionState::Lost, false, false, 7, QStringLiteral("连接已断开，7 秒后重连")},
      {ConnectionState::Lost, true, false, 2, QStringLiteral("连接失败，2 秒后重连")},
      {ConnectionState::NotConnected, false, false, 0, QStringLiteral("未连接")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConnectionStatusText(c.state, host, c.neverConnected, c.autoLoginPending, c.seconds), c.text);
}

}  // namespace
}  // namespace qarnis::app
