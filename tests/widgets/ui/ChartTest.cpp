// The chart widget under the offscreen platform. A chart asked for while the widget is out of view (a
// page in the back, a window not yet shown) is built when it comes into view: what the view then draws
// must be the last one asked for, read here from the view itself.
#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QTabWidget>
#include <QTest>

#include "ui/Chart.h"

namespace qarnis::ui {
namespace {

ChartLine Line(const char* name, int points) {
  ChartLine line;
  line.name = QString::fromUtf8(name);
  for (int i = 0; i < points; ++i) line.points.push_back({1'700'000'000'000 + i * 60'000LL, 0.5 * i});
  return line;
}

struct Drawn {
  QString title;
  int series = 0;
  int firstSeriesPoints = -1;  // points of the first line, -1 for bars
};

Drawn DrawnBy(const Chart* chart) {
  const QChart* drawn = chart->findChild<QChartView*>()->chart();
  Drawn d{drawn->title(), static_cast<int>(drawn->series().size())};
  if (!drawn->series().isEmpty()) {
    if (auto* line = qobject_cast<QLineSeries*>(drawn->series().front())) d.firstSeriesPoints = line->count();
  }
  return d;
}

TEST(ChartTest, APageInTheBackDrawsTheLastChartAskedForWhenItComesForward) {
  QTabWidget tabs;
  tabs.resize(640, 480);
  auto* front = new Chart;
  auto* back = new Chart;
  tabs.addTab(front, QStringLiteral("front"));
  tabs.addTab(back, QStringLiteral("back"));
  front->ShowBars(QStringLiteral("先"), {QStringLiteral("一月")}, {50}, QStringLiteral("%"), 100);
  back->ShowLines(QStringLiteral("旧"), {Line("a", 3)}, QStringLiteral("单位"));
  back->ShowLines(QStringLiteral("新"), {Line("a", 5), Line("b", 2)}, QStringLiteral("单位"));
  tabs.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
  EXPECT_EQ(DrawnBy(front).title, QStringLiteral("先"));
  EXPECT_EQ(DrawnBy(front).series, 1);

  tabs.setCurrentWidget(back);
  const Drawn shown = DrawnBy(back);
  EXPECT_EQ(shown.title, QStringLiteral("新"));
  EXPECT_EQ(shown.series, 2);
  EXPECT_EQ(shown.firstSeriesPoints, 5);
  EXPECT_EQ(back->PointCount(), 7);

  // In view, a chart asked for is drawn at once.
  back->ShowLines(QStringLiteral("再"), {Line("a", 4)}, QStringLiteral("单位"));
  EXPECT_EQ(DrawnBy(back).title, QStringLiteral("再"));
  EXPECT_EQ(DrawnBy(back).firstSeriesPoints, 4);
}

TEST(ChartTest, OutOfViewItStillTellsWhatItShows) {
  Chart chart;
  chart.ShowLines(QStringLiteral("盈亏"), {Line("a", 6)}, QStringLiteral("单位"));
  EXPECT_EQ(chart.Title(), QStringLiteral("盈亏"));
  EXPECT_EQ(chart.SeriesCount(), 1);
  EXPECT_EQ(chart.PointCount(), 6);
  chart.ShowLines(QString(), {}, QString());
  EXPECT_EQ(chart.SeriesCount(), 0);
  EXPECT_EQ(chart.PointCount(), 0);
}

}  // namespace
}  // namespace qarnis::ui
