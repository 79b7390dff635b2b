// The main window made larger than it is laid out: the four lists and their groups take the room, the other
// controls stay with their groups, the column with the longest texts of each list widens; back at its size
// every control stands where it is described.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "MainWindowHarness.h"
#include "QtWaitUntil.h"
#include "text/GbkText.h"
#include "tips/TipsController.h"

namespace qarnis::app {
namespace {

using qarnis::testing::QtWaitUntil;

// A control's place inside its parent; a label sized by its text is checked by its place alone.
struct Place {
  const char* name;
  QRect rect;
};

// Every described control that has a place of its own on the header or a page, as the window is laid out.
const std::vector<Place> kDescribed = {
    {"分组框_声明", {0, 2, 280, 87}},
    {"图片框2", {291, 0, 718, 88}},
    {"画板1", {296, 4, 710, 80}},
    {"画板2", {126, 68, 144, 16}},
    {"分组框1", {1, 21, 567, 102}},
    {"超级列表框4", {3, 15, 561, 83}},
    {"分组框_相关设置", {570, 21, 130, 102}},
    {"按钮_连接服务器", {84, 18, 40, 24}},
    {"组合框_服务器选择", {7, 20, 71, 20}},
    {"选择框_右下角弹窗", {19, 53, 80, 13}},
    {"选择框_开启声音提示", {19, 78, 95, 13}},
    {"分组框_账号申请登录", {701, 21, 306, 102}},
    {"编辑框_账号", {36, 18, 136, 23}},
    {"编辑框_密码", {36, 53, 136, 23}},
    {"选择框_记住帐号", {174, 25, 68, 13}},
    {"按钮_登录", {176, 50, 60, 25}},
    {"超级按钮_注册帐号", {245, 13, 56, 15}},
    {"超级按钮_修改密码", {245, 36, 56, 15}},
    {"超级链接框1", {172, 84, 54, 13}},
    {"超级链接框2", {228, 84, 54, 13}},
    {"分组框2", {1, 125, 1008, 196}},
    {"标签5", {480, 125, 0, 0}},
    {"超级列表框3", {3, 14, 1002, 178}},
    {"分组框_全部比赛场次2", {1, 325, 1008, 355}},
    {"标签7", {454, 325, 0, 0}},
    {"高级表格_球赛历史", {5, 15, 999, 336}},
    {"编辑框2", {2, 680, 1006, 19}},
    {"分组框_全部比赛场次", {1, 22, 1008, 668}},
    {"标签4", {470, 22, 0, 0}},
    {"超级列表框1", {5, 15, 999, 651}},
};

// The text columns that take a list's extra width, with their described widths.
struct TextColumn {
  const char* list;
  int column;
  int width;
  int share;  // 2: the whole extra width, 1: the first half of it, 0: the second half
};
const std::vector<TextColumn> kTextColumns = {
    {"超级列表框4", 0, 410, 2}, {"超级列表框3", 13, 80, 2}, {"高级表格_球赛历史", 15, 78, 2},
    {"超级列表框1", 3, 150, 1}, {"超级列表框1", 5, 150, 0},
};

int ColumnWidth(QWidget* list, int column) {
  if (auto* tree = qobject_cast<QTreeView*>(list)) return tree->header()->sectionSize(column);
  return qobject_cast<QTableView*>(list)->horizontalHeader()->sectionSize(column);
}

int Extra(int width, int share) { return share == 2 ? width : share == 1 ? width / 2 : width - width / 2; }

class MainWindowGrowthTest : public ::testing::Test, protected qarnis::testing::MainWindowHarness {
 protected:
  MainWindow& OpenShown() {
    MainWindow& w = Open();
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    return w;
  }
  QWidget* Client() { return window->findChild<QWidget*>(QStringLiteral("MainWindowClient")); }

  void ExpectDescribed(const char* when) {
    for (const Place& p : kDescribed) {
      auto* control = window->findChild<QWidget*>(QString::fromUtf8(p.name));
      ASSERT_NE(control, nullptr) << p.name;
      if (p.rect.width() == 0) {
        EXPECT_EQ(control->pos(), p.rect.topLeft()) << when << ": " << p.name;
      } else {
        EXPECT_EQ(control->geometry(), p.rect) << when << ": " << p.name;
      }
    }
    for (const TextColumn& c : kTextColumns)
      EXPECT_EQ(ColumnWidth(Find<QWidget>(c.list), c.column), c.width)
          << when << ": " << c.list << " " << c.column;
  }

  // `count` history lines, enough to show the statistics of the full history.
  static std::string History(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
      text += text::Utf8ToGbk(
                  "英超，05-01 "
                  "20:00，主队，2:1，客队，0.9|半球|1.0，2.1|3.2|3.5，亚，欧，18:00，13，22，完场，赢，") +
              "\\\\Qarnis//" + text::Utf8ToGbk("理由") + "\r\n";
    return text;
  }
};

TEST_F(MainWindowGrowthTest, AWiderAndTallerWindowGrowsTheListsAndTheRestStaysWithItsGroup) {
  if (QGuiApplication::primaryScreen()->availableGeometry().height() < 1000)
    GTEST_SKIP() << "needs a desktop-sized screen";
  MainWindow& w = OpenShown();
  ExpectDescribed("as opened");
  const QSize tabsLaidOut = Find<QTabWidget>("选择夹1")->size();
  const QSize clientLaidOut = Client()->size();

  const int dx = 381;
  const int dy = 153;
  w.resize(1018 + dx, 850 + dy);
  ASSERT_TRUE(
      QtWaitUntil([&] { return Client()->size() == clientLaidOut + QSize(dx, dy); }, "the client area"));
  const int upper = dy * 178 / (178 + 336);
  const int lower = dy - upper;
  auto centreShift = [](QRect laidOut, int wider) {
    return laidOut.adjusted(0, 0, wider, 0).center().x() - laidOut.center().x();
  };
  const int historyShift = centreShift({1, 325, 1008, 355}, dx);
  const std::vector<Place> grown = {
      {"分组框1", {1, 21, 567 + dx, 102}},
      {"超级列表框4", {3, 15, 561 + dx, 83}},
      {"分组框_相关设置", {570 + dx, 21, 130, 102}},
      {"分组框_账号申请登录", {701 + dx, 21, 306, 102}},
      {"分组框2", {1, 125, 1008 + dx, 196 + upper}},
      {"超级列表框3", {3, 14, 1002 + dx, 178 + upper}},
      {"分组框_全部比赛场次2", {1, 325 + upper, 1008 + dx, 355 + lower}},
      {"高级表格_球赛历史", {5, 15, 999 + dx, 336 + lower}},
      {"编辑框2", {2, 680 + dy, 1006 + dx, 19}},
      {"分组框_全部比赛场次", {1, 22, 1008 + dx, 668 + dy}},
      {"超级列表框1", {5, 15, 999 + dx, 651 + dy}},
      // Inside their groups and in the header nothing moves.
      {"按钮_登录", {176, 50, 60, 25}},
      {"组合框_服务器选择", {7, 20, 71, 20}},
      {"图片框2", {291, 0, 718, 88}},
      {"画板1", {296, 4, 710, 80}},
  };
  for (const Place& p : grown) EXPECT_EQ(Find<QWidget>(p.name)->geometry(), p.rect) << p.name;
  EXPECT_EQ(Find<QTabWidget>("选择夹1")->size(), tabsLaidOut + QSize(dx, dy));
  // The captions stay in the middle of their groups' top edges.
  EXPECT_EQ(Find<QLabel>("标签5")->pos(), QPoint(480 + centreShift({1, 125, 1008, 196}, dx), 125));
  EXPECT_EQ(Find<QLabel>("标签7")->pos(), QPoint(454 + historyShift, 325 + upper));
  EXPECT_EQ(Find<QLabel>("标签4")->pos(), QPoint(470 + centreShift({1, 22, 1008, 668}, dx), 22));
  for (const TextColumn& c : kTextColumns)
    EXPECT_EQ(ColumnWidth(Find<QWidget>(c.list), c.column), c.width + Extra(dx, c.share))
        << c.list << " " << c.column;

  // The grid's layout, applied anew by a push, keeps the reasons column wide; the statistics of a full
  // history come up in the middle of the wider group.
  w.Tips().HistoryPush(History(1));
  EXPECT_EQ(ColumnWidth(Find<QWidget>("高级表格_球赛历史"), 15), 78 + dx);
  w.Tips().ShowFullHistory(History(3));
  EXPECT_EQ(Find<QLabel>("标签_赢半")->pos(), QPoint(505 + historyShift, 325 + upper));
  EXPECT_EQ(ColumnWidth(Find<QWidget>("高级表格_球赛历史"), 15), 78 + dx);

  // The user narrows the notices' text column while the window is large; back at its size the column is
  // no narrower than described.
  Find<QTreeWidget>("超级列表框4")->header()->resizeSection(0, 100);
  w.resize(1018, 850);
  ASSERT_TRUE(QtWaitUntil([&] { return Client()->size() == clientLaidOut; }, "the client area back"));
  ExpectDescribed("back at its size");
  EXPECT_EQ(Find<QLabel>("标签_赢半")->pos(), QPoint(505, 325));
  EXPECT_EQ(Find<QTabWidget>("选择夹1")->size(), tabsLaidOut);

  // Smaller than laid out: nothing shrinks or moves.
  w.resize(900, 700);
  ASSERT_TRUE(QtWaitUntil([&] { return Client()->width() == 900; }, "the client area smaller"));
  ExpectDescribed("smaller than its size");
}

// The laptop screen: maximised, the window is as wide as the screen and the lists fill that width; the height
// stays as laid out and scrolls.
TEST_F(MainWindowGrowthTest, MaximisedOnASmallScreenTheListsFillTheWidth) {
  if (QGuiApplication::primaryScreen()->size() != QSize(1366, 768))
    GTEST_SKIP() << "runs as widgets_mainwindow_growth_small";
  MainWindow& w = OpenShown();
  auto* scroll = qobject_cast<QScrollArea*>(w.centralWidget());
  ASSERT_NE(scroll, nullptr);
  const int laidOutHeight = Client()->height();
  const QSize fitted = w.size();
  ExpectDescribed("fitted to the screen");

  // What a window manager does for a maximised window (the offscreen platform has none).
  const QRect available = w.screen()->availableGeometry();
  w.setGeometry(available);
  ASSERT_TRUE(QtWaitUntil([&] { return w.width() == available.width(); }, "the maximised window"));
  ASSERT_TRUE(
      QtWaitUntil([&] { return Client()->width() == scroll->viewport()->width(); }, "the client width"));
  const int dx = Client()->width() - 1018;
  EXPECT_GT(dx, 300);
  EXPECT_EQ(Client()->height(), laidOutHeight) << "the height still scrolls";
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
  auto* tabs = Find<QTabWidget>("选择夹1");
  // The lists, and the login group beside the notices, reach to within the groups' margins of the right edge.
  for (const char* name :
       {"分组框_账号申请登录", "超级列表框3", "高级表格_球赛历史", "超级列表框1", "编辑框2"}) {
    SCOPED_TRACE(name);
    auto* control = Find<QWidget>(name);
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->isAncestorOf(control)) tabs->setCurrentIndex(i);
    const int right = control->mapTo(Client(), QPoint(control->width(), 0)).x();
    EXPECT_GE(right, Client()->width() - 12);
    EXPECT_LE(right, Client()->width());
  }
  EXPECT_EQ(Find<QWidget>("超级列表框4")->width(), 561 + dx);
  for (const TextColumn& c : kTextColumns)
    EXPECT_EQ(ColumnWidth(Find<QWidget>(c.list), c.column), c.width + Extra(dx, c.share))
        << c.list << " " << c.column;

  w.resize(fitted);
  ASSERT_TRUE(QtWaitUntil([&] { return Client()->width() == 1018; }, "the window restored"));
  ExpectDescribed("restored");
}

}  // namespace
}  // namespace qarnis::app
