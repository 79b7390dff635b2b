// What the main window offers beside its described controls: the About and introduction boxes, Enter to log
// in, Ctrl+Q, host hints, the program icon, scrolling on a small screen and sharp pictures on a scaled one.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

#include "DemoTipsServer.h"
#include "MainWindowHarness.h"
#include "TempFolder.h"
#include "app/AboutBoxes.h"
#include "app/AppIdentity.h"
#include "text/GbkText.h"
#include "tips/TipsPictures.h"
#include "tips/TrackRecordWindow.h"

namespace qarnis::app {
namespace {

using qarnis::testing::DemoTipsServer;

using qarnis::testing::QtWaitUntil;

QSize ScreenSize() { return QGuiApplication::primaryScreen()->size(); }

// Fixture combining a gtest test with the window harness; the tests use the harness's `window`,
// `link`, `messages`, `environment` and `Find` directly.
class MainWindowDesktopTest : public ::testing::Test, protected qarnis::testing::MainWindowHarness {
 protected:
  // With no port given, nobody listens and the start-up connection fails.
  MainWindow& Open(int port = 0) {
    WindowServices services = Services();
    // Only a nonzero port overrides the harness's environment, so 0 works as the "no server"
    // argument and is never written as a real port.
    if (port != 0) services.environment.tipsPort = static_cast<std::uint16_t>(port);
    return MainWindowHarness::Open(std::move(services));
  }
  QAction* MenuEntry(const QString& text) {
    // Only the menu bar's top-level actions are searched, matched on their exact visible text; a
    // missing entry records a non-fatal failure and yields null.
    for (QAction* a : window->menuBar()->actions())
      if (a->text() == text) return a;
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    return nullptr;
  }
  // Triggers a menu entry and returns the box it opened, still open.
  TextBox* OpenBox(const QString& entry, const char* boxName) {
    // The trigger runs synchronously. The box is then looked up by object name among the window's
    // children, so it must be parented to the window and still exist when this returns.
    MenuEntry(entry)->trigger();
    auto* box = window->findChild<TextBox*>(QString::fromUtf8(boxName));
    // Returns null without a failure of its own; the caller's ASSERT_NE reports a box that did not
    // open.
    if (box == nullptr) return nullptr;
    EXPECT_TRUE(box->isVisible());
    // Either form of modality passes, since isModal reflects the modal attribute while
    // windowModality may be set to window- or application-modal.
    EXPECT_TRUE(box->isModal() || box->windowModality() != Qt::NonModal);
    return box;
  }
  // Read back from the window's environment, so the expected texts match whatever port Open put
  // there.
  QString Port() const { return QString::number(window->Environment().tipsPort); }
  QString Path(const std::string& file) const { return QString::fromStdString(file); }
};

// Built from the versions present at run time: qVersion for both Qt lines and curl_version_info
// for libcurl, so the expected About text follows the libraries the test is linked with.
QString Libraries() {
  return QStringLiteral(
             "使用的程序库：\nQt %1（GNU LGPL 3.0）\nQt Charts %1（GNU GPL 3.0）\nlibcurl %2（curl 许可证）\n"
             "GNU C 库 iconv（GNU LGPL 2.1）")
      .arg(QString::fromLatin1(qVersion()), QString::fromLatin1(curl_version_info(CURLVERSION_NOW)->version));
}

TEST_F(MainWindowDesktopTest, AboutBoxNamesProgramHostsFilesAndLibrariesAsPlainText) {
  auto server = DemoTipsServer::Serving();
  MainWindow& w = Open(server->Port());
  // The first box text says "connected", so the start-up connection to the serving test server
  // must already be open.
  ASSERT_TRUE(link.IsOpen());
  const settings::ClientEnvironment& env = w.Environment();
  const QString files = QStringLiteral("设置文件：%1\n历史记录：%2\n公告记录：%3\n\n")
                            .arg(Path(env.settingsFile), Path(env.historyFile), Path(env.noticesFile));
  const QString head = QStringLiteral(
      "Qarnis-足球决策版\n版本：1.005\n许可证：GNU GPL 3.0 或更新版本（GPL-3.0-or-later）\n\n");

  TextBox* box = OpenBox(QStringLiteral("关于我们"), "AboutBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("关于我们"));
  EXPECT_EQ(box->Text(),
            head +
                QStringLiteral("服务器：127.0.0.1:%1（已连接）\n即时比分：127.0.0.1:19829\n\n").arg(Port()) +
                files + Libraries());
  auto* label = box->findChild<QLabel*>(QStringLiteral("TextBoxText"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  // QPointer becomes null only when the box is deleted, so the wait shows that pressing OK
  // destroys the box rather than just hiding it.
  QPointer<TextBox> guard(box);
  box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  EXPECT_TRUE(QtWaitUntil([&] { return guard.isNull(); }, "the closed box to go"));

  // After the link is lost the box names the server that the connect button would try.
  link.Close();
  w.KeepAliveCheck();
  w.OnServerChosen(2);
  box = OpenBox(QStringLiteral("关于我们"), "AboutBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Text(),
            head +
                QStringLiteral("服务器：127.0.0.2:%1（未连接）\n即时比分：127.0.0.1:19829\n\n").arg(Port()) +
                files + Libraries());
  box->close();
}

TEST_F(MainWindowDesktopTest, IntroductionDescribesBothTabsAsPlainText) {
  Open();
  TextBox* box = OpenBox(QStringLiteral("软件介绍"), "IntroductionBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("软件介绍"));
  EXPECT_EQ(box->Text(),
            QStringLiteral("Qarnis-足球决策版有两个页面。\n\n"
                           "今日推介：连接服务器并登录后，显示服务器推送的最新推介、最近50场历史记录和公告。"
                           "有新推介或公告时，按“相关设置”中的选择播放提示音并在屏幕右下角弹出提示。"
                           "双击推介或历史记录查看比赛详情，双击公告查看公告全文。\n\n"
                           "即时比分：每隔几秒取回各联赛的即时比分，无需登录。点击列标题按该列排序。\n\n"
                           "在帐号或密码框中按回车键即可登录；按 Ctrl+Q 退出程序。"));
  EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("TextBoxText"))->textFormat(), Qt::PlainText);
  box->close();
  // Open without a server leaves exactly one recorded message, the connection failure, which shows
  // the introduction box added no message of its own.
  EXPECT_TRUE(messages.texts == QStringList{QStringLiteral("连接服务器失败，请更换服务器进行尝试。")});
}

TEST_F(MainWindowDesktopTest, TrackRecordOpensBeforeALoginFromTheMenuBarAndTheHistoryGrid) {
  const auto line = [](const char* result) {
    // Builds one history record: GBK fields, a result word, the separator and a GBK reason, ended
    // by CRLF. Two such records are written before Open so the window loads them at start-up.
    return text::Utf8ToGbk(
               std::string("英超，05-01 20:00，主队，1:0，客队，0.90|半球|0.95，||，亚，欧，2026-04-30 "
                           "10:00，11，21，完场，") +
               result + "，") +
           "\\Qarnis//" + text::Utf8ToGbk("理由") + "\r\n";
  };
  qarnis::testing::WriteFile(environment.historyFile, line("赢") + line("输半"));
  MainWindow& w = Open();
  // The client's own menu comes before the track record whenever it is made.
  w.OptionsMenu();
  QStringList menus;
  for (QAction* a : w.menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{QStringLiteral("关于我们"), QStringLiteral("软件介绍"),
                                QStringLiteral("设置"), QStringLiteral("战绩统计")}));

  MenuEntry(QStringLiteral("战绩统计"))->trigger();
  auto* record = w.findChild<tips::TrackRecordWindow*>();
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->isVisible());
  EXPECT_EQ(record->windowModality(), Qt::NonModal);
  EXPECT_EQ(record->Record().all.records, 2);
  EXPECT_EQ(record->Record().all.HitRate(), "66.66%");

  auto* grid = w.findChild<QTableView*>(QStringLiteral("高级表格_球赛历史"));
  ASSERT_NE(grid, nullptr);
  // Emitting the signal directly stands in for a right click inside the grid; the menu is then
  // found as a named child of the grid.
  emit grid->customContextMenuRequested(QPoint(30, 60));
  auto* menu = grid->findChild<QMenu*>(QStringLiteral("HistoryGridMenu"));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("战绩统计"));
  menu->actions().front()->trigger();
  menu->close();
  // Triggering the entry again reuses the open track record window rather than adding a second
  // one.
  EXPECT_EQ(w.findChildren<tips::TrackRecordWindow*>().size(), 1);

  // It belongs to the main window and goes with it.
  QPointer<tips::TrackRecordWindow> guard(record);
  w.close();
  // Either deletion or hiding counts as closing with the client.
  EXPECT_TRUE(QtWaitUntil([&] { return guard.isNull() || !guard->isVisible(); },
                          "the track record to close with the client"));
}

TEST_F(MainWindowDesktopTest, EnterInTheLoginBoxesPressesLoginOnlyWhileItIsEnabled) {
  // The exact login line the scripted server expects, with the account and password as typed.
  const std::string login = "QARNYongHuDengLu，，，，，demo|||||demo123";
  auto server = DemoTipsServer::Scripted("accept\nexpect " + login + "\nclose\n");
  Open(server->Port());
  ASSERT_TRUE(link.IsOpen());
  auto* account = Find<QLineEdit>("编辑框_账号");
  auto* password = Find<QLineEdit>("编辑框_密码");
  auto* loginButton = Find<QPushButton>("按钮_登录");
  QTest::keyClicks(account, QStringLiteral("demo"));
  QTest::keyClicks(password, QStringLiteral("demo123"));
  // Seven mask characters for the seven typed characters.
  EXPECT_EQ(password->displayText(), QStringLiteral("*******"));  // masked on screen, sent as typed

  // Disabled: Enter in either box sends nothing, so the one text the server sees is the later login.
  loginButton->setEnabled(false);
  // Both Return and Enter are tried, one in each box, while the button is disabled.
  QTest::keyClick(account, Qt::Key_Return);
  QTest::keyClick(password, Qt::Key_Enter);
  loginButton->setEnabled(true);
  QTest::keyClick(password, Qt::Key_Return);
  EXPECT_EQ(server->WaitForExit(), 0);
  EXPECT_EQ(server->Received(), std::vector<std::string>{login});
}

TEST_F(MainWindowDesktopTest, EnterInTheAccountBoxLogsIn) {
  const std::string login = "QARNYongHuDengLu，，，，，张伟|||||888888";
  auto server = DemoTipsServer::Scripted("accept\nexpect " + login + "\nclose\n");
  Open(server->Port());
  QTest::keyClicks(Find<QLineEdit>("编辑框_密码"), QStringLiteral("888888"));
  // setText puts the non-ASCII account in place without simulated key input; Enter in the account
  // box alone must then send the login.
  Find<QLineEdit>("编辑框_账号")->setText(QStringLiteral("张伟"));
  QTest::keyClick(Find<QLineEdit>("编辑框_账号"), Qt::Key_Enter);
  EXPECT_EQ(server->WaitForExit(), 0);
}

// Counts the close events a window receives: the path the window manager's close button takes too.
class CloseCounter : public QObject {
 public:
  int closes = 0;
  // Returning false lets the close event continue to the window, so the window still closes and
  // the count stays an observation.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) ++closes;
    return false;
  }
};

TEST_F(MainWindowDesktopTest, CtrlQClosesTheWindowLikeItsCloseButton) {
  MainWindow& w = Open();
  CloseCounter counter;
  w.installEventFilter(&counter);
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // Sent to the account box to show that the shortcut is handled by the window and not typed into
  // the focused box.
  QTest::keyClick(Find<QLineEdit>("编辑框_账号"), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(counter.closes, 1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(Find<QLineEdit>("编辑框_账号")->text().isEmpty()) << "the key did not reach the box as text";
  // Removed before `counter` goes out of scope, because the fixture's window outlives this test
  // body.
  w.removeEventFilter(&counter);
}

TEST_F(MainWindowDesktopTest, ServerEntriesAndConnectButtonNameTheirHosts) {
  auto server = DemoTipsServer::Serving();
  MainWindow& w = Open(server->Port());
  auto* choice = Find<QComboBox>("组合框_服务器选择");
  const QStringList hosts = {QStringLiteral("127.0.0.1:") + Port(), QStringLiteral("localhost:") + Port(),
                             QStringLiteral("127.0.0.2:") + Port()};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(choice->itemData(i, Qt::ToolTipRole).toString(), hosts[i]) << i;
  EXPECT_EQ(choice->toolTip(), hosts[0]);
  choice->setCurrentIndex(2);
  EXPECT_EQ(choice->toolTip(), hosts[2]);

  auto* connectButton = Find<QPushButton>("按钮_连接服务器");
  EXPECT_EQ(connectButton->toolTip(), QStringLiteral("已连接 ") + hosts[0]);
  link.Close();
  w.KeepAliveCheck();
  // With the link lost, the button's tooltip follows the chosen entry and names the host a press
  // would try; choosing entry 0 and clicking reconnects to the serving host.
  w.OnServerChosen(1);
  EXPECT_EQ(connectButton->toolTip(), QStringLiteral("未连接；按下连接 ") + hosts[1]);
  w.OnServerChosen(0);
  connectButton->click();
  EXPECT_EQ(connectButton->toolTip(), QStringLiteral("已连接 ") + hosts[0]);
}

TEST_F(MainWindowDesktopTest, EveryWindowCarriesTheProgramIcon) {
  const QIcon icon = AppIcon();
  QList<QSize> sizes = icon.availableSizes();
  for (int s : {16, 22, 24, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
  const QIcon before = QApplication::windowIcon();
  // Changes the application-wide icon; the earlier icon saved in `before` is restored at the end,
  // so later tests see it unchanged.
  ApplyAppIdentity(*qApp);
  MainWindow& w = Open();
  // The window takes the icon applied to the application, with the same set of sizes.
  EXPECT_EQ(w.windowIcon().availableSizes(), sizes);
  EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("io.qarnis.Qarnis"));
  QApplication::setWindowIcon(before);
}

// On a desktop screen the window keeps its exact size and holds its controls directly.
TEST_F(MainWindowDesktopTest, LargeScreenKeepsTheExactWindow) {
  if (ScreenSize().height() < 1000) GTEST_SKIP() << "needs a desktop-sized screen";
  MainWindow& w = Open();
  w.show();
  // On a large screen the central widget is the client itself, with no scroll area wrapped around
  // it.
  EXPECT_EQ(w.size(), QSize(1018, 850));
  EXPECT_EQ(w.centralWidget()->objectName(), QStringLiteral("MainWindowClient"));
  EXPECT_EQ(w.findChild<QScrollArea*>(QStringLiteral("MainWindowScroll")), nullptr);
}

// The part of `control` that shows inside `client` when nothing scrolls, in client coordinates.
QRect ShownInClient(QWidget* control, QWidget* client) {
  QRect r = control->rect();
  // Moves into each parent's coordinates and clips to that parent's rect; for example, a 100-wide
  // control at x=950 in a 1000-wide parent keeps x 950..999, a width of 50. `client` must be an
  // ancestor of `control`.
  for (QWidget* w = control; w != client; w = w->parentWidget())
    r = r.translated(w->pos()).intersected(w->parentWidget()->rect());
  return r;
}

TEST_F(MainWindowDesktopTest, SmallScreenFitsTheWindowAndScrollsToEveryControl) {
  if (ScreenSize() != QSize(1366, 768)) GTEST_SKIP() << "runs as widgets_mainwindow_desktop_small";
  MainWindow& w = Open();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QRect available = w.screen()->availableGeometry();
  // frameGeometry includes the window frame, so the whole window, decorations too, must lie inside
  // the available area.
  EXPECT_TRUE(available.contains(w.frameGeometry())) << "window fits the screen";
  auto* scroll = qobject_cast<QScrollArea*>(w.centralWidget());
  ASSERT_NE(scroll, nullptr);
  QWidget* client = scroll->widget();
  ASSERT_EQ(client->objectName(), QStringLiteral("MainWindowClient"));
  EXPECT_EQ(client->width(), 1018) << "the controls keep their geometry inside";
  EXPECT_GT(client->height(), scroll->viewport()->height()) << "the content scrolls";
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << "the width fits beside the vertical bar";

  auto* tabs = Find<QTabWidget>("选择夹1");
  int checked = 0;
  for (int page = 0; page < tabs->count(); ++page) {
    // Only the current page's controls are visible, so each page is made current before its
    // controls are checked.
    tabs->setCurrentIndex(page);
    for (QWidget* control : client->findChildren<QWidget*>()) {
      // Qt's own inner widgets (the tab pages' stack, say) are containers, not controls a user looks for.
      const QString name = control->objectName();
      if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) || !control->isVisible() ||
          control == tabs)
        continue;
      const QRect shown = ShownInClient(control, client);
      // A control clipped away entirely by its parents cannot be scrolled to and is skipped.
      if (shown.isEmpty()) continue;
      SCOPED_TRACE(control->objectName().toStdString());
      // Margins of half the size plus one pixel around the centre reach past every edge, so the
      // whole shown rectangle is scrolled into the viewport.
      scroll->ensureVisible(shown.center().x(), shown.center().y(), shown.width() / 2 + 1,
                            shown.height() / 2 + 1);
      // The client's position is offset by the scroll amount, which moves the rectangle into
      // viewport coordinates.
      const QRect inViewport = shown.translated(client->pos());
      EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport))
          << "at " << inViewport.y() << " height " << inViewport.height();
      ++checked;
    }
  }
  // Requiring more than 30 checked controls keeps the loop from passing by skipping everything.
  EXPECT_GT(checked, 30);
  // The bottom of the window's content can be reached.
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  // At the bar's maximum the client's bottom edge lines up exactly with the viewport's bottom.
  EXPECT_EQ(client->pos().y() + client->height(), scroll->viewport()->height());
}

TEST_F(MainWindowDesktopTest, PicturesHaveDevicePixelsForTheScreenScale) {
  const qreal ratio = qGuiApp->devicePixelRatio();
  if (ratio < 2) GTEST_SKIP() << "runs as widgets_mainwindow_desktop_scaled";
  Open();
  const QPixmap logo = Find<QLabel>("图片框1")->pixmap();
  EXPECT_EQ(logo.devicePixelRatio(), ratio);
  // The device-independent size is the pixel size divided by the ratio; at ratio 2 the 70x70 logo
  // holds 140x140 pixels.
  EXPECT_EQ(logo.deviceIndependentSize(), QSizeF(70, 70));
  EXPECT_EQ(Find<QLabel>("图片框2")->pixmap().deviceIndependentSize(), QSizeF(718, 88));
  const QPixmap& win = tips::ResultPicture(tips::ResultWord::kWin);
  EXPECT_EQ(win.devicePixelRatio(), ratio);
  // size() counts device pixels, so at ratio 2 this picture is 36x36 in layout units.
  EXPECT_EQ(win.size(), QSize(72, 72));
  EXPECT_EQ(tips::HighlightPicture().deviceIndependentSize(), QSizeF(80, 30));
}

}  // namespace
}  // namespace qarnis::app
