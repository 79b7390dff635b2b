// Line movement in the live list on a real view: the marks the odds cells carry once their values move,
// the opening values in their tooltips, the history's end a day after the feed last showed a match, and
// the "盘口走势" window opened from the row menu.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include "TempFolder.h"
#include "live/LineChartWindow.h"
#include "live/LiveListExtras.h"
#include "live/LiveListModel.h"
#include "settings/SettingsStore.h"
#include "text/GbkText.h"
#include "ui/Chart.h"

namespace qarnis::live {
namespace {

LiveMatch Odds(const std::string& id, const std::string& asianBefore = "0.90",
               const std::string& overLine = "2.5", const std::string& home = "1.85") {
  LiveMatch m;
  m.matchId = id;
  m.league = text::Utf8ToGbk("英超");
  m.time = "19:30";
  m.firstTeam = text::Utf8ToGbk("曼联");
  m.secondTeam = text::Utf8ToGbk("切尔西");
  m.firstGoals = "0";
  m.secondGoals.push_back('0');
  m.handicapLine = "0.5";
  m.handicapBefore = asianBefore;
  m.handicapWords = text::Utf8ToGbk("半球");
  m.handicapAfter = "0.96";
  m.overUnderLine = overLine;
  m.overUnderBefore = "0.88";
  m.overUnderWords = overLine;
  m.overUnderAfter = "0.92";
  m.europe1 = home;
  m.europe2 = "3.40";
  m.europe3 = "4.20";
  m.details.state = "1";
  return m;
}

class LineMovementTest : public ::testing::Test {
 protected:
  LineMovementTest() {
    model.SetClocks([] { return qint64{0}; }, [this] { return wall; });
    window.resize(1010, 400);
    view = new QTableView(&window);
    view->setGeometry(0, 0, 1000, 380);
    extras = std::make_unique<LiveListExtras>(view, &model, folder.File("LTGuanZhu.txt"), settings);
    QObject::connect(extras.get(), &LiveListExtras::MenuShown, extras.get(),
                     [this](QMenu* menu) { menus.push_back(menu); });
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  int Move(int row, int column) const {
    return view->model()->index(row, column).data(LiveListModel::kLineMoveRole).toInt();
  }
  QString Tip(int row, int column) const {
    return view->model()->index(row, column).data(Qt::ToolTipRole).toString();
  }
  // The colour at the top right corner of a cell, where a mark goes, as the view paints it.
  QColor Corner(int row, int column) {
    QApplication::processEvents();
    const QRect cell = view->visualRect(view->model()->index(row, column));
    const QImage image = view->viewport()->grab().toImage();
    return image.pixelColor(cell.right() - 4, cell.top() + 2);
  }
  // The cell as the view paints it.
  QImage Cell(int row, int column) {
    QApplication::processEvents();
    const QRect cell = view->visualRect(view->model()->index(row, column));
    return view->viewport()->grab().toImage().copy(cell);
  }

  testing::TempFolder folder;
  settings::SettingsStore settings{folder.File("Winsetb.ini")};
  long long wall = 1700000000;
  LiveListModel model;
  QWidget window;
  QTableView* view = nullptr;
  std::unique_ptr<LiveListExtras> extras;
  std::vector<QMenu*> menus;
};

TEST_F(LineMovementTest, MovedCellsCarryAMarkAndTheirOpeningWithTheTextUnchanged) {
  model.ApplyLiveMatch(Odds("1"));
  model.ApplyLiveMatch(Odds("2"));
  for (int c = 6; c <= 8; ++c) EXPECT_EQ(Move(0, c), 0) << c;
  const QColor plain = Corner(0, 6);
  EXPECT_EQ(Tip(0, 6), QStringLiteral("比赛状态：上半场"));

  wall += 5;
  model.ApplyLiveMatch(Odds("1", "0.84", "2.75", "1.95"));
  struct Case {
    int column;
    int move;
    QString text;
    QString opening;
  } cases[] = {
      {6, -1, QStringLiteral("0.84|半球|0.96"), QStringLiteral("初盘：0.90|半球|0.96")},
      {7, 1, QStringLiteral("0.88|2.75|0.92"), QStringLiteral("初盘：0.88|2.5|0.92")},
      {8, 1, QStringLiteral("1.95|3.40|4.20"), QStringLiteral("初盘：1.85|3.40|4.20")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Move(0, c.column), c.move) << c.column;
    // The described text of the cell stays what the feed says now.
    EXPECT_EQ(view->model()->index(0, c.column).data().toString(), c.text) << c.column;
    EXPECT_EQ(Tip(0, c.column), c.opening + QStringLiteral("\n比赛状态：上半场")) << c.column;
    EXPECT_EQ(Move(1, c.column), 0) << c.column;
  }
  // The marks are painted: red up, green down, nothing on the match that did not move.
  const QColor down = Corner(0, 6);
  const QColor up = Corner(0, 7);
  EXPECT_GT(down.green(), down.red() + 60) << down.name().toStdString();
  EXPECT_GT(up.red(), up.green() + 60) << up.name().toStdString();
  EXPECT_EQ(Corner(1, 6), plain);

  // Back to the opening price: no move, no mark, the row's tooltip alone.
  wall += 5;
  model.ApplyLiveMatch(Odds("1", "0.90", "2.75", "1.95"));
  EXPECT_EQ(Move(0, 6), 0);
  EXPECT_EQ(Tip(0, 6), QStringLiteral("比赛状态：上半场"));
  EXPECT_EQ(Corner(0, 6), plain);
  // The marks follow their rows through a sort.
  model.HeaderClicked(0);
  EXPECT_EQ(view->model()->index(1, 9).data().toString(), QStringLiteral("1"));
  EXPECT_EQ(Move(1, 7), 1);
  EXPECT_EQ(Move(0, 7), 0);
}

// A mark next to the widest texts the odds columns carry: no pixel of it touches a pixel of the text.
TEST_F(LineMovementTest, AMarkStaysClearOfAFullWidthText) {
  struct Case {
    int column;
    const char* words;
    const char* before;
    const char* after;
  } cases[] = {
      {6, "受平/半", "0.84", "0.85"},
      {6, "球半/两", "0.84", "0.81"},
      {7, "2.5/3", "0.89", "0.92"},
      {8, "", "11.57", "11.56"},
  };
  for (const Case& c : cases) {
    LiveMatch opening = Odds("1");
    opening.handicapWords = text::Utf8ToGbk(c.words);
    opening.overUnderWords = c.column == 7 ? c.words : "2.5";
    LiveMatch moved = opening;
    if (c.column == 6) {
      opening.handicapBefore = c.before;
      moved.handicapBefore = c.after;
    } else if (c.column == 7) {
      opening.overUnderBefore = c.before;
      moved.overUnderBefore = c.after;
    } else {
      opening.europe1 = c.before;
      moved.europe1 = c.after;
    }
    model.ApplyLiveMatch(opening);
    wall += 5;
    model.ApplyLiveMatch(moved);
    ASSERT_NE(Move(0, c.column), 0) << c.words;

    const QImage cell = Cell(0, c.column);
    auto isMark = [](QColor p) {
      return (p.red() > 150 && p.green() < 110 && p.blue() < 110) ||
             (p.green() > 110 && p.red() < 90 && p.blue() < 130);
    };
    // The text is drawn in grey tones; a mark's soft edges are tinted.
    auto isText = [](QColor p) {
      return std::max({p.red(), p.green(), p.blue()}) < 200 && std::abs(p.red() - p.green()) < 30 &&
             std::abs(p.green() - p.blue()) < 30;
    };
    int markPixels = 0;
    for (int y = 0; y < cell.height(); ++y)
      for (int x = 0; x < cell.width(); ++x) {
        if (!isMark(cell.pixelColor(x, y))) continue;
        ++markPixels;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p(x + dx, y + dy);
            if (cell.rect().contains(p))
              ASSERT_FALSE(isText(cell.pixelColor(p)))
                  << view->model()->index(0, c.column).data().toString().toStdString() << " at " << x << ","
                  << y;
          }
      }
    EXPECT_GT(markPixels, 6) << c.words;
  }
}

TEST_F(LineMovementTest, AMatchGoneFromTheFeedForADayLosesItsHistory) {
  model.ApplyLiveMatch(Odds("old"));
  wall += 5;
  model.ApplyLiveMatch(Odds("old", "0.80"));
  ASSERT_NE(model.Lines().Find("old"), nullptr);
  // The feed goes on delivering another match every 50 seconds for a day.
  const long long lastSeen = wall;
  while (wall < lastSeen + 24 * 60 * 60 + 60) {
    wall += 50;
    model.ApplyLiveMatch(Odds("other"));
    if (wall < lastSeen + 24 * 60 * 60 - 60) {
      ASSERT_NE(model.Lines().Find("old"), nullptr) << wall - lastSeen;
    }
  }
  EXPECT_EQ(model.Lines().Find("old"), nullptr);
  EXPECT_NE(model.Lines().Find("other"), nullptr);
  EXPECT_EQ(Move(0, 6), 0);
  EXPECT_EQ(model.rowCount(), 2);  // the rows themselves stay
}

TEST_F(LineMovementTest, TheRowMenuOpensTheChartOfTheMatch) {
  model.ApplyLiveMatch(Odds("1"));
  model.ApplyLiveMatch(Odds("2"));
  wall += 15;
  model.ApplyLiveMatch(Odds("1", "0.86"));
  wall += 15;
  model.ApplyLiveMatch(Odds("1", "0.86", "2.75"));

  const QPoint at = view->visualRect(view->model()->index(0, 3)).center();
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &click);
  ASSERT_EQ(menus.size(), 1u);
  QAction* lines = nullptr;
  for (QAction* a : menus[0]->actions())
    if (a->text() == QStringLiteral("盘口走势")) lines = a;
  ASSERT_NE(lines, nullptr);
  lines->trigger();
  menus[0]->close();

  auto* chart = window.findChild<LineChartWindow*>();
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->isVisible());
  EXPECT_EQ(chart->MatchId(), "1");
  EXPECT_EQ(chart->windowTitle(), QStringLiteral("盘口走势 曼联 VS 切尔西"));
  // Three snapshots: three points on every line of each market.
  for (ui::Chart* c : {chart->AsianChart(), chart->OverUnderChart(), chart->EuropeChart()}) {
    EXPECT_EQ(c->SeriesCount(), 3) << c->Title().toStdString();
    EXPECT_EQ(c->PointCount(), 9) << c->Title().toStdString();
  }
  EXPECT_EQ(chart->AsianChart()->Title(), QStringLiteral("亚洲盘口"));
  EXPECT_TRUE(chart->findChild<QLabel*>(QStringLiteral("LineChartCaption"))
                  ->text()
                  .contains(QStringLiteral("变化 2 次")));

  // A later change is drawn at the next redraw; the same match opens the same window.
  wall += 15;
  model.ApplyLiveMatch(Odds("1", "0.86", "2.75", "1.70"));
  OpenLineChart(&window, &model, "1");
  EXPECT_EQ(window.findChildren<LineChartWindow*>().size(), 1);
  EXPECT_EQ(chart->EuropeChart()->PointCount(), 12);

  // A match whose history went shows so instead of an empty chart.
  LineChartWindow gone(&model, "no-such-id");
  EXPECT_EQ(gone.AsianChart()->PointCount(), 0);
  EXPECT_TRUE(gone.findChild<QLabel*>(QStringLiteral("LineChartCaption"))
                  ->text()
                  .contains(QStringLiteral("没有这场比赛的盘口记录")));
}

}  // namespace
}  // namespace qarnis::live
