#pragma once
// The demo's matches as a pure function of (seed, time scale, clock): which matches exist, when they kick
// off, how their score runs, which of them the tips service recommends and how each tip settles. The demo
// tips server and the demo live-score server each build one and agree without talking to each other.
//
// Time is cut into slots of 3600 / timeScale seconds. Each slot holds kMatchesPerSlot kick-offs, spread
// evenly over the slot; about every second slot one of them is the service's pick, recommended from
// kHorizonSlots slots before its kick-off until it finishes. A match runs 110 match-clock minutes: 45 of
// play, 15 of half time, 50 of play with stoppage time; the time scale speeds that clock up.
#include <cstdint>
#include <string>
#include <vector>

namespace qarnis::demo {

struct FeedNames {
  std::vector<std::string> leagues;  // GBK
  std::vector<std::string> teams;    // GBK
};

// The names compiled in from names.txt. Lines "L<tab>league" and "T<tab>team" in UTF-8; '#' starts a comment.
FeedNames BuiltInFeedNames();
// The same format read from a file; missing or empty: the built-in names.
FeedNames LoadFeedNames(const std::string& path);
FeedNames ParseFeedNames(const std::string& utf8Text);

enum class Phase { NotStarted, FirstHalf, HalfTime, SecondHalf, Finished };

struct ScheduledMatch {
  long long slot = 0;
  int index = 0;                   // place within the slot
  std::string id;                  // the live feed's match id
  std::string league, home, away;  // GBK
  long long kickOff = 0;           // Unix seconds
  int lineQuarters = 0;            // Asian line in quarter goals given by the home side (negative: receives)
  int overUnderQuarters = 0;       // total-goals line in quarter goals
  bool recommended = false;
  bool pickHome = true;                       // the side the tip backs on the Asian line
  double homeWater = 0, awayWater = 0;        // Asian prices at the pick
  double homeWin = 0, draw = 0, awayWin = 0;  // European prices at the pick
};

struct MatchState {
  Phase phase = Phase::NotStarted;
  int home = 0, away = 0;          // goals so far (final goals once finished)
  int halfHome = 0, halfAway = 0;  // goals at half time (so far, during the first half)
};

enum class Settlement { Win, HalfWin, Push, HalfLoss, Loss };

// The Asian-handicap result of a tip: the backed side scored `pickedGoals`, the other side `otherGoals`, and
// the backed side gave `givenQuarters` quarter goals (negative: it received them). A quarter line is two half
// stakes on the neighbouring lines, so it can settle as a half win or a half loss.
Settlement SettleAsian(int pickedGoals, int otherGoals, int givenQuarters);
// "赢", "赢半", "走", "输半", "输" in UTF-8.
const char* ResultWordUtf8(Settlement result);

class DemoSchedule {
 public:
  static constexpr int kMatchesPerSlot = 6;
  static constexpr int kHorizonSlots = 24;
  static constexpr int kMatchMinutes = 110;  // kick-off to final whistle on the match clock
  static constexpr double kMaxTimeScale = 600;

  DemoSchedule(FeedNames names, std::uint32_t seed = 2015, double timeScale = 1);

  // No pick kicks off after this time (for showing the service running out of tips).
  void SetLastPick(long long unixSeconds) { lastPick_ = unixSeconds; }

  double SlotSeconds() const { return slotSeconds_; }
  double TimeScale() const { return scale_; }
  std::uint32_t Seed() const { return seed_; }
  long long SlotAt(long long unixSeconds) const;

  ScheduledMatch Match(long long slot, int index) const;
  MatchState StateAt(const ScheduledMatch& match, long long now) const;
  long long FinishTime(const ScheduledMatch& match) const;
  // When the pick enters the recommendations.
  long long PickTime(const ScheduledMatch& match) const;

  // Picks recommended at `now` (picked, not yet finished), by kick-off.
  std::vector<ScheduledMatch> Recommendations(long long now) const;
  // Picks that finished after `after` and at or before `upTo`, in the order they finished.
  std::vector<ScheduledMatch> FinishedPicks(long long after, long long upTo) const;
  // The last `count` picks finished at or before `now`, newest first.
  std::vector<ScheduledMatch> History(long long now, std::size_t count) const;

  std::uint32_t Hash(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0, std::uint32_t d = 0) const;

 private:
  int PickIndex(long long slot) const;  // -1: no pick in this slot
  // Goal minutes (1 to 94) of one side.
  std::vector<int> GoalMinutes(const ScheduledMatch& match, int side) const;

  FeedNames names_;
  std::uint32_t seed_;
  double scale_;
  double slotSeconds_;
  long long lastPick_ = INT64_MAX;
};

// "MM-DD HH:MM", "YYYY-MM-DD HH:MM" and "HH:MM" in local time.
std::string LocalMonthDayTime(long long unixSeconds);
std::string LocalDateTime(long long unixSeconds);
std::string LocalClock(long long unixSeconds);
// A price with two decimals ("0.93"), and a line of quarter goals as the site writes it ("0.25", "-1",
// "2.5").
std::string Fixed2(double value);
std::string QuarterLine(int quarters);

}  // namespace qarnis::demo
