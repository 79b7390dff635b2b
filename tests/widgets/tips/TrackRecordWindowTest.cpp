// The track record window over a real history file under the offscreen platform: its figures, charts,
// tables and exports, and that it reads the file again when the client rewrites it.
#include <QAbstractButton>
#include <QMenu>
#include <QTabWidget>

#include "QtWaitUntil.h"
#include "RecordingMessageService.h"
#include "TipsFixture.h"
#include "tips/RecordFile.h"
#include "tips/TrackRecordTables.h"
#include "tips/TrackRecordText.h"
#include "tips/TrackRecordWindow.h"
#include "ui/Chart.h"

namespace qarnis::tips {
namespace {

using testing::QtWaitUntil;
using testing::ReadFile;
using testing::WriteFile;

// A tip of competition `league`, kick-off on the given day, at 0.90 (pick 11) or without a price (pick 12).
std::string Tip(const std::string& league, const std::string& day, const std::string& result,
                const std::string& pick = "11") {
  // Every tip shares the asian price and kick-off hour; only competition, day, result and pick
  // vary, so the expected figures below depend on those alone.
  return G(league + "，" + day + " 20:00，主队，1:0，客队，0.90|半球|0.95，||，亚，欧，2026-01-01 10:00，" +
           pick + "，21，完场，" + result + "，") +
         "\\\\Qarnis//" + G("理由，两句");
}

// Newest first: three in March, one in February without a price, a damaged line, one in January.
std::string History() {
  // Five readable tips and one damaged line, so the window is expected to count 5 records and
  // report one line skipped.
  return Tip("英超", "03-20", "赢") + "\r\n" + Tip("英超", "03-18", "输") + "\r\n" +
         Tip("<b>杯</b>", "03-02", "赢半") + "\r\n" + Tip("西甲", "02-10", "赢", "12") + "\r\n" +
         G("坏，行") + "\r\n" + Tip("西甲", "01-05", "走") + "\r\n";
}

class TrackRecordWindowTest : public TipsFixture {
 protected:
  std::unique_ptr<TrackRecordWindow> Open() {
    auto window = std::make_unique<TrackRecordWindow>(HistoryPath(), messages_);
    window->show();
    // EXPECT rather than ASSERT, since gtest's fatal assertions only work in functions returning
    // void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }
  TrackTableModel* Table(TrackRecordWindow& w, const char* title) {
    auto* view = w.findChild<QTableView*>(QString::fromUtf8(title));
    // Null when no table of that object name exists or its model is not a TrackTableModel, so
    // callers assert before use.
    return view == nullptr ? nullptr : qobject_cast<TrackTableModel*>(view->model());
  }
  testing::RecordingMessageService messages_;
};

TEST_F(TrackRecordWindowTest, ShowsTheFiguresChartsAndTablesOfTheFile) {
  WriteFile(HistoryPath(), History());
  auto w = Open();
  const QString figures = w->FiguresText();
  // Both 71.42% here and the March row's 60% match counting a half win as half a win over half a
  // game and leaving the push out: 2.5 of 3.5 and 1.5 of 2.5, cut rather than rounded. The return
  // 8.75% is 0.35 over the 4 priced stakes.
  EXPECT_TRUE(figures.contains(
      QStringLiteral("场次 5    赢 2    赢半 1    走 1    输 1    输半 0    其他 0    命中率 71.42%")))
      << figures.toStdString();
  // Priced: +0.90, -1, +0.45, 0 over four tips at 0.90.
  EXPECT_TRUE(
      figures.contains(QStringLiteral("计价场次 4    盈亏 +0.35 单位    投资回报率 8.75%    平均价格 0.90")))
      << figures.toStdString();
  // Oldest first the results run push, win, half win, loss, win: 02-10 and 03-02 make the longest
  // winning run of 2, and 03-20 after the 03-18 loss is the current run of 1.
  EXPECT_TRUE(figures.contains(QStringLiteral("最长连红 2 场    最长连黑 1 场    当前 连红 1 场")));
  // The unpriced 02-10 tip is left out of profit but still counts as a win in the hit rate above.
  EXPECT_TRUE(figures.contains(QStringLiteral("未计盈亏 1 场（推荐盘口本身（代码12），无价格 1 场）")));
  EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("TrackRecordSource"))
                  ->text()
                  .contains(QStringLiteral("（5 条记录，1 行损坏，已跳过）")));

  // The curve starts from nothing and has one point per priced tip; one bar per month, oldest first.
  EXPECT_EQ(w->ProfitChart()->SeriesCount(), 1);
  // Four priced tips plus the starting point; the unpriced 02-10 tip adds none.
  EXPECT_EQ(w->ProfitChart()->PointCount(), 5);
  // January, February and March each get a bar, February's from the unpriced tip alone.
  EXPECT_EQ(w->MonthChart()->PointCount(), 3);
  EXPECT_EQ(w->MonthChart()->Title(), QStringLiteral("每月命中率（%）"));

  TrackTableModel* months = Table(*w, "按月份");
  ASSERT_NE(months, nullptr);
  ASSERT_EQ(months->rowCount(), 3);
  EXPECT_EQ(months->index(0, 0).data().toString(), QStringLiteral("2026-03"));
  EXPECT_EQ(months->index(0, 1).data().toString(), QStringLiteral("3"));
  EXPECT_EQ(months->index(0, 8).data().toString(), QStringLiteral("60%"));
  // March alone gives +0.90 − 1 + 0.45 = +0.35, the same as the whole file because January's push
  // adds 0.
  EXPECT_EQ(months->index(0, 10).data().toString(), QStringLiteral("+0.35"));
  EXPECT_EQ(months->headerData(0, Qt::Horizontal).toString(), QStringLiteral("月份"));
  // A name from the file is a plain text, mark-up and all.
  TrackTableModel* competitions = Table(*w, "按赛事");
  ASSERT_NE(competitions, nullptr);
  EXPECT_EQ(competitions->index(2, 0).data().toString(), QStringLiteral("<b>杯</b>"));
  TrackTableModel* unpriced = Table(*w, "未计盈亏");
  ASSERT_NE(unpriced, nullptr);
  ASSERT_EQ(unpriced->rowCount(), 1);
  EXPECT_EQ(unpriced->index(0, 1).data().toString(), QStringLiteral("西甲"));
  EXPECT_EQ(unpriced->index(0, 7).data().toString(), QStringLiteral("推荐盘口本身（代码12），无价格"));
}

TEST_F(TrackRecordWindowTest, RangeButtonsChooseTheDaysOfTheCurve) {
  WriteFile(HistoryPath(), History());
  auto w = Open();
  auto* caption = w->findChild<QLabel*>(QStringLiteral("TrackRangeCaption"));
  struct Case {
    int days;
    int points;  // the start and one per priced tip
    const char* caption;
  } cases[] = {
      {7, 3, "近7天（截至最近一场）：计价 2 场，盈亏 -0.10 单位"},
      {30, 4, "近30天（截至最近一场）：计价 3 场，盈亏 +0.35 单位"},
      {90, 5, "近90天（截至最近一场）：计价 4 场，盈亏 +0.35 单位"},
      {0, 5, "全部（截至最近一场）：计价 4 场，盈亏 +0.35 单位"},
  };
  // Ranges count back from the newest tip, 03-20: 7 days keeps 03-20 and 03-18 for −0.10; 30 adds
  // 03-02 for +0.35; 90 reaches January's push, one more point but no profit; 0 is the all-range
  // button.
  for (const Case& c : cases) {
    auto* button = w->findChild<QAbstractButton*>(QStringLiteral("TrackRange%1").arg(c.days));
    ASSERT_NE(button, nullptr) << c.days;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked()) << c.days;
    EXPECT_EQ(w->Range(), c.days);
    EXPECT_EQ(w->ProfitChart()->PointCount(), c.points) << c.days;
    EXPECT_EQ(caption->text(), QString::fromUtf8(c.caption));
  }
}

TEST_F(TrackRecordWindowTest, AnEmptyOrMissingFileShowsNothingToCount) {
  // No file is written first, so the window opens over a missing history file.
  auto w = Open();
  EXPECT_EQ(w->Record().all.records, 0);
  EXPECT_EQ(w->ProfitChart()->PointCount(), 0);
  EXPECT_EQ(w->MonthChart()->PointCount(), 0);
  EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("TrackRangeCaption"))->text(),
            QStringLiteral("全部：没有计价的推介"));
  EXPECT_TRUE(w->FiguresText().contains(QStringLiteral("每场推介都有可用价格。")));
  // The file the client creates later is read once it is there.
  ASSERT_TRUE(RecordFile(HistoryPath()).Replace(History()));
  EXPECT_TRUE(QtWaitUntil([&] { return w->Record().all.records == 5; }, "the new history file read"));
}

TEST_F(TrackRecordWindowTest, AHistoryPushIsReadAsTheClientWritesIt) {
  WriteFile(HistoryPath(), History());
  auto w = Open();
  // Prepend makes the tip the newest record; its half loss turns the current run into one loss.
  ASSERT_TRUE(RecordFile(HistoryPath()).Prepend(Tip("英超", "03-21", "输半")));
  EXPECT_TRUE(QtWaitUntil([&] { return w->Record().all.records == 6; }, "the pushed record counted"));
  EXPECT_TRUE(w->FiguresText().contains(QStringLiteral("当前 连黑 1 场"))) << w->FiguresText().toStdString();
  // A second push checks that the window still follows the file after its first reread.
  ASSERT_TRUE(RecordFile(HistoryPath()).Prepend(Tip("英超", "03-22", "输")));
  EXPECT_TRUE(QtWaitUntil([&] { return w->Record().all.records == 7; }, "the second push counted"));
}

TEST_F(TrackRecordWindowTest, ExportsWriteTheCsvAndSayWhenTheyCannot) {
  WriteFile(HistoryPath(), History());
  auto w = Open();
  const std::string records = folder_.File("records.csv");
  const std::string tables = folder_.File("tables.csv");
  EXPECT_TRUE(w->ExportRecords(QString::fromStdString(records)));
  EXPECT_TRUE(w->ExportTables(QString::fromStdString(tables)));
  EXPECT_EQ(ReadFile(records), TrackRecordCsv(w->Record()));
  EXPECT_EQ(ReadFile(tables), TrackTablesCsv(w->Record()));
  EXPECT_TRUE(messages_.texts.isEmpty());

  const QString history = QString::fromStdString(HistoryPath());
  const QString missing = QString::fromStdString(folder_.File("no/such.csv"));
  // The history file itself and a path under a folder that does not exist are both refused, each
  // with exactly one message naming the path.
  for (const QString& path : {history, missing}) {
    messages_.Clear();
    EXPECT_FALSE(w->ExportRecords(path));
    EXPECT_EQ(messages_.texts, QStringList{QStringLiteral("无法写入文件：%1").arg(path)});
  }
  // The refused export to the history path must leave its content exactly as written.
  EXPECT_EQ(ReadFile(HistoryPath()), History());
}

TEST_F(TrackRecordWindowTest, HitRateIsTheSpecialAccountsOnTheSameFile) {
  account_ = "mossfield4";
  std::string lines;
  const char* words[] = {"赢", "输半", "赢半", "走", "输", "赢", "取消", "输半", "赢"};
  // Three wins, one half win, two half losses, one loss, one push, one cancelled: 63.63% matches
  // 3.5 of 5.5 with push and cancel left out, cut to two decimals.
  for (int i = 0; i < 9; ++i) lines += HistoryLine(i, words[i]) + "\r\n";
  controller_->ShowFullHistory(lines);
  auto w = Open();
  // The window's rate for the file must equal the rate label of the tips page for the same lines.
  EXPECT_EQ(QString::fromStdString(w->Record().all.HitRate()), widgets_.rate->text());
  EXPECT_EQ(widgets_.rate->text(), QStringLiteral("63.63%"));
}

TEST_F(TrackRecordWindowTest, TheHistoryGridsMenuOpensTheWindowOnce) {
  WriteFile(HistoryPath(), History());
  AddTrackRecordMenu(widgets_.historyGrid,
                     [this] { OpenTrackRecord(window_.get(), HistoryPath(), messages_); });
  for (int i = 0; i < 2; ++i) {
    // Emitting the signal stands in for a right click; the menu is then found by its object name
    // under the grid.
    emit widgets_.historyGrid->customContextMenuRequested(QPoint(20, 60));
    QMenu* menu = nullptr;
    ASSERT_TRUE(QtWaitUntil(
        [&] { return (menu = widgets_.historyGrid->findChild<QMenu*>(QStringLiteral("HistoryGridMenu"))); },
        "the grid's menu"));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("战绩统计"));
    menu->actions().front()->trigger();
    menu->close();
    // Runs pending deferred deletions so a menu closed in this round is gone before the next round
    // looks the grid's menu up again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Two triggers must still leave a single TrackRecordWindow under window_.
  const auto windows = window_->findChildren<TrackRecordWindow*>();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_TRUE(windows.front()->isVisible());
  EXPECT_EQ(windows.front()->windowTitle(), QStringLiteral("战绩统计"));
  // Five records: the damaged line of History() is skipped here too.
  EXPECT_EQ(windows.front()->Record().all.records, 5);
}

}  // namespace
}  // namespace qarnis::tips
