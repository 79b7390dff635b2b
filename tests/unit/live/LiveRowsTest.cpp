/*
 * Tests LiveRows, the table of live matches kept by match id. Apply inserts a new id at the bottom
 * and numbers it with the row count, or rewrites the existing row and reports score changes and
 * goals. Sort reorders whole rows, together with their numbers, details and id lookup. The number
 * column sorts as numbers, and the time column sorts by kick-off date, then time, keeping earlier
 * order among equal kick-offs. The tests also cover title arrow flipping and the strict ParseCount
 * and ParseScore readers.
 */
#include "live/LiveRows.h"

#include <gtest/gtest.h>

namespace qarnis::live {
namespace {

// Builds a match with only its id, league and goals set; the second side's goals are always "0".
LiveMatch Match(const std::string& id, const std::string& league, const std::string& goals = "0") {
  LiveMatch m;
  m.matchId = id;
  m.league = league;
  m.firstGoals = goals;
  m.secondGoals.push_back('0');  // a literal here trips a false -Wrestrict in GCC 12
  return m;
}

// Reads one column down the rows in their current display order.
std::vector<std::string> Column(const LiveRows& rows, std::size_t column) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < rows.Size(); ++i) out.push_back(rows.Row(i)[column]);
  return out;
}

// The second Apply for id "30" reuses row 0 and its number 1 and rewrites the league to "C".
// Column 4 joins the goals as "2:0", and column 9 holds the id.
TEST(LiveRowsTest, AppliesByIdAndNumbersNewRowsWithTheRowCount) {
  LiveRows rows;
  EXPECT_TRUE(rows.Apply(Match("30", "B")).inserted);
  EXPECT_TRUE(rows.Apply(Match("10", "A")).inserted);
  const LiveRows::Applied again = rows.Apply(Match("30", "C", "2"));
  EXPECT_FALSE(again.inserted);
  EXPECT_EQ(again.row, 0u);
  EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Column(rows, 1), (std::vector<std::string>{"C", "A"}));
  EXPECT_EQ(rows.Row(0)[4], "2:0");
  EXPECT_EQ(rows.Row(0)[9], "30");
}

// Each case first sorts by league descending so the rows are out of arrival order. Sorting column
// 0 by number ascending puts them back in arrival order. After every sort, Find(id) must point at
// the id's new row.
TEST(LiveRowsTest, SortsWholeRowsAndKeepsNumbersAndIndex) {
  struct Case {
    std::size_t column;
    bool descending;
    std::vector<std::string> ids;
  } cases[] = {
      {1, false, {"b", "d", "a", "c"}},  // GBK byte order: "A" < "Z" < "\xB1\xB1" < "\xD6\xD0"
      {1, true, {"c", "a", "d", "b"}},
      {0, true, {"d", "c", "b", "a"}},
      {0, false, {"a", "b", "c", "d"}},  // numbers restore the order of first appearance
  };
  for (const Case& c : cases) {
    LiveRows rows;
    rows.Apply(Match("a", "\xB1\xB1"));
    rows.Apply(Match("b", "A"));
    rows.Apply(Match("c", "\xD6\xD0"));
    rows.Apply(Match("d", "Z"));
    rows.Sort(1, true);  // mix the order up before the sort under test
    rows.Sort(c.column, c.descending);
    const std::vector<std::string> ids = Column(rows, 9);
    EXPECT_EQ(ids, c.ids) << "column " << c.column << (c.descending ? " down" : " up");
    for (std::size_t i = 0; i < rows.Size(); ++i) EXPECT_EQ(rows.Find(rows.Row(i)[9]), i);
  }
}

// A row for the time column: id, the feed's kick-off date and time, and a league to order equals by first.
struct KickOff {
  const char* id;
  const char* date;
  const char* time;
  // Defaults to the same league for every row, so that only the date and time set the order.
  const char* league = "L";
};

// Each case is sorted both ways from arrival order. The cases show that: padded and unpadded dates
// and clocks read alike; December dates sort before January ones when both are present, but
// January sorts before March; rows without a readable date come first, ordered by their time; and
// on one day, unreadable times come before clock times.
TEST(LiveRowsTest, TimeColumnSortsByKickOffDateThenTime) {
  struct Case {
    const char* name;
    std::vector<KickOff> rows;  // in the order they arrive
    std::vector<std::string> up;
    std::vector<std::string> down;
  } cases[] = {
      {"TonightsLateKickOffsBeforeTomorrowsEarlyOnes",
       {{"tomorrow", "4-29", "00:10"}, {"late", "4-28", "22:36"}, {"later", "4-28", "23:00"}},
       {"late", "later", "tomorrow"},
       {"tomorrow", "later", "late"}},
      {"PaddedAndUnpaddedDatesAndClocks",
       {{"ten", "04-28", "10:00"}, {"nine", "4-28", "9:30"}, {"may", "05-01", "0:05"}},
       {"nine", "ten", "may"},
       {"may", "ten", "nine"}},
      {"NewYearsNightRunsIntoJanuary",
       {{"jan", "1-1", "00:15"},
        {"dec", "12-31", "23:30"},
        {"jan2", "01-02", "00:05"},
        {"nov", "11-30", "20:00"}},
       {"nov", "dec", "jan", "jan2"},
       {"jan2", "jan", "dec", "nov"}},
      {"JanuaryBeforeMarchWithoutAYearEnd",
       {{"mar", "3-1", "10:00"}, {"jan", "1-5", "10:00"}},
       {"jan", "mar"},
       {"mar", "jan"}},
      {"RowsWithoutAReadableDateComeFirstByTheirTime",
       {{"dated", "4-28", "01:00"},
        {"none", "", "23:00"},
        {"month13", "13-01", "20:00"},
        {"word", "x", "21:00"}},
       {"month13", "word", "none", "dated"},
       {"dated", "none", "word", "month13"}},
      {"UnreadableTimesComeBeforeTheClockTimesOfTheirDay",
       {{"text", "4-28", "\xB4\xFD\xB6\xA8"}, {"clock", "4-28", "12:00"}, {"late", "4-28", "25:00"}},
       {"late", "text", "clock"},
       {"clock", "text", "late"}},
  };
  for (const Case& c : cases) {
    for (bool descending : {false, true}) {
      LiveRows rows;
      for (const KickOff& k : c.rows) {
        LiveMatch m = Match(k.id, k.league);
        m.kickOffDate = k.date;
        m.time = k.time;
        rows.Apply(m);
      }
      rows.Sort(kLiveTimeColumn, descending);
      EXPECT_EQ(Column(rows, 9), descending ? c.down : c.up) << c.name << (descending ? " down" : " up");
    }
  }
}

// Sorting by league first fixes the order among equal kick-offs. A descending time sort reverses
// only the time groups: 21:00 comes first, and each group keeps a, b, c order.
TEST(LiveRowsTest, EqualKickOffsKeepTheirOrderInBothDirections) {
  LiveRows rows;
  const KickOff kickOffs[] = {{"c1", "4-28", "20:00", "C"},
                              {"a2", "4-28", "21:00", "A"},
                              {"b1", "4-28", "20:00", "B"},
                              {"a1", "4-28", "20:00", "A"},
                              {"b2", "4-28", "21:00", "B"}};
  for (const KickOff& k : kickOffs) {
    LiveMatch m = Match(k.id, k.league);
    m.kickOffDate = k.date;
    m.time = k.time;
    rows.Apply(m);
  }
  // By league, then by time: one kick-off's matches stay in league order whichever way the time goes.
  rows.Sort(kLiveLeagueColumn, false);
  rows.Sort(kLiveTimeColumn, false);
  EXPECT_EQ(Column(rows, 9), (std::vector<std::string>{"a1", "b1", "c1", "a2", "b2"}));
  rows.Sort(kLiveTimeColumn, true);
  EXPECT_EQ(Column(rows, 9), (std::vector<std::string>{"a2", "b2", "a1", "b1", "c1"}));
  rows.Sort(kLiveTimeColumn, false);
  EXPECT_EQ(Column(rows, 9), (std::vector<std::string>{"a1", "b1", "c1", "a2", "b2"}));
}

// With 12 rows, a text sort would put "10" right after "1"; a numeric sort puts "2" at index 1,
// "10" at index 9 and "12" first when descending.
TEST(LiveRowsTest, NumberColumnSortsNumericallyNotByText) {
  LiveRows rows;
  for (int i = 0; i < 12; ++i) rows.Apply(Match(std::string("m").append(std::to_string(i)), "x"));
  rows.Sort(0, false);
  EXPECT_EQ(rows.Row(1)[0], "2");
  EXPECT_EQ(rows.Row(9)[0], "10");
  rows.Sort(0, true);
  EXPECT_EQ(rows.Row(0)[0], "12");
}

// After the sort the rows read b, a. Applying "a" again keeps its row 1 and number 1. The new "c"
// goes to the bottom at row 2 and gets number 3, the row count, and no re-sort happens.
TEST(LiveRowsTest, ANewMatchAfterASortIsAppendedAtTheBottom) {
  LiveRows rows;
  rows.Apply(Match("a", "B"));
  rows.Apply(Match("b", "A"));
  rows.Sort(1, false);
  rows.Apply(Match("a", "B2"));  // seen again: keeps its row and number
  const LiveRows::Applied added = rows.Apply(Match("c", "0"));
  EXPECT_TRUE(added.inserted);
  EXPECT_EQ(added.row, 2u);
  EXPECT_EQ(Column(rows, 9), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"2", "1", "3"}));
  EXPECT_EQ(rows.Row(1)[1], "B2");
}

// Sorting an empty table returns an empty result and adds no rows.
TEST(LiveRowsTest, SortOfAnEmptyListChangesNothing) {
  LiveRows rows;
  EXPECT_TRUE(rows.Sort(3, true).empty());
  EXPECT_EQ(rows.Size(), 0u);
}

// Every up arrow becomes a down arrow and the other way round, and the result is descending when a
// down arrow is produced from an up one. A title with no arrow gets a down arrow appended but is
// still reported as not descending.
TEST(FlipTitleArrowTest, FlipsPerTitle) {
  struct Case {
    std::string in, out;
    bool descending;
  } cases[] = {
      {"序号↑", "序号↓", true}, {"序号↓", "序号↑", false}, {"id", "id↓", false},
      {"↑a↑", "↓a↓", true},     {"", "↓", false},
  };
  for (const Case& c : cases) {
    const TitleFlip flip = FlipTitleArrow(c.in);
    EXPECT_EQ(flip.title, c.out);
    EXPECT_EQ(flip.descending, c.descending) << c.in;
  }
}

// A score change is reported only when both the old and the new score can be read, so becoming
// readable, becoming unreadable or "1000" goals (past 999) count as no change. A goal is a change
// in which one side's count rises, so a goal taken back is a change but not a goal.
TEST(LiveRowsTest, TellsAScoreChangeAndAGoalFromARewrite) {
  struct Case {
    const char* name;
    std::string before;  // first goals, second goals
    std::string beforeSecond;
    std::string after;
    std::string afterSecond;
    bool changed;
    bool goal;
  } cases[] = {
      {"SameScore", "1", "0", "1", "0", false, false},
      {"FirstSideScores", "1", "0", "2", "0", true, true},
      {"SecondSideScores", "1", "0", "1", "1", true, true},
      {"GoalTakenBack", "2", "0", "1", "0", true, false},
      {"KickOffMakesTheScoreReadable", "", "", "0", "0", false, false},
      {"ScoreBecomesUnreadable", "1", "0", "", "", false, false},
      {"GarbageBefore", "x", "0", "1", "0", false, false},
      {"TooManyDigits", "1", "0", "1000", "0", false, false},
  };
  for (const Case& c : cases) {
    LiveRows rows;
    LiveMatch m = Match("5", "L");
    m.firstGoals = c.before;
    m.secondGoals = c.beforeSecond;
    const LiveRows::Applied inserted = rows.Apply(m);
    EXPECT_FALSE(inserted.scoreChanged) << c.name;  // an insertion is never a change
    m.firstGoals = c.after;
    m.secondGoals = c.afterSecond;
    const LiveRows::Applied applied = rows.Apply(m);
    EXPECT_EQ(applied.scoreChanged, c.changed) << c.name;
    EXPECT_EQ(applied.goal, c.goal) << c.name;
  }
}

// Details follow their row through the sort. Applying id "2" again replaces its details entirely,
// so the state that was not sent comes back empty.
TEST(LiveRowsTest, TheFurtherFieldsMoveWithTheirRow) {
  LiveRows rows;
  for (const char* id : {"1", "2", "3"}) {
    LiveMatch m = Match(id, std::string("L") + id);
    m.details.state = std::string("s") + id;
    rows.Apply(m);
  }
  rows.Sort(1, true);
  for (std::size_t i = 0; i < rows.Size(); ++i) EXPECT_EQ(rows.Details(i).state, "s" + rows.Row(i)[9]);
  LiveMatch again = Match("2", "L2");
  again.details.redFirst = "1";
  rows.Apply(again);
  EXPECT_EQ(rows.Details(rows.Find("2")).redFirst, "1");
  EXPECT_EQ(rows.Details(rows.Find("2")).state, "");  // rewritten with the latest match, like the cells
}

// ParseCount accepts only 1 to 3 ASCII digits, so 0 to 999, with no sign or space. ParseScore
// needs exactly one ':' with a count on each side.
TEST(LiveRowsTest, ReadsCountsAndScoresStrictly) {
  EXPECT_EQ(ParseCount("0"), 0);
  EXPECT_EQ(ParseCount("12"), 12);
  EXPECT_EQ(ParseCount("999"), 999);
  for (const char* bad : {"", "-1", "1a", " 1", "1000", "\xB0\xA1"}) EXPECT_FALSE(ParseCount(bad)) << bad;
  const auto score = ParseScore("3:12");
  ASSERT_TRUE(score);
  EXPECT_EQ(score->first, 3);
  EXPECT_EQ(score->second, 12);
  for (const char* bad : {":", "1:", ":1", "1-0", "1:0:0", ""}) EXPECT_FALSE(ParseScore(bad)) << bad;
}

}  // namespace
}  // namespace qarnis::live
