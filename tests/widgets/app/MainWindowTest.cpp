/*
 * Checks a main window built by the shared harness over a temporary folder. For each named child
 * control it checks the class, text, place, size, visibility and enabled state, and it checks the
 * window's title, menus, tabs, server entries and timers. It checks that the settings file and the
 * check boxes agree at start and after each click. The last tests drive the header banner, a small
 * source image copied dot by dot into a larger display, through SetBannerText and accepted logins,
 * and compare every dot with its source pixel. Each test starts with Open; some call it again to
 * restart over the same settings file.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "MainWindowHarness.h"
#include "account/LoginController.h"
#include "app/HeaderBanner.h"
#include "app/MainWindow.h"
#include "link/ServerLink.h"
#include "settings/SettingsStore.h"
#include "ui/GbkQt.h"

namespace qarnis::app {
namespace {

using qarnis::testing::QtWaitUntil;
using qarnis::testing::ReadFile;
using qarnis::testing::WriteFile;

// The exact message-box text expected when the start-up connection fails; the comparison is exact,
// so any change to the window's wording must be mirrored here.
const QString kConnectFailed = QStringLiteral("连接服务器失败，请更换服务器进行尝试。");

// A main window over a temporary folder; no tips server listens on its port, so the start-up connection
// fails.
class MainWindowTest : public ::testing::Test, protected qarnis::testing::MainWindowHarness {
 protected:
  // Reads the settings file as raw bytes, so tests can compare exact CRLF line ends and non-UTF-8
  // values instead of parsed keys.
  std::string SettingsText() { return ReadFile(environment.settingsFile); }
};

// One row of the control table checked by ControlsStandAsDescribed; name is the child's object
// name, turned into a QString with fromUtf8 and looked up with findChild.
struct ControlCase {
  const char* name;
  // Compared with metaObject()->className(), so a type in a namespace must be written fully
  // qualified, as qarnis::app::BannerSource is.
  const char* type;  // class name
  // A null QString means the text is not checked; noText is such a null value, whereas an empty
  // literal would demand empty text.
  QString text;
  // The position is checked unless x, y and width are all zero. So {0,0,0,0} skips both checks,
  // while {94,15,0,0} checks only the position (94,15).
  QRect geometry;  // inside its parent; empty size = not checked
  // Compared with isVisibleTo(&w), so it follows the widget's own visibility up to the window, not
  // whether the window is on screen.
  bool visible;
  bool enabled;
};

// Reads the caption of a button, label, line edit or group box; any other kind gives a null
// QString, and rows for those kinds carry noText so it is never compared.
QString TextOf(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  return {};
}

TEST_F(MainWindowTest, ControlsStandAsDescribed) {
  MainWindow& w = Open();
  // Shown before reading geometry so positions, sizes and visibility belong to a realised window.
  w.show();
  const QString noText;
  const ControlCase cases[] = {
      {"分组框_声明", "QGroupBox", QStringLiteral("声明"), {0, 2, 280, 87}, true, true},
      {"图片框1", "QLabel", noText, {3, 12, 70, 70}, true, true},
      {"标签1", "QLabel", QStringLiteral("声明：本软件资讯仅供体育爱好者"), {94, 15, 0, 0}, true, true},
      {"标签2", "QLabel", QStringLiteral("浏览、购买中国足彩参考之用。任何"), {81, 33, 0, 0}, true, true},
      {"标签3", "QLabel", QStringLiteral("人不得用于非法用途，否则责任自负。"), {76, 51, 0, 0}, true, true},
      {"画板2", "qarnis::app::BannerSource", noText, {126, 68, 144, 16}, true, true},
      {"图片框2", "QLabel", noText, {291, 0, 718, 88}, true, true},
      {"画板1", "qarnis::app::BannerDisplay", noText, {296, 4, 710, 80}, true, true},
      {"选择夹1", "QTabWidget", noText, {1, 96, 0, 0}, true, true},  // grows by its tab row
      {"分组框1", "QGroupBox", QStringLiteral("公告"), {1, 21, 567, 102}, true, true},
      {"超级列表框4", "QTreeWidget", noText, {3, 15, 561, 83}, true, true},
      {"分组框_相关设置", "QGroupBox", QStringLiteral("相关设置"), {570, 21, 130, 102}, true, true},
      {"按钮_连接服务器", "QPushButton", QStringLiteral("连接"), {84, 18, 40, 24}, true, true},  // start-up
                                                                                                 // failed
      {"组合框_服务器选择", "QComboBox", noText, {7, 20, 71, 20}, true, true},
      {"选择框_右下角弹窗", "QCheckBox", QStringLiteral("右下角弹窗"), {19, 53, 80, 13}, true, true},
      {"选择框_开启声音提示", "QCheckBox", QStringLiteral("开启声音提醒"), {19, 78, 95, 13}, true, true},
      {"分组框_账号申请登录", "QGroupBox", QStringLiteral("账号登录"), {701, 21, 306, 102}, true, true},
      {"标签_帐号", "QLabel", QStringLiteral("帐号："), {4, 25, 0, 0}, true, true},
      {"编辑框_账号", "QLineEdit", noText, {36, 18, 136, 23}, true, true},
      {"标签_帐号1", "QLabel", QStringLiteral("密码："), {4, 57, 0, 0}, true, true},
      {"编辑框_密码", "QLineEdit", noText, {36, 53, 136, 23}, true, true},
      {"选择框_记住帐号", "QCheckBox", QStringLiteral("记住帐号"), {174, 25, 68, 13}, true, true},
      {"按钮_登录", "QPushButton", QStringLiteral("登录"), {176, 50, 60, 25}, true, true},
      {"超级按钮_注册帐号", "QPushButton", QStringLiteral("注册帐号"), {245, 13, 56, 15}, true, true},
      {"超级按钮_修改密码", "QPushButton", QStringLiteral("修改密码"), {245, 36, 56, 15}, true, true},
      {"超级链接框1", "QLabel", noText, {172, 84, 54, 13}, true, true},
      {"超级链接框2", "QLabel", noText, {228, 84, 54, 13}, true, true},
      {"分组框2", "QGroupBox", noText, {1, 125, 1008, 196}, true, true},
      {"标签5", "QLabel", QStringLiteral("最新推介"), {480, 125, 0, 0}, true, true},
      {"超级列表框3", "QTreeWidget", noText, {3, 14, 1002, 178}, true, true},
      {"分组框_全部比赛场次2", "QGroupBox", noText, {1, 325, 1008, 355}, true, true},
      {"标签7", "QLabel", QStringLiteral("最近50场历史记录"), {454, 325, 0, 0}, true, true},
      {"高级表格_球赛历史", "QTableView", noText, {5, 15, 999, 336}, true, true},
      {"标签6", "QLabel", noText, {0, 0, 0, 0}, false, true},
      {"标签_赢", "QLabel", noText, {0, 0, 0, 0}, false, true},
      {"标签_赢半", "QLabel", noText, {0, 0, 0, 0}, false, true},
      {"标签_走", "QLabel", noText, {0, 0, 0, 0}, false, true},
      {"标签_输", "QLabel", noText, {0, 0, 0, 0}, false, true},
      {"标签_输半", "QLabel", noText, {0, 0, 0, 0}, false, true},
      {"标签_命中率", "QLabel", QStringLiteral("命中率："), {0, 0, 0, 0}, false, true},
      {"标签_命中率的率", "QLabel", noText, {0, 0, 0, 0}, false, true},
      {"编辑框2", "QLineEdit", noText, {2, 680, 1006, 19}, true, false},
  };
  // SCOPED_TRACE tags each failure with the control's name; ASSERT_NE stops at a missing control
  // because the checks below would dereference null.
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* control = w.findChild<QWidget*>(QString::fromUtf8(c.name));
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->metaObject()->className(), c.type);
    if (!c.text.isNull()) {
      EXPECT_EQ(TextOf(control), c.text);
    }
    // Example: 标签1 has {94,15,0,0}, so its position must be (94,15), and width 0 skips the size
    // check, leaving its size to its text.
    if (c.geometry.x() != 0 || c.geometry.y() != 0 || c.geometry.width() != 0) {
      EXPECT_EQ(control->pos(), c.geometry.topLeft());
    }
    if (c.geometry.width() > 0) {
      EXPECT_EQ(control->size(), c.geometry.size());
    }
    EXPECT_EQ(control->isVisibleTo(&w), c.visible);
    EXPECT_EQ(control->isEnabled(), c.enabled);
  }
  // These checks are looser than the table: the bottom edit only needs some text, and the link
  // labels only need to contain the given words, so their exact markup may change.
  EXPECT_FALSE(Find<QLineEdit>("编辑框2")->text().isEmpty());
  EXPECT_TRUE(Find<QLabel>("超级链接框1")->text().contains(QStringLiteral("微博地址")));
  EXPECT_TRUE(Find<QLabel>("超级链接框2")->text().contains(QStringLiteral("博客地址")));
  // 编辑框1 is not in the table; it must exist but stay hidden, and the login tests read its text.
  EXPECT_FALSE(Find<QLineEdit>("编辑框1")->isVisibleTo(&w));
}

TEST_F(MainWindowTest, WindowTitleSizeMenusTabsAndTimers) {
  MainWindow& w = Open();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Qarnis-足球决策版1.005"));
  // The window is never shown in this test, so size and position are the ones the window sets for
  // itself.
  EXPECT_EQ(w.size(), QSize(1018, 850));
  EXPECT_EQ(w.pos(), QPoint(0, 0));
  QStringList menus;
  // Collects the top-level menu titles in order, so an added, missing or reordered menu fails the
  // comparison.
  for (QAction* a : w.menuBar()->actions()) menus << a->text();
  // The client's own switches follow the two described entries.
  EXPECT_EQ(menus, (QStringList{QStringLiteral("关于我们"), QStringLiteral("软件介绍"),
                                QStringLiteral("设置"), QStringLiteral("战绩统计")}));
  auto* tabs = Find<QTabWidget>("选择夹1");
  // ASSERT so that tabText(1) is never read when fewer tabs exist.
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("  今日推介  "));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("  即时比分  "));
  auto* servers = Find<QComboBox>("组合框_服务器选择");
  QStringList entries;
  for (int i = 0; i < servers->count(); ++i) entries << servers->itemText(i);
  EXPECT_EQ(entries,
            (QStringList{QStringLiteral("服务器①"), QStringLiteral("服务器②"), QStringLiteral("服务器③")}));
  // Timers are looked up by object name like widgets, so renaming one breaks these lookups.
  auto* keepAlive = Find<QTimer>("时钟_向服务器报道");
  EXPECT_FALSE(keepAlive->isActive());  // the start-up connection failed
  EXPECT_NE(Find<QTimer>("时钟_左下弹窗"), nullptr);
  // ReconnectMark stays 0 without a reconnect; the reconnection tests see it reach 1.
  EXPECT_EQ(w.ReconnectMark(), 0);
  auto* livePageLabel = Find<QLabel>("标签4");
  EXPECT_EQ(livePageLabel->text(), QStringLiteral("全部比赛场次"));
  EXPECT_EQ(livePageLabel->pos(), QPoint(470, 22));
  auto* liveGroup = Find<QGroupBox>("分组框_全部比赛场次");
  // Only text and geometry are compared for these controls, not visibility.
  EXPECT_EQ(liveGroup->geometry(), QRect(1, 22, 1008, 668));
  EXPECT_EQ(Find<QTableView>("超级列表框1")->geometry(), QRect(5, 15, 999, 651));
}

TEST_F(MainWindowTest, StartUpWithoutServerShowsOneMessageAndLeavesConnectEnabled) {
  Open();
  // messages is the harness's recording message service; exactly one entry means the failure was
  // reported once and no further box followed.
  EXPECT_EQ(messages.texts, QStringList{kConnectFailed});
  EXPECT_TRUE(Find<QPushButton>("按钮_连接服务器")->isEnabled());
  // link is the harness's server link, shared with the window, so the test can see that it was
  // left closed.
  EXPECT_FALSE(link.IsOpen());
}

TEST_F(MainWindowTest, FirstStartWritesExactlyTheThreeKeys) {
  Open();
  // Compared byte for byte: a [set] section with CRLF line ends and exactly these three keys in
  // this order; an extra key, another order or LF line ends fail.
  EXPECT_EQ(SettingsText(), "[set]\r\nKQSYTS=\xD5\xE6\r\nYXJTC=\xD5\xE6\r\nNowBanBen=1.005\r\n");
  // Defaults after a first start: both alert boxes ticked, no account remembered.
  EXPECT_TRUE(Find<QCheckBox>("选择框_右下角弹窗")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("选择框_开启声音提示")->isChecked());
  EXPECT_TRUE(Find<QLineEdit>("编辑框_账号")->text().isEmpty());
  EXPECT_TRUE(Find<QLineEdit>("编辑框_密码")->text().isEmpty());
  EXPECT_FALSE(Find<QCheckBox>("选择框_记住帐号")->isChecked());
}

// One parametrised start: file is written verbatim as the settings file before Open, and the other
// fields are the expected edit texts and box states.
struct StartCase {
  const char* name;
  std::string file;
  QString account;
  QString password;
  bool remember;
  bool popup;
  bool sound;
};

class MainWindowStartTest : public MainWindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MainWindowStartTest, SettingsFileDecidesTheBoxes) {
  const StartCase& c = GetParam();
  // WriteFile replaces the settings file before the window opens, so only the case's bytes decide
  // what the boxes show.
  WriteFile(environment.settingsFile, c.file);
  Open();
  EXPECT_EQ(Find<QLineEdit>("编辑框_账号")->text(), c.account);
  EXPECT_EQ(Find<QLineEdit>("编辑框_密码")->text(), c.password);
  EXPECT_EQ(Find<QCheckBox>("选择框_记住帐号")->isChecked(), c.remember);
  EXPECT_EQ(Find<QCheckBox>("选择框_右下角弹窗")->isChecked(), c.popup);
  EXPECT_EQ(Find<QCheckBox>("选择框_开启声音提示")->isChecked(), c.sound);
  // An existing file gets no defaults, only the version.
  settings::SettingsStore store(environment.settingsFile);
  // Read through SettingsStore rather than the raw text, so the check holds wherever the version
  // key lands in the file.
  EXPECT_EQ(store.ReadKey("NowBanBen"), "1.005");
}

// The lambda at the end turns each case's name into the test name. The first case fills both edits
// and ticks the remember box. In the second, a stored account and password are not shown. In the
// third, yes and an empty value both leave the boxes unticked. The fourth file has only another
// section, and every box comes up clear.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowStartTest,
    ::testing::Values(StartCase{"SavedCredentialsFilledWhenFlagOn",
                                "[set]\r\nZDTXZM=\xD5\xE6\r\nDQZH=\xD5\xC5\xC8\xFD\r\nDQMM=pw\r\nYXJTC="
                                "\xD5\xE6\r\nKQSYTS=\xBC\xD9\r\n",
                                QStringLiteral("张三"), QStringLiteral("pw"), true, true, false},
                      StartCase{"FlagOffLeavesBoxesEmpty", "[set]\r\nZDTXZM=\xBC\xD9\r\nDQZH=a\r\nDQMM=b\r\n",
                                QString(), QString(), false, false, false},
                      StartCase{"OtherWordForYesUnticks", "[set]\r\nYXJTC=yes\r\nKQSYTS=\r\n", QString(),
                                QString(), false, false, false},
                      StartCase{"ExistingFileWithoutKeysGetsNoDefaults", "[other]\r\nk=v\r\n", QString(),
                                QString(), false, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(MainWindowTest, AlertBoxesWriteTheirFlagsWhenClicked) {
  Open();
  auto* popup = Find<QCheckBox>("选择框_右下角弹窗");
  auto* soundBox = Find<QCheckBox>("选择框_开启声音提示");
  settings::SettingsStore store(environment.settingsFile);
  // The store is read straight after each click with no event-loop turn, so the handler must write
  // the flag before click returns.
  popup->click();
  // Compared with settings::kOff and kOn rather than literal bytes, so the test follows whatever
  // values the settings code defines.
  EXPECT_EQ(store.ReadKey("YXJTC"), settings::kOff);
  popup->click();
  EXPECT_EQ(store.ReadKey("YXJTC"), settings::kOn);
  soundBox->click();
  EXPECT_EQ(store.ReadKey("KQSYTS"), settings::kOff);
}

TEST_F(MainWindowTest, RememberAccountWithEmptyBoxesThenUntickAndRestart) {
  Open();
  settings::SettingsStore store(environment.settingsFile);
  Find<QCheckBox>("选择框_记住帐号")->click();
  // Ticking with both edits empty sets the flag and also writes both keys; the find checks look
  // for each key line with nothing before CRLF.
  EXPECT_EQ(store.ReadKey("ZDTXZM"), settings::kOn);
  EXPECT_NE(SettingsText().find("DQZH=\r\n"), std::string::npos);
  EXPECT_NE(SettingsText().find("DQMM=\r\n"), std::string::npos);

  Open();  // next start: empty texts filled in, box ticked
  EXPECT_TRUE(Find<QCheckBox>("选择框_记住帐号")->isChecked());
  Find<QLineEdit>("编辑框_账号")->setText(QStringLiteral("李四"));
  Find<QLineEdit>("编辑框_密码")->setText(QStringLiteral("secret"));
  Find<QCheckBox>("选择框_记住帐号")->click();  // untick
  Find<QCheckBox>("选择框_记住帐号")->click();  // tick again: stores the typed texts
  // Compared after ui::FromQ, since the store returns the bytes the window writes, not a QString.
  EXPECT_EQ(store.ReadKey("DQZH"), ui::FromQ(QStringLiteral("李四")));
  Find<QCheckBox>("选择框_记住帐号")->click();  // untick: only the flag changes
  EXPECT_EQ(store.ReadKey("ZDTXZM"), settings::kOff);
  // Unticking leaves the stored password in place; the next Open still shows empty edits because
  // the flag alone decides whether they are filled.
  EXPECT_EQ(store.ReadKey("DQMM"), "secret");

  Open();
  EXPECT_TRUE(Find<QLineEdit>("编辑框_账号")->text().isEmpty());
  EXPECT_TRUE(Find<QLineEdit>("编辑框_密码")->text().isEmpty());
  EXPECT_FALSE(Find<QCheckBox>("选择框_记住帐号")->isChecked());
}

TEST_F(MainWindowTest, BannerIsBlackUntilATextIsSet) {
  MainWindow& w = Open();
  const QImage& dots = w.Banner()->Image();
  // Samples every seventh pixel in each direction, masking off alpha so only the RGB part must be
  // black.
  for (int y = 0; y < dots.height(); y += 7)
    for (int x = 0; x < dots.width(); x += 7) ASSERT_EQ(dots.pixel(x, y) & 0xFFFFFF, 0u);
  // Zero dots before any text; after a fill the count is 2304, that is 144 × 16, one per source
  // pixel.
  EXPECT_EQ(w.Banner()->DotsPainted(), 0);
}

// Lit source pixels, and whether every dot of the display shows its source pixel.
struct BannerState {
  int lit = 0;
  bool dotsMatchSource = true;
};

// Walks all 144 × 16 source pixels and checks the display pixel at (5x+1, 5y+1), which lies inside
// that pixel's dot; source (2,3) maps to display (11,16). A pixel is background when its RGB
// equals kBannerBackground's.
BannerState ReadBanner(const BannerSource& source, const BannerDisplay& display) {
  BannerState state;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 144; ++x) {
      const bool background = (source.Image().pixel(x, y) & 0xFFFFFF) == (kBannerBackground & 0xFFFFFF);
      state.lit += background ? 0 : 1;
      const QRgb expected = background ? kDotDark : kDotLit;
      if ((display.Image().pixel(5 * x + 1, 5 * y + 1) & 0xFFFFFF) != (expected & 0xFFFFFF))
        state.dotsMatchSource = false;
    }
  }
  return state;
}

TEST_F(MainWindowTest, EveryAcceptedLoginRedrawsTheBanner) {
  MainWindow& w = Open();
  w.show();
  auto* account = Find<QLineEdit>("编辑框_账号");
  auto* password = Find<QLineEdit>("编辑框_密码");
  auto* login = Find<QPushButton>("按钮_登录");
  account->setText(QStringLiteral("demo"));
  password->setText(QStringLiteral("demo123"));
  // A canned accepted-login reply, turned by ui::FromQ into the bytes HandleLoginResult takes; it
  // is fed in directly, with no server.
  const std::string accepted = ui::FromQ(
      QStringLiteral("QARNDengLuOKHuiYuan，，，，，1.005，，，，，http://127.0.0.1/qarnis/download"));
  // One spy counts Filled over all three logins, so the count must grow by exactly one per login.
  QSignalSpy filled(w.Banner(), &BannerDisplay::Filled);
  for (int logins = 1; logins <= 3; ++logins) {
    SCOPED_TRACE(logins);
    w.Login().HandleLoginResult(accepted);
    ASSERT_FALSE(account->isEnabled()) << "the login was accepted";
    EXPECT_EQ(Find<QLineEdit>("编辑框1")->text(), QStringLiteral("欢迎登录Qarnis"));
    // Turns the event loop until this login's fill arrives; the ASSERT_EQ that follows catches an
    // extra fill, such as a count of 2 after the first login.
    ASSERT_TRUE(QtWaitUntil([&] { return filled.count() >= logins; }, "the banner display filled again"));
    ASSERT_EQ(filled.count(), logins);
    EXPECT_EQ(w.Banner()->DotsPainted(), 2304);
    const BannerState state = ReadBanner(*Find<BannerSource>("画板2"), *w.Banner());
    // More than 20 lit pixels shows the text itself was drawn into the source, not only the
    // background.
    EXPECT_GT(state.lit, 20) << "the source holds the text";
    EXPECT_TRUE(state.dotsMatchSource);
    // As after a lost link and a reconnect: the boxes and the login button are usable again.
    account->setEnabled(true);
    password->setEnabled(true);
    login->setEnabled(true);
  }
}

TEST_F(MainWindowTest, BannerShowsEverySourcePixelAsAColouredDot) {
  MainWindow& w = Open();
  w.SetBannerText(QStringLiteral("欢迎登录Qarnis"));
  EXPECT_EQ(Find<QLineEdit>("编辑框1")->text(), QStringLiteral("欢迎登录Qarnis"));
  // The display fills in over several event-loop turns; wait for it rather than forcing it.
  ASSERT_TRUE(QtWaitUntil([&] { return w.Banner()->Complete(); }, "the banner display to fill"));
  EXPECT_EQ(w.Banner()->DotsPainted(), 2304);
  const QImage source = Find<BannerSource>("画板2")->Image();
  // Asserted so the loops below cannot read outside the source image.
  ASSERT_EQ(source.size(), QSize(144, 16));
  const QImage& dots = w.Banner()->Image();
  int lit = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 144; ++x) {
      const bool background = (source.pixel(x, y) & 0xFFFFFF) == (kBannerBackground & 0xFFFFFF);
      const QRgb expected = background ? kDotDark : kDotLit;
      lit += background ? 0 : 1;
      // The whole 4 x 4 dot takes the colour; the fifth column and row stay black.
      ASSERT_EQ(dots.pixel(5 * x, 5 * y) & 0xFFFFFF, expected & 0xFFFFFF) << x << "," << y;
      ASSERT_EQ(dots.pixel(5 * x + 3, 5 * y + 3) & 0xFFFFFF, expected & 0xFFFFFF);
      ASSERT_EQ(dots.pixel(5 * x + 4, 5 * y + 4) & 0xFFFFFF, 0u);
    }
  }
  EXPECT_GT(lit, 20);    // the text lit some dots
  EXPECT_LT(lit, 2304);  // and the untouched pixels are dark red
}

}  // namespace
}  // namespace qarnis::app
