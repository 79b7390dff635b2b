/*
 * Exercises TipsController through the fixture's widgets and files. Recommendation pushes fill a
 * 14-column list; history pushes prepend to the history file while the grid shows a header row and
 * up to 50 records, or every record with counts and a hit rate for the account "mossfield4";
 * notice pushes prepend to the notices file while the list keeps the newest 30. The fixture's
 * pauses_, resumes_ and announced_ record how each push pauses, resumes and announces, and tests
 * reset them when the fixture is reused inside a loop. Helpers build CR LF joined payloads, and
 * ReadOnlyFolder with AsUnprivilegedUser makes a folder refuse writes, to show that a refused
 * write leaves the file untouched and no temporary file behind.
 */
#include <sys/stat.h>

#include <QEventLoop>
#include <QHeaderView>
#include <QTimer>
#include <filesystem>
#include <vector>

#include "FileRights.h"
#include "TipsFixture.h"
#include "tips/TipsPictures.h"
#include "ui/GbkQt.h"

namespace qarnis::tips {
namespace {

using qarnis::testing::AsUnprivilegedUser;
using qarnis::testing::CanMakeFileIn;
using qarnis::testing::ReadFile;
using qarnis::testing::WriteFile;

// Makes a folder readable and searchable by everyone and writable by no one, while it lives.
class ReadOnlyFolder {
 public:
  // Mode 0555: read and search for owner, group and others, write for none.
  explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
    EXPECT_EQ(::chmod(path_.c_str(), S_IRUSR | S_IXUSR | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH), 0);
  }
  // Gives the owner read, write and search back, with no rights for group or others.
  ~ReadOnlyFolder() { ::chmod(path_.c_str(), S_IRWXU); }

 private:
  std::string path_;
};

// Counts direct entries only, not recursively; a refused write that left a temporary file would
// raise the count above one.
std::size_t EntriesIn(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// CR LF goes between lines and, with finalBreak, after the last one: {"a","b"} gives "a\r\nb", or
// "a\r\nb\r\n" with finalBreak; an empty list gives "" either way.
std::string Join(const std::vector<std::string>& lines, bool finalBreak) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (i + 1 < lines.size() || finalBreak) out += "\r\n";
  }
  return out;
}

std::vector<std::string> HistoryLines(int newest, int oldest) {
  std::vector<std::string> lines;
  for (int i = newest; i >= oldest; --i) lines.push_back(HistoryLine(i));
  return lines;
}

// Turns UTF-8 bytes into a QString; reading through c_str() stops at the first NUL byte.
QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.c_str()); }

using RecommendationsTest = TipsFixture;

// Each case checks the row count, the holder keeping the payload byte for byte, one announcement,
// one pause and resume, and the first row's columns.
TEST_F(RecommendationsTest, DataPushShowsExactlyItsLinesAndAnnounces) {
  struct Case {
    const char* name;
    std::string payload;
    int rows;
  };
  const std::vector<Case> cases = {
      {"two lines", Join({TipLine(1), TipLine(2)}, false), 2},
      {"final CR LF gives no extra row", Join({TipLine(1), TipLine(2), TipLine(3)}, true), 3},
  };
  for (const Case& c : cases) {
    // The fixture lives across the loop, so the recorders are cleared for each case.
    announced_.clear();
    pauses_ = resumes_ = 0;
    controller_->DataPush(c.payload);
    QTreeWidget* list = widgets_.recommendations;
    ASSERT_EQ(list->topLevelItemCount(), c.rows) << c.name;
    // The holder keeps the final CR LF even though it adds no row.
    EXPECT_EQ(controller_->RecommendationsHolder(), c.payload) << c.name;
    EXPECT_EQ(announced_, QStringList{QStringLiteral("新消息推送")}) << c.name;
    EXPECT_EQ(pauses_, 1) << c.name;
    EXPECT_EQ(resumes_, 1) << c.name;
    const QTreeWidgetItem* first = list->topLevelItem(0);
    EXPECT_EQ(first->text(0), QStringLiteral("英超1"));
    EXPECT_EQ(first->text(1), QStringLiteral("05-01 20:1"));
    EXPECT_EQ(first->text(2), QStringLiteral("主队1"));
    // The fourth column shows "VS" whatever the line's fourth field holds.
    EXPECT_EQ(first->text(3), QStringLiteral("VS")) << "field 3 is never shown";
    EXPECT_EQ(first->text(4), QStringLiteral("客队1"));
    EXPECT_EQ(first->text(5), QStringLiteral("0.9|半球|1.0"));
    EXPECT_EQ(first->text(7), QStringLiteral("亚1"));
    EXPECT_EQ(first->text(10), QStringLiteral("12"));
    EXPECT_EQ(first->text(11), QStringLiteral("21"));
    EXPECT_EQ(first->text(12), QStringLiteral("未开"));
    EXPECT_EQ(first->text(13), QStringLiteral("状态好，值得一博")) << "reasons keep their commas";
    // Column 1 is centred while column 0 stays left-aligned; only the horizontal alignment bits
    // are compared.
    EXPECT_EQ(first->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(first->textAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // The last row's home team shows that the rows keep the order of the lines.
    EXPECT_EQ(list->topLevelItem(c.rows - 1)->text(2), Q("主队" + std::to_string(c.rows)));
  }
}

TEST_F(RecommendationsTest, ListHasItsColumnsFontAndHiddenColumns) {
  QTreeWidget* list = widgets_.recommendations;
  ASSERT_EQ(list->columnCount(), 14);
  EXPECT_EQ(list->headerItem()->text(5), QStringLiteral("亚洲 走势"));
  EXPECT_EQ(list->headerItem()->text(13), QStringLiteral("核心理由"));
  EXPECT_EQ(list->font().pixelSize(), 14);
  // A zero marks a hidden column (7, 8, 10 and 11); every other column must have exactly the width
  // listed.
  const std::vector<int> widths = {70, 128, 150, 30, 150, 130, 118, 0, 0, 140, 0, 0, 50, 80};
  for (int c = 0; c < 14; ++c) {
    EXPECT_EQ(list->isColumnHidden(c), widths[static_cast<std::size_t>(c)] == 0) << c;
    if (widths[static_cast<std::size_t>(c)] != 0) {
      EXPECT_EQ(list->columnWidth(c), widths[static_cast<std::size_t>(c)]) << c;
    }
  }
  // The notices list has three columns, with the middle one hidden.
  EXPECT_EQ(widgets_.notices->columnCount(), 3);
  EXPECT_EQ(widgets_.notices->font().pixelSize(), 12);
  EXPECT_TRUE(widgets_.notices->isColumnHidden(1));
  EXPECT_EQ(widgets_.notices->columnWidth(0), 410);
}

// A second push replaces the list rather than appending to it.
TEST_F(RecommendationsTest, SecondPushReplacesTheFirst) {
  controller_->DataPush(Join({TipLine(1), TipLine(2), TipLine(3)}, true));
  controller_->DataPush(TipLine(9));
  ASSERT_EQ(widgets_.recommendations->topLevelItemCount(), 1);
  EXPECT_EQ(widgets_.recommendations->topLevelItem(0)->text(2), QStringLiteral("主队9"));
}

// EmptyPush clears both list and holder without announcing or pausing; DataPush("") also clears
// the list, without an announcement.
TEST_F(RecommendationsTest, EmptyPushesEmptyTheListSilently) {
  controller_->DataPush(TipLine(1));
  announced_.clear();
  pauses_ = resumes_ = 0;

  controller_->EmptyPush();
  EXPECT_EQ(widgets_.recommendations->topLevelItemCount(), 0);
  EXPECT_TRUE(controller_->RecommendationsHolder().empty());
  EXPECT_TRUE(announced_.isEmpty());
  EXPECT_EQ(pauses_, 0) << "the empty push does not touch the live feed";

  controller_->DataPush(TipLine(1));
  announced_.clear();
  controller_->DataPush("");
  EXPECT_EQ(widgets_.recommendations->topLevelItemCount(), 0);
  EXPECT_TRUE(announced_.isEmpty()) << "a push without lines is not announced";
}

// A line with two fields fills columns 0 and 1 and leaves the rest empty; the blank line between
// the CR LFs still makes an empty row 1, giving three rows.
TEST_F(RecommendationsTest, ShortAndEmptyLinesFillWhatTheyHave) {
  controller_->DataPush(G("只有赛事，05-01") + "\r\n\r\n" + TipLine(2));
  QTreeWidget* list = widgets_.recommendations;
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("只有赛事"));
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("05-01"));
  EXPECT_EQ(list->topLevelItem(0)->text(2), QString());
  EXPECT_EQ(list->topLevelItem(0)->text(13), QString());
  EXPECT_EQ(list->topLevelItem(1)->text(1), QString());
  EXPECT_EQ(list->topLevelItem(2)->text(2), QStringLiteral("主队2"));
}

using FirstLoginTest = TipsFixture;

// Two rounds: without ResetViews the first-login fill appends to what earlier pushes showed (1 + 2
// recommendations, 1 + 40 notices); with it, the fill replaces them.
TEST_F(FirstLoginTest, AppendsToWhatIsShownUnlessTheViewsWereReset) {
  struct Case {
    const char* name;
    bool reset;
    int recommendations;
    int notices;
  };
  const std::vector<Case> cases = {{"start-up connection appends", false, 1 + 2, 1 + 40},
                                   {"connect-button connection replaces", true, 2, 40}};
  std::vector<std::string> notices;
  for (int i = 40; i >= 1; --i) notices.push_back(NoticeLine(i));
  for (const Case& c : cases) {
    // Clears whatever the previous case left, so each case starts from empty views.
    controller_->ResetViews();
    controller_->DataPush(TipLine(7));
    controller_->NoticePush(NoticeLine(99));
    controller_->HistoryPush(HistoryLine(99));
    announced_.clear();
    pauses_ = resumes_ = 0;

    if (c.reset) controller_->ResetViews();
    // The holders are emptied and then set to the first-login data, which the fill then shows.
    controller_->EmptyHolders();
    controller_->SetHolders(Join({TipLine(1), TipLine(2)}, true), Join(HistoryLines(60, 1), true),
                            Join(notices, true));
    paused_ = true;  // the dispatcher pauses before the first-login fill
    controller_->FillFirstLoginData();

    // The fill resumes the feed once and announces nothing.
    EXPECT_FALSE(paused_) << c.name;
    EXPECT_EQ(resumes_, 1) << c.name;
    EXPECT_TRUE(announced_.isEmpty()) << c.name;
    EXPECT_EQ(widgets_.recommendations->topLevelItemCount(), c.recommendations) << c.name;
    EXPECT_EQ(widgets_.notices->topLevelItemCount(), c.notices) << c.name;
    // The files are rewritten to exactly what the holders keep.
    EXPECT_EQ(ReadFile(HistoryPath()), controller_->HistoryHolder()) << c.name;
    EXPECT_EQ(ReadFile(NoticesPath()), controller_->NoticesHolder()) << c.name;
    // 51 rows: row 0 plus 50 record rows, even with 60 records.
    EXPECT_EQ(Grid().rowCount(), 51) << c.name;
    EXPECT_EQ(Grid().CellText(1, 2), QStringLiteral("主队60")) << c.name;
    // 60 records newest first, so rows 1 to 50 show records 60 down to 11.
    EXPECT_EQ(Grid().CellText(50, 2), QStringLiteral("主队11"))
        << c.name << ": records past row 50 are not shown";
  }
}

using HistoryTest = TipsFixture;

// For an ordinary account the pushed record goes first in the file and in row 1, older records
// follow, rows 8 to 50 stay empty, and of the summary labels only widgets_.recent is visible.
TEST_F(HistoryTest, OrdinaryAccountWithSevenRecordsFillsRowsOneToSeven) {
  WriteFile(HistoryPath(), Join(HistoryLines(6, 1), true));
  controller_->HistoryPush(HistoryLine(7, "输半"));

  EXPECT_EQ(pauses_, 1);
  EXPECT_EQ(resumes_, 1);
  // The pushed line and its CR LF come before the file's old content, which stays unchanged.
  EXPECT_EQ(ReadFile(HistoryPath()), Join({HistoryLine(7, "输半")}, true) + Join(HistoryLines(6, 1), true));
  ASSERT_EQ(Grid().rowCount(), 51);
  EXPECT_EQ(Grid().CellText(1, 1), QStringLiteral("时间7")) << "the pushed record is in row 1";
  EXPECT_EQ(Grid().CellText(2, 1), QStringLiteral("时间6")) << "the previously newest in row 2";
  EXPECT_EQ(Grid().CellText(7, 1), QStringLiteral("时间1"));
  EXPECT_EQ(Grid().CellText(1, 3), QStringLiteral("2:1"));
  EXPECT_EQ(Grid().CellText(1, 10), QStringLiteral("13"));
  EXPECT_EQ(Grid().CellText(1, 14), QStringLiteral("输半"));
  // Column 13 holds the result picture chosen from the word in column 14.
  EXPECT_EQ(Grid().CellPicture(1, 13), ResultWord::kHalfLoss);
  EXPECT_EQ(Grid().CellPicture(2, 13), ResultWord::kWin);
  EXPECT_EQ(Grid().CellText(1, 15), QStringLiteral("理由7"));
  for (int r = 8; r <= 50; ++r) {
    // Every column of the unused rows must be empty, not just the text columns.
    for (int c = 0; c < 16; ++c) ASSERT_TRUE(Grid().CellText(r, c).isEmpty()) << r << "," << c;
  }
  EXPECT_TRUE(widgets_.recent->isVisible());
  EXPECT_FALSE(widgets_.total->isVisible());
  EXPECT_FALSE(widgets_.rate->isVisible());
}

TEST_F(HistoryTest, MissingFileBeforeAPushHoldsExactlyThePushedText) {
  controller_->HistoryPush(HistoryLine(1));
  EXPECT_EQ(ReadFile(HistoryPath()), HistoryLine(1) + "\r\n");
  EXPECT_EQ(Grid().CellText(1, 2), QStringLiteral("主队1"));
}

// The file keeps all 121 records, while the holder and grid keep only the newest 50, records 121
// down to 72.
TEST_F(HistoryTest, HundredTwentyRecordsAndAPushKeepAllInTheFileAndShowTheNewestFifty) {
  WriteFile(HistoryPath(), Join(HistoryLines(120, 1), true));
  controller_->HistoryPush(HistoryLine(121));
  EXPECT_EQ(ReadFile(HistoryPath()), Join(HistoryLines(121, 1), true));
  EXPECT_EQ(controller_->HistoryHolder(), Join(HistoryLines(121, 72), true));
  EXPECT_EQ(Grid().rowCount(), 51);
  EXPECT_EQ(Grid().CellText(1, 2), QStringLiteral("主队121"));
  EXPECT_EQ(Grid().CellText(50, 2), QStringLiteral("主队72"));
}

// For this account the grid grows to one row per record, and the summary labels count each result
// word.
TEST_F(HistoryTest, SpecialAccountSeesEveryRecordWithCountsAndHitRate) {
  account_ = "mossfield4";
  // 2 wins, 1 half win, 1 push, 1 loss, 1 half loss, 1 unknown word, 1 "赢 " with a blank: N = 8.
  const std::vector<std::string> older = {HistoryLine(7, "赢"), HistoryLine(6, "赢半"), HistoryLine(5, "走"),
                                          HistoryLine(4, "输"), HistoryLine(3, "输半"), HistoryLine(2, "平"),
                                          HistoryLine(1, "赢 ")};
  WriteFile(HistoryPath(), Join(older, true));
  controller_->HistoryPush(HistoryLine(8, "赢"));

  EXPECT_FALSE(paused_);
  ASSERT_EQ(Grid().rowCount(), 9) << "header row and one row per record";
  EXPECT_EQ(Grid().CellText(1, 2), QStringLiteral("主队8"));
  EXPECT_EQ(Grid().CellText(8, 2), QStringLiteral("主队1")) << "the file's last record is in row N";
  EXPECT_EQ(Grid().CellPicture(7, 13), ResultWord::kNone) << "unknown word: no picture";
  // Words are matched whole, so a trailing blank turns a win into no picture while the cell still
  // keeps the text.
  EXPECT_EQ(Grid().CellPicture(8, 13), ResultWord::kNone) << "\"赢 \" is not a win";
  EXPECT_EQ(Grid().CellText(8, 14), QStringLiteral("赢 "));
  EXPECT_TRUE(Grid().CellFormatted(8, 0));
  // The total of 8 includes the two unmatched words, which count toward no result label.
  EXPECT_EQ(widgets_.total->text(), QStringLiteral("总场次 8场："));
  EXPECT_EQ(widgets_.win->text(), QStringLiteral("赢:2"));
  EXPECT_EQ(widgets_.halfWin->text(), QStringLiteral("赢半:1"));
  EXPECT_EQ(widgets_.push->text(), QStringLiteral("走:1"));
  EXPECT_EQ(widgets_.loss->text(), QStringLiteral("输:1"));
  EXPECT_EQ(widgets_.halfLoss->text(), QStringLiteral("输半:1"));
  EXPECT_EQ(widgets_.rate->text(), QStringLiteral("62.5%"));  // 2.5 / 4 * 100
  EXPECT_EQ(widgets_.rateCaption->text(), QStringLiteral("命中率："));
  EXPECT_FALSE(widgets_.recent->isVisible());
  for (QLabel* label : {widgets_.total, widgets_.win, widgets_.halfWin, widgets_.push, widgets_.loss,
                        widgets_.halfLoss, widgets_.rateCaption, widgets_.rate}) {
    EXPECT_TRUE(label->isVisible()) << label->objectName().toStdString();
  }
}

// The label shows the rate cut to five characters, never rounded: 2 of 3 is "66.66%", not "66.67%".
TEST_F(HistoryTest, HitRateLabelCutsTheRateToFiveCharacters) {
  account_ = "mossfield4";
  struct Case {
    std::vector<std::string> older;  // results in the file; the push adds one "赢"
    const char* label;
  };
  // The labels fit rate = (wins + half wins / 2) / (wins + losses + (half wins + half losses) / 2)
  // × 100, with 走 left out: {赢, 输} plus the pushed 赢 gives 2 / 3, cut to "66.66"; thirteen 输 plus
  // 赢 gives 1 / 14, cut to "7.142"; {赢半, 输, 输} plus 赢 gives 1.5 / 3.5, cut to "42.85"; {赢, 赢, 走,
  // 走} plus 赢 gives 3 / 3, shown as "100".
  const std::vector<Case> cases = {
      {{"赢", "输"}, "66.66%"},
      {std::vector<std::string>(13, "输"), "7.142%"},
      {{"赢半", "输", "输"}, "42.85%"},
      {{"赢", "赢", "走", "走"}, "100%"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < c.older.size(); ++i)
      lines.push_back(HistoryLine(static_cast<int>(c.older.size() - i), c.older[i]));
    // Each case overwrites the file, so records from earlier cases do not carry over.
    WriteFile(HistoryPath(), Join(lines, true));
    controller_->HistoryPush(HistoryLine(99, "赢"));
    QLabel* rate = widgets_.rate;
    EXPECT_EQ(rate->text().toStdString(), c.label);
    EXPECT_GE(rate->width(), rate->sizeHint().width()) << c.label << ": the label shows its whole text";
  }
}

// ShowFullHistory writes its text over the file and shows one row per record plus row 0; two 走
// give 0 / 0, shown as "0%".
TEST_F(HistoryTest, FullHistoryReplacesTheFileAndOnlyPushesGiveZeroPercent) {
  WriteFile(HistoryPath(), "old\r\n");
  controller_->ShowFullHistory(Join({HistoryLine(2, "走"), HistoryLine(1, "走")}, true));
  EXPECT_EQ(pauses_, 1);
  EXPECT_EQ(resumes_, 1);
  EXPECT_EQ(ReadFile(HistoryPath()), controller_->HistoryHolder());
  EXPECT_EQ(Grid().rowCount(), 3);
  EXPECT_EQ(widgets_.rate->text(), QStringLiteral("0%"));
  EXPECT_EQ(widgets_.push->text(), QStringLiteral("走:2"));

  // An empty holder does nothing at all: no pause, no resume, the file stays.
  pauses_ = resumes_ = 0;
  controller_->ShowFullHistory("");
  EXPECT_EQ(pauses_ + resumes_, 0);
  EXPECT_EQ(Grid().rowCount(), 3);
}

// A folder that refuses the rewrite (full disk, read-only mount, lost rights) must not lose the pushed
// record from view, nor touch the records already in the file.
TEST_F(HistoryTest, APushTheFolderRefusesIsShownAndTheFileIsLeftAsItWas) {
  // Runs once for each account, because both display paths must keep the pushed record on screen
  // when the rewrite fails.
  for (const std::string account : {"ordinary", "mossfield4"}) {
    account_ = account;
    const std::string before = Join(HistoryLines(3, 1), true);
    WriteFile(HistoryPath(), before);
    // The folder becomes read-only while the file in it stays; it is restored when readOnly leaves
    // scope, after `user`, in reverse order of declaration.
    ReadOnlyFolder readOnly(folder_.Path());
    AsUnprivilegedUser user;
    // Some processes can still create files in a read-only folder; the refusal cannot be staged
    // there, so the test is skipped.
    if (CanMakeFileIn(folder_.Path())) GTEST_SKIP() << "this process writes into read-only folders";
    controller_->HistoryPush(HistoryLine(4, "输"));
    EXPECT_EQ(Grid().CellText(1, 1), QStringLiteral("时间4")) << account;
    EXPECT_EQ(Grid().CellPicture(1, 13), ResultWord::kLoss) << account;
    EXPECT_EQ(ReadFile(HistoryPath()), before) << account;
    // The folder holds only the history file, so the refused rewrite left no temporary file.
    EXPECT_EQ(EntriesIn(folder_.Path()), 1u) << account << ": no temporary file left behind";
  }
}

// A zero-delay timer fires only when an event loop runs; firing during the second push shows that
// the push waits in an event loop, and what it sees shows that the grid was already cleared.
TEST_F(HistoryTest, WaitBeforeTheRebuildKeepsTheWindowResponsiveOverAClearedGrid) {
  controller_->HistoryPush(HistoryLine(1));
  bool ranDuringWait = false;
  bool gridWasCleared = false;
  QTimer::singleShot(0, window_.get(), [&] {
    ranDuringWait = true;
    gridWasCleared = Grid().CellText(1, 2).isEmpty() && Grid().CellText(0, 0).isEmpty();
  });
  controller_->HistoryPush(HistoryLine(2));
  EXPECT_TRUE(ranDuringWait);
  EXPECT_TRUE(gridWasCleared) << "contents and header texts go before the wait";
  EXPECT_EQ(Grid().CellText(0, 0), QStringLiteral("球赛")) << "the layout brings the header back";
}

// Row 0 holds the header texts and is hidden, while the view's horizontal header shows the same
// texts at that row's height; columns of width 0 are hidden and have no header text.
TEST_F(HistoryTest, LayoutFormatsTheDesignRowsAndClearKeepsRowsAndColumns) {
  struct Column {
    int column;
    const char* header;
    int width;
  };
  const std::vector<Column> columns = {{0, "球赛", 70},       {1, "比赛时间", 145}, {3, "比分", 55},
                                       {6, "欧洲 走势", 145}, {7, "", 0},           {12, "", 0},
                                       {13, "结果", 40},      {14, "", 0},          {15, "核心理由", 78}};
  QTableView* view = widgets_.historyGrid;
  for (const Column& c : columns) {
    EXPECT_EQ(Grid().CellText(0, c.column), Q(c.header)) << c.column;
    EXPECT_EQ(Grid().ColumnWidth(c.column), c.width) << c.column;
    EXPECT_EQ(view->isColumnHidden(c.column), c.width == 0) << c.column;
    if (c.width > 0) {
      EXPECT_EQ(view->columnWidth(c.column), c.width) << c.column;
    }
    EXPECT_EQ(view->model()->headerData(c.column, Qt::Horizontal).toString(), Q(c.header)) << c.column;
  }
  EXPECT_EQ(Grid().RowHeight(0), 23);
  EXPECT_EQ(view->horizontalHeader()->height(), 23) << "row 0 is shown as the fixed header";
  EXPECT_TRUE(view->isRowHidden(0));
  EXPECT_EQ(Grid().RowHeight(1), 40);
  EXPECT_EQ(view->rowHeight(1), 40);
  // A formatted cell's font height is 18, the value the font test below derives the pixel size
  // from.
  EXPECT_EQ(Grid().CellFontHeight(50, 14), 18);
  EXPECT_EQ(Grid().data(Grid().index(3, 2), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
  EXPECT_FALSE(Grid().CellFormatted(3, 15)) << "the reasons column keeps the defaults";

  controller_->HistoryPush(HistoryLine(1, "赢"));
  // Clear empties texts, pictures and formatting but keeps the 51 × 16 shape and the column
  // widths.
  Grid().Clear();
  EXPECT_EQ(Grid().rowCount(), 51);
  EXPECT_EQ(Grid().columnCount(), 16);
  EXPECT_TRUE(Grid().CellText(1, 2).isEmpty());
  EXPECT_EQ(Grid().CellPicture(1, 13), ResultWord::kNone);
  EXPECT_FALSE(Grid().CellFormatted(1, 2));
  EXPECT_EQ(Grid().ColumnWidth(1), 145);
}

// The grid's font height is the height of the font's line; its characters come out as large as the lists'.
TEST_F(HistoryTest, TheGridWritesInTheListsFamilyAtItsFontHeight) {
  const QFont list = widgets_.recommendations->font();
  const QFont formatted = Grid().data(Grid().index(3, 2), Qt::FontRole).value<QFont>();
  EXPECT_EQ(formatted.families(), list.families());
  // The formatted font is the largest pixel size whose line height is at most 18, so one pixel
  // more must exceed it.
  EXPECT_LE(QFontMetrics(formatted).height(), 18) << "the line fits the font height";
  QFont larger = formatted;
  larger.setPixelSize(formatted.pixelSize() + 1);
  EXPECT_GT(QFontMetrics(larger).height(), 18) << "the largest font whose line fits";
  // The header cells use the same font as the formatted body cells.
  EXPECT_EQ(Grid().headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>(), formatted);
  // The reasons column keeps the grid's own font, the lists' one.
  EXPECT_FALSE(Grid().data(Grid().index(3, 15), Qt::FontRole).isValid());
  EXPECT_EQ(widgets_.historyGrid->font().families(), list.families());
  EXPECT_EQ(widgets_.historyGrid->font().pixelSize(), list.pixelSize());
}

using NoticesTest = TipsFixture;

// 44 stored notices plus one push: the file keeps all 45, and the list shows notices 45 down to
// 16.
TEST_F(NoticesTest, PushKeepsAllInTheFileAndListsTheNewestThirty) {
  std::vector<std::string> lines;
  for (int i = 44; i >= 1; --i) lines.push_back(NoticeLine(i));
  WriteFile(NoticesPath(), Join(lines, true));
  controller_->NoticePush(NoticeLine(45));

  EXPECT_EQ(pauses_, 1);
  EXPECT_EQ(resumes_, 1);
  EXPECT_EQ(announced_, QStringList{QStringLiteral("新的公告")});
  // The pushed notice goes before the unchanged old content.
  EXPECT_EQ(ReadFile(NoticesPath()), NoticeLine(45) + "\r\n" + Join(lines, true));
  QTreeWidget* list = widgets_.notices;
  ASSERT_EQ(list->topLevelItemCount(), 30);
  EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("公告45"));
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("LED"));
  EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("2024-05-01 45"));
  EXPECT_EQ(list->topLevelItem(29)->text(0), QStringLiteral("公告16"));
}

// The same refusal as in the history test: the notice is still listed and announced, the file
// stays as it was and no temporary file remains.
TEST_F(NoticesTest, APushTheFolderRefusesIsListedAndTheFileIsLeftAsItWas) {
  const std::string before = NoticeLine(1) + "\r\n";
  WriteFile(NoticesPath(), before);
  ReadOnlyFolder readOnly(folder_.Path());
  AsUnprivilegedUser user;
  if (CanMakeFileIn(folder_.Path())) GTEST_SKIP() << "this process writes into read-only folders";
  controller_->NoticePush(NoticeLine(2));
  ASSERT_GE(widgets_.notices->topLevelItemCount(), 1);
  EXPECT_EQ(widgets_.notices->topLevelItem(0)->text(0), QStringLiteral("公告2"));
  EXPECT_EQ(announced_, QStringList{QStringLiteral("新的公告")});
  EXPECT_EQ(ReadFile(NoticesPath()), before);
  EXPECT_EQ(EntriesIn(folder_.Path()), 1u) << "no temporary file left behind";
}

// With no file present, the file holds exactly the pushed line and its CR LF.
TEST_F(NoticesTest, MissingFileBeforeAPushHoldsExactlyThePushedText) {
  controller_->NoticePush(NoticeLine(1));
  EXPECT_EQ(ReadFile(NoticesPath()), NoticeLine(1) + "\r\n");
  EXPECT_EQ(widgets_.notices->topLevelItemCount(), 1);
}

// Each of the five result pictures is 36 × 36 and differs from every other one, pair by pair.
TEST(TipsPictures, FiveResultPicturesDifferAndHaveTheirSizes) {
  const std::vector<ResultWord> words = {ResultWord::kWin, ResultWord::kHalfWin, ResultWord::kPush,
                                         ResultWord::kLoss, ResultWord::kHalfLoss};
  std::vector<QImage> images;
  for (ResultWord w : words) {
    const QPixmap& p = ResultPicture(w);
    ASSERT_EQ(p.size(), QSize(36, 36));
    images.push_back(p.toImage());
  }
  for (std::size_t i = 0; i < images.size(); ++i) {
    // Compares each pair once, with j starting past i: ten comparisons for five images.
    for (std::size_t j = i + 1; j < images.size(); ++j) EXPECT_NE(images[i], images[j]) << i << " " << j;
  }
  // kNone maps to a null pixmap.
  EXPECT_TRUE(ResultPicture(ResultWord::kNone).isNull());
  // HighlightPicture is 80 × 30, the size of the 图片框 labels in the match window.
  EXPECT_EQ(HighlightPicture().size(), QSize(80, 30));
}

}  // namespace
}  // namespace qarnis::tips
