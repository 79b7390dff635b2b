/*
 * Tests LineHistory, which keeps timed odds snapshots for each match id. ParseLineValue turns odds
 * text into integer thousandths, or kMissingValue when the text cannot be read. Record adds a
 * snapshot only when a value changes, and it always keeps the opening values and their cell text.
 * CellMove compares the latest values with that opening. The Limits settings bound the snapshots
 * kept per match, the snapshots kept in total and the number of matches. Prune drops matches that
 * have not been seen for a day.
 */
#include "live/LineHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live/LiveRows.h"

namespace qarnis::live {
namespace {

// Builds one odds state whose defaults stand for the opening; only the asian before-price, the
// handicap line and the home win price can be varied, so each case moves exactly the cells it
// names.
LiveMatch Odds(const std::string& id, const std::string& asianBefore = "0.90",
               const std::string& line = "0.5", const std::string& europe1 = "1.85") {
  LiveMatch m;
  m.matchId = id;
  m.handicapLine = line;
  m.handicapBefore = asianBefore;
  m.handicapWords = "W";
  m.handicapAfter = "0.96";
  m.overUnderLine = "2.5";
  m.overUnderBefore = "0.88";
  m.overUnderWords = "OU";
  m.overUnderAfter = "0.92";
  m.europe1 = europe1;
  m.europe2 = "3.40";
  m.europe3 = "4.20";
  return m;
}

// Worked values: "2.5" becomes 2500 and ".5" becomes 500. "0.1234" keeps only three decimals,
// giving 123. A comma, a trailing letter or a lone sign gives kMissingValue, and so does a number
// too large for a 32-bit count of thousandths.
TEST(LineHistory, ValuesAreReadAsThousandthsOrMissing) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"0.93", 930},
      {"-0.25", -250},
      {"2.5", 2500},
      {"1", 1000},
      {"+1.875", 1875},
      {"0.1234", 123},
      {"", kMissingValue},
      {"-", kMissingValue},
      {"0.9a", kMissingValue},
      {"1,5", kMissingValue},
      {"99999999999999", kMissingValue},
      {".5", 500},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLineValue(c.text), c.value) << c.text;
}

// Trace: the records at 1000, 1010 and 1020 change values and are kept; 1005 and 1015 repeat and
// are not, so there are 3 snapshots. A snapshot's second is counted from the opening record, so
// the one recorded at 1010 has second 10.
TEST(LineHistory, KeepsTheOpeningAndOneSnapshotPerChange) {
  LineHistory history;
  history.Record(Odds("1"), 1000);
  history.Record(Odds("1"), 1005);  // the same values: no snapshot
  history.Record(Odds("1", "0.85"), 1010);
  history.Record(Odds("1", "0.85"), 1015);
  history.Record(Odds("1", "0.85", "0.75"), 1020);
  const LineHistory::Track* track = history.Find("1");
  ASSERT_NE(track, nullptr);
  ASSERT_EQ(track->snapshots.size(), 3u);
  EXPECT_EQ(track->snapshots[0].values[kAsianBefore], 900);
  EXPECT_EQ(track->snapshots[1].second, 10);
  EXPECT_EQ(track->snapshots[1].values[kAsianBefore], 850);
  EXPECT_EQ(track->snapshots[2].values[kAsianLine], 750);
  EXPECT_EQ(track->lastSeen, 1020);
  EXPECT_EQ(track->openingCells[0], "0.90|W|0.96");
  EXPECT_EQ(*history.OpeningCell("1", 8), "1.85|3.40|4.20");
  EXPECT_EQ(history.Snapshots(), 3u);
}

// Each case records the opening at second 0, a detour at second 5 and the case's state at second
// 10. Columns 6, 7 and 8 are the asian, over/under and European cells; column 5 is checked to
// never move.
TEST(LineHistory, CellsMoveUpOrDownAgainstTheirOpening) {
  struct Case {
    const char* name;
    LiveMatch now;
    LineMove asian, overUnder, europe;
  };
  LiveMatch ouDown = Odds("m");
  ouDown.overUnderAfter = "0.80";
  LiveMatch gone = Odds("m", "");
  const std::vector<Case> cases = {
      {"unchanged", Odds("m"), LineMove::kNone, LineMove::kNone, LineMove::kNone},
      {"price down", Odds("m", "0.86"), LineMove::kDown, LineMove::kNone, LineMove::kNone},
      {"price up", Odds("m", "0.95"), LineMove::kUp, LineMove::kNone, LineMove::kNone},
      // The line leads: a higher line with a lower price is a move up.
      {"line up, price down", Odds("m", "0.80", "0.75"), LineMove::kUp, LineMove::kNone, LineMove::kNone},
      {"second price only", ouDown, LineMove::kNone, LineMove::kDown, LineMove::kNone},
      {"home win up", Odds("m", "0.90", "0.5", "1.90"), LineMove::kNone, LineMove::kNone, LineMove::kUp},
      {"price no longer given", gone, LineMove::kNone, LineMove::kNone, LineMove::kNone},
      {"back where it opened", Odds("m"), LineMove::kNone, LineMove::kNone, LineMove::kNone},
  };
  for (const Case& c : cases) {
    LineHistory history;
    history.Record(Odds("m"), 0);
    history.Record(Odds("m", "0.70"), 5);  // a move in between changes nothing of the outcome
    history.Record(c.now, 10);
    EXPECT_EQ(history.CellMove("m", 6), c.asian) << c.name;
    EXPECT_EQ(history.CellMove("m", 7), c.overUnder) << c.name;
    EXPECT_EQ(history.CellMove("m", 8), c.europe) << c.name;
    EXPECT_EQ(history.CellMove("m", 5), LineMove::kNone) << c.name;
  }
  // An id that was never recorded reads as no move, not as an error.
  EXPECT_EQ(LineHistory().CellMove("none", 6), LineMove::kNone);
}

// Every record changes the asian price by cycling it through 1.00 to 50.00, so each call adds a
// snapshot and the limits must drop older ones. After 1000 rounds the first snapshot of "a" is
// still the opening (value 1000, second 0). The last one is round 999, with value (1 + 999 % 50) *
// 1000 = 50000, and the seconds stay strictly increasing.
TEST(LineHistory, BoundedPerMatchAndInTotalKeepingTheOpeningAndTheNewest) {
  LineHistory::Limits limits;
  limits.perMatch = 32;
  limits.total = 64;
  limits.matches = 3;
  LineHistory history(limits);
  for (int t = 0; t < 1000; ++t) {
    for (const char* id : {"a", "b", "c", "d"})
      history.Record(Odds(id, std::to_string(1 + t % 50) + ".00"), 5 * t);
    // Three matches share 64 snapshots: at most 21 each, 16 at the least.
    ASSERT_LE(history.Find("a")->snapshots.size(), 21u) << t;
    ASSERT_LE(history.Snapshots(), 64u) << t;
  }
  EXPECT_EQ(history.Matches(), 3u);  // "d" came when three were kept
  EXPECT_EQ(history.Find("d"), nullptr);
  const auto& a = history.Find("a")->snapshots;
  EXPECT_EQ(a.front().values[kAsianBefore], 1000);
  EXPECT_EQ(a.front().second, 0);
  EXPECT_EQ(a.back().second, 5 * 999);
  EXPECT_EQ(a.back().values[kAsianBefore], (1 + 999 % 50) * 1000);
  for (std::size_t i = 1; i < a.size(); ++i) EXPECT_LT(a[i - 1].second, a[i].second);
  EXPECT_LE(history.MemoryBytes(), 3 * (32 * sizeof(LineSnapshot) + 512));
}

// A match is pruned once the current second reaches lastSeen plus 86400; 86399 seconds is not
// enough. Prune returns how many matches it removed. A pruned id that shows up again gets a new
// opening, so nothing it had before counts as a move.
TEST(LineHistory, AMatchUnseenForADayIsForgottenAndStartsAfresh) {
  LineHistory history;
  history.Record(Odds("old"), 0);
  history.Record(Odds("new"), 3600);
  history.Record(Odds("old", "0.80"), 7200);
  EXPECT_EQ(history.Prune(3600 + 86399), 0u);
  EXPECT_EQ(history.Prune(3600 + 86400), 1u);
  EXPECT_EQ(history.Find("new"), nullptr);
  ASSERT_NE(history.Find("old"), nullptr);  // seen again later than it opened
  EXPECT_EQ(history.Prune(7200 + 86400), 1u);
  EXPECT_EQ(history.Matches(), 0u);
  EXPECT_EQ(history.Snapshots(), 0u);
  history.Record(Odds("old", "0.70"), 200000);
  EXPECT_EQ(history.Find("old")->openingCells[0], "0.70|W|0.96");
  EXPECT_EQ(history.CellMove("old", 6), LineMove::kNone);
}

}  // namespace
}  // namespace qarnis::live
