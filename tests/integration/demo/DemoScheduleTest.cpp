// The demo schedule on its own: how tips settle, and that its lists never contradict each other.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "DemoSchedule.h"

namespace qarnis::demo {
namespace {

// Tests DemoSchedule on its own, with no server involved. It checks Asian-handicap settlement in
// quarter goals. As the clock steps through a week at two time scales, it checks that
// Recommendations, History and FinishedPicks agree. It also checks that match phases follow the
// scaled clock, that scores never fall, that a seed fixes the story, and that SetLastPick drains
// the list. Every schedule question is asked relative to the fixed moment kMonday.
constexpr long long kMonday = 1796947200;  // a Monday, midnight UTC

// Each row gives the picked side's goals, the other side's goals, and the line the picked side
// gives in quarter goals, negative when it receives, with the expected word. For example, {2, 1,
// 3} gives 0.75 and wins by one, so it settles as a half result.
TEST(DemoScheduleTest, AsianHandicapSettlesQuarterLinesAsHalfResults) {
  struct Case {
    int picked, other, givenQuarters;
    const char* word;
  } cases[] = {
      {1, 0, 0, "赢"},   {1, 1, 0, "走"},  {0, 1, 0, "输"},                         // level ball
      {1, 1, 1, "输半"}, {2, 1, 1, "赢"},  {0, 0, -1, "赢半"},                      // 0.25 given / received
      {1, 0, 2, "赢"},   {1, 1, 2, "输"},  {1, 1, -2, "赢"},                        // half ball
      {2, 1, 3, "赢半"}, {3, 1, 3, "赢"},  {1, 1, 3, "输"},    {0, 1, -3, "输半"},  // 0.75
      {2, 1, 4, "走"},   {3, 1, 4, "赢"},  {1, 1, 4, "输"},    {0, 1, -4, "走"},    // one ball
      {2, 1, 5, "输半"}, {3, 1, 5, "赢"},  {1, 2, -5, "赢半"}, {0, 2, -5, "输"},    // 1.25
      {0, 1, -6, "赢"},  {0, 2, -6, "输"}, {3, 1, 7, "赢半"},  {2, 0, 9, "输半"},   // 1.5, 1.75, 2.25
  };
  for (const Case& c : cases) {
    // The failure message shows the score and the line in goals, so givenQuarters 3 prints as
    // 0.75.
    EXPECT_STREQ(ResultWordUtf8(SettleAsian(c.picked, c.other, c.givenQuarters)), c.word)
        << c.picked << ":" << c.other << " giving " << c.givenQuarters / 4.0;
  }
}

// A set drops duplicates and order, so the comparisons below look only at which ids appear.
std::set<std::string> Ids(const std::vector<ScheduledMatch>& matches) {
  std::set<std::string> ids;
  for (const ScheduledMatch& m : matches) ids.insert(m.id);
  return ids;
}

TEST(DemoScheduleTest, ListsAgreeAtEveryMomentAndAtEveryScale) {
  for (const double scale : {1.0, 30.0}) {
    const DemoSchedule schedule(BuiltInFeedNames(), 2015, scale);
    // The step is about seven scaled minutes: 421 s at scale 1, and 420/30 + 1 = 15 s at scale 30.
    // The loop covers seven scaled days.
    const long long step = static_cast<long long>(420 / scale) + 1;
    // The first diff needs a baseline taken at the start, 400 deep so that one step's finishes fit
    // inside it.
    std::set<std::string> before = Ids(schedule.History(kMonday, 400));
    for (long long t = kMonday; t < kMonday + static_cast<long long>(7 * 86400 / scale); t += step) {
      const std::vector<ScheduledMatch> picks = schedule.Recommendations(t);
      const std::vector<ScheduledMatch> history = schedule.History(t, 50);
      ASSERT_FALSE(picks.empty()) << t;  // never out of tips while the service keeps picking
      // The 50-deep history is full at every moment, so at least 50 matches must already have
      // finished at kMonday.
      ASSERT_EQ(history.size(), 50u) << t;
      for (std::size_t i = 0; i < picks.size(); ++i) {
        EXPECT_TRUE(picks[i].recommended);
        // A pick is listed from its PickTime up to, but not including, its FinishTime.
        EXPECT_LE(schedule.PickTime(picks[i]), t);
        EXPECT_GT(schedule.FinishTime(picks[i]), t);
        EXPECT_NE(schedule.StateAt(picks[i], t).phase, Phase::Finished);
        if (i > 0) {
          // Picks come oldest kick-off first, the opposite of the history's order.
          EXPECT_LT(picks[i - 1].kickOff, picks[i].kickOff);
        }
      }
      for (std::size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(schedule.StateAt(history[i], t).phase, Phase::Finished);
        if (i > 0) {
          EXPECT_GT(history[i - 1].kickOff, history[i].kickOff);  // newest first, none twice
        }
      }
      const std::set<std::string> pickIds = Ids(picks);
      // No match is both an open pick and a history entry at the same moment.
      for (const std::string& id : Ids(history)) EXPECT_EQ(pickIds.count(id), 0u) << id;

      // What finished since the last look is exactly what the history gained.
      const std::set<std::string> now = Ids(schedule.History(t, 400));
      std::set<std::string> gained;
      for (const std::string& id : now)
        if (before.count(id) == 0) gained.insert(id);
      // Consecutive windows share their end points, so each finish must fall in exactly one (t -
      // step, t) window for this equality to hold on every step.
      EXPECT_EQ(Ids(schedule.FinishedPicks(t - step, t)), gained) << t;
      before = now;
    }
  }
}

TEST(DemoScheduleTest, ScoresRunWithTheClockAndTheScaleShortensTheMatch) {
  for (const double scale : {1.0, 20.0}) {
    const DemoSchedule schedule(BuiltInFeedNames(), 7, scale);
    const ScheduledMatch m = schedule.Recommendations(kMonday).front();
    // 110 minutes of play are scaled and rounded up: 6600 s at scale 1 and ceil(6600 / 20) = 330 s
    // at scale 20.
    EXPECT_EQ(schedule.FinishTime(m) - m.kickOff, static_cast<long long>(std::ceil(110 * 60 / scale)));
    EXPECT_EQ(schedule.StateAt(m, m.kickOff - 1).phase, Phase::NotStarted);
    EXPECT_EQ(schedule.StateAt(m, m.kickOff).phase, Phase::FirstHalf);
    // Half time holds 50 scaled minutes in (150 s at scale 20), and the second half holds 70
    // minutes in (210 s at scale 20).
    EXPECT_EQ(schedule.StateAt(m, m.kickOff + static_cast<long long>(50 * 60 / scale)).phase,
              Phase::HalfTime);
    EXPECT_EQ(schedule.StateAt(m, m.kickOff + static_cast<long long>(70 * 60 / scale)).phase,
              Phase::SecondHalf);
    int home = 0, away = 0;
    // Both durations are multiples of 5, so the last sample is FinishTime itself.
    for (long long t = m.kickOff; t <= schedule.FinishTime(m); t += 5) {
      const MatchState s = schedule.StateAt(m, t);
      EXPECT_GE(s.home, home);  // goals are never taken back
      EXPECT_GE(s.away, away);
      home = s.home;
      away = s.away;
    }
    const MatchState final = schedule.StateAt(m, schedule.FinishTime(m));
    EXPECT_EQ(final.phase, Phase::Finished);
    EXPECT_EQ(final.home, home);
    EXPECT_EQ(final.away, away);
  }
}

TEST(DemoScheduleTest, SameSeedSameStoryAndALastPickEmptiesTheList) {
  // Two schedules with seed 2015 must produce the same first pick, while seed 99 must give a
  // different 20-match history.
  const DemoSchedule a(BuiltInFeedNames(), 2015, 1), b(BuiltInFeedNames(), 2015, 1),
      other(BuiltInFeedNames(), 99, 1);
  const ScheduledMatch m = a.Recommendations(kMonday).front();
  const ScheduledMatch n = b.Recommendations(kMonday).front();
  EXPECT_EQ(m.id, n.id);
  EXPECT_EQ(m.home, n.home);
  EXPECT_EQ(m.away, n.away);
  EXPECT_EQ(m.kickOff, n.kickOff);
  EXPECT_NE(Ids(a.History(kMonday, 20)), Ids(other.History(kMonday, 20)));

  DemoSchedule ending(BuiltInFeedNames(), 2015, 1);
  // After the last pick no new tips appear, so the list empties exactly when its latest match
  // finishes and not one second earlier.
  ending.SetLastPick(kMonday);
  const std::vector<ScheduledMatch> left = ending.Recommendations(kMonday);
  ASSERT_FALSE(left.empty());
  EXPECT_TRUE(ending.Recommendations(ending.FinishTime(left.back())).empty());
  EXPECT_FALSE(ending.Recommendations(ending.FinishTime(left.back()) - 1).empty());
}

}  // namespace
}  // namespace qarnis::demo
