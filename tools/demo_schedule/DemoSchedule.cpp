/*
 * Derives every demo match from the seed, the time scale and a slot number alone, so processes
 * with the same settings build identical schedules. Match draws names, lines and prices from Hash,
 * PickIndex chooses at most one recommended match per slot, and GoalMinutes fixes each side's
 * goals in advance. StateAt reveals those goals as the match clock passes them. Recommendations,
 * FinishedPicks and History scan slot ranges around a clock time for picks.
 */
#include "DemoSchedule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "text/GbkText.h"

namespace qarnis::demo {

extern const char* const kDemoNamesText;

// Keeps lines with a tab at position 1 and text after it. The first character picks the list, and
// lines starting with anything but L or T, comments included, are ignored. A trailing CR is
// stripped so CRLF files parse.
FeedNames ParseFeedNames(const std::string& utf8Text) {
  FeedNames names;
  std::istringstream in(utf8Text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 3 || line[1] != '\t') continue;
    const std::string name = text::Utf8ToGbk(line.substr(2));
    if (line[0] == 'L') names.leagues.push_back(name);
    if (line[0] == 'T') names.teams.push_back(name);
  }
  return names;
}

FeedNames BuiltInFeedNames() {
  static const FeedNames names = ParseFeedNames(kDemoNamesText);
  return names;
}

FeedNames LoadFeedNames(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  FeedNames names = ParseFeedNames(text.str());
  // An unreadable file reads as empty text and falls back too; Match needs at least one league and
  // two teams.
  if (names.leagues.empty() || names.teams.size() < 2) return BuiltInFeedNames();
  return names;
}

Settlement SettleAsian(int pickedGoals, int otherGoals, int givenQuarters) {
  // The margin is counted in quarter goals. Even lines settle whole: giving 4 at 1-0 leaves 0, a
  // push, while giving 2 never reaches 0, so half lines never push.
  const int margin = (pickedGoals - otherGoals) * 4 - givenQuarters;
  if (givenQuarters % 2 == 0) {
    return margin > 0 ? Settlement::Win : margin == 0 ? Settlement::Push : Settlement::Loss;
  }
  // Half the stake on the line a quarter below, half on the line a quarter above.
  const int lower = margin + 1;
  const int upper = margin - 1;
  // Example: 1-1 giving 1 quarter has margin -1, lower 0 and upper -2, so HalfLoss. Receiving 1 at
  // 1-1 has margin 1, lower 2 and upper 0, so HalfWin.
  if (lower > 0 && upper > 0) return Settlement::Win;
  if (lower < 0 && upper < 0) return Settlement::Loss;
  return lower > 0 || upper > 0 ? Settlement::HalfWin : Settlement::HalfLoss;
}

const char* ResultWordUtf8(Settlement result) {
  switch (result) {
    case Settlement::Win:
      return "赢";
    case Settlement::HalfWin:
      return "赢半";
    case Settlement::Push:
      return "走";
    case Settlement::HalfLoss:
      return "输半";
    case Settlement::Loss:
      return "输";
  }
  return "";
}

DemoSchedule::DemoSchedule(FeedNames names, std::uint32_t seed, double timeScale)
    : names_(std::move(names)), seed_(seed), scale_(std::clamp(timeScale, 1.0, kMaxTimeScale)) {
  // Together with the clamp, this fallback keeps the slot length finite and keeps Match's modulo
  // by league count and by team count minus one away from zero.
  if (names_.leagues.empty() || names_.teams.size() < 2) names_ = BuiltInFeedNames();
  // Scale 600 gives 6-second slots. FinishTime divides by the same scale, so a match always spans
  // 110/60 of a slot.
  slotSeconds_ = 3600.0 / scale_;
}

std::uint32_t DemoSchedule::Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) const {
  std::uint32_t h = seed_ * 0x9E3779B1u + 0x165667B1u;
  for (std::uint32_t v : {a, b, c, d}) {
    h ^= v + 0x7F4A7C15u + (h << 6) + (h >> 2);
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
  }
  return h;
}

namespace {
std::uint32_t Low(long long v) { return static_cast<std::uint32_t>(static_cast<unsigned long long>(v)); }
std::uint32_t High(long long v) {
  return static_cast<std::uint32_t>(static_cast<unsigned long long>(v) >> 32);
}
// Adds 0 to 0.08 to the base and rounds to cents: 0.82 with h % 9 == 5 gives 0.87.
double Price(double base, std::uint32_t h) { return std::round((base + (h % 9) / 100.0) * 100) / 100; }
}  // namespace

long long DemoSchedule::SlotAt(long long unixSeconds) const {
  return static_cast<long long>(std::floor(static_cast<double>(unixSeconds) / slotSeconds_));
}

int DemoSchedule::PickIndex(long long slot) const {
  // About every second slot, and never more than three slots in a row without a pick.
  const bool picked = Hash(Low(slot), High(slot), 1) % 3 == 0 || slot % 4 == 0;
  if (!picked) return -1;
  const int index = static_cast<int>(Hash(Low(slot), High(slot), 2) % kMatchesPerSlot);
  // Uses the same formula as Match, so the SetLastPick cutoff compares the kick-off the feeds
  // show.
  const long long kickOff =
      static_cast<long long>(std::floor(slot * slotSeconds_ + index * slotSeconds_ / kMatchesPerSlot));
  return kickOff > lastPick_ ? -1 : index;
}

ScheduledMatch DemoSchedule::Match(long long slot, int index) const {
  ScheduledMatch m;
  m.slot = slot;
  m.index = index;
  const std::uint32_t lo = Low(slot), hi = High(slot), i = static_cast<std::uint32_t>(index);
  const long long serial = slot * kMatchesPerSlot + index;
  // The serial is reduced into 0..8999998 even when negative, shifted by seed % 7, then offset to
  // seven digits. Example: serial 13 with seed 2015 (remainder 6) gives "1000019".
  m.id = std::to_string(1000000 + ((serial % 8999999 + 8999999) % 8999999 + seed_ % 7) % 8999999);
  m.league = names_.leagues[Hash(lo, hi, i, 20) % names_.leagues.size()];
  const std::size_t teams = names_.teams.size();
  const std::size_t home = Hash(lo, hi, i, 21) % teams;
  // Adding 1 plus at most teams - 2 before wrapping skips the home index, so no team meets itself.
  const std::size_t away = (home + 1 + Hash(lo, hi, i, 22) % (teams - 1)) % teams;
  m.home = names_.teams[home];
  m.away = names_.teams[away];
  m.kickOff =
      static_cast<long long>(std::floor(slot * slotSeconds_ + index * slotSeconds_ / kMatchesPerSlot));
  m.lineQuarters = static_cast<int>(Hash(lo, hi, i, 23) % 13) - 4;  // -1 to +2 goals
  m.overUnderQuarters = 8 + static_cast<int>(Hash(lo, hi, i, 24) % 5);
  m.recommended = PickIndex(slot) == index;
  m.pickHome = Hash(lo, hi, i, 25) % 2 == 0;
  m.homeWater = Price(0.82, Hash(lo, hi, i, 26));
  m.awayWater = Price(0.82, Hash(lo, hi, i, 27));
  // European prices follow the line: the side that gives goals is the favourite.
  const double homeChance = std::clamp(0.42 + 0.06 * m.lineQuarters, 0.12, 0.8);
  const double awayChance = std::clamp(0.32 - 0.06 * m.lineQuarters, 0.08, 0.7);
  const double drawChance = std::max(0.12, 1.0 - homeChance - awayChance);
  m.homeWin = Price(0.92 / homeChance, Hash(lo, hi, i, 28));
  m.draw = Price(0.92 / drawChance, Hash(lo, hi, i, 29));
  m.awayWin = Price(0.92 / awayChance, Hash(lo, hi, i, 30));
  return m;
}

std::vector<int> DemoSchedule::GoalMinutes(const ScheduledMatch& m, int side) const {
  // Six chances a side; the side that gives goals turns more of them into goals.
  const double chance = side == 0 ? std::clamp(0.25 + 0.035 * m.lineQuarters, 0.08, 0.5)
                                  : std::clamp(0.2 - 0.035 * m.lineQuarters, 0.06, 0.45);
  std::vector<int> minutes;
  const std::uint32_t lo = Low(m.slot), hi = High(m.slot);
  for (std::uint32_t k = 0; k < 6; ++k) {
    const std::uint32_t h = Hash(lo, hi, static_cast<std::uint32_t>(m.index) * 16 + k, 100 + side);
    if ((h % 1000) / 1000.0 >= chance) continue;
    minutes.push_back(1 + static_cast<int>((h >> 12) % 94));
  }
  return minutes;
}

long long DemoSchedule::FinishTime(const ScheduledMatch& m) const {
  return m.kickOff + static_cast<long long>(std::ceil(kMatchMinutes * 60.0 / scale_));
}

long long DemoSchedule::PickTime(const ScheduledMatch& m) const {
  return m.kickOff - static_cast<long long>(std::llround(kHorizonSlots * slotSeconds_));
}

MatchState DemoSchedule::StateAt(const ScheduledMatch& m, long long now) const {
  MatchState s;
  int minute = 0;
  if (now < m.kickOff) return s;
  if (now >= FinishTime(m)) {
    s.phase = Phase::Finished;
    minute = 1000;
  } else {
    const double clock = static_cast<double>(now - m.kickOff) * scale_ / 60.0;
    // Match-clock minutes 45 to 60 are half time, frozen at 45. After that the shown minute is
    // clock - 15, so clock 60 shows 45 and clock 109 shows 94, the last possible goal minute.
    if (clock < 45) {
      s.phase = Phase::FirstHalf;
      minute = static_cast<int>(clock);
    } else if (clock < 60) {
      s.phase = Phase::HalfTime;
      minute = 45;
    } else {
      s.phase = Phase::SecondHalf;
      minute = static_cast<int>(clock) - 15;
    }
  }
  for (int side = 0; side < 2; ++side) {
    for (int at : GoalMinutes(m, side)) {
      if (at <= minute) ++(side == 0 ? s.home : s.away);
      if (at <= std::min(minute, 45)) ++(side == 0 ? s.halfHome : s.halfAway);
    }
  }
  return s;
}

std::vector<ScheduledMatch> DemoSchedule::Recommendations(long long now) const {
  std::vector<ScheduledMatch> out;
  const long long slot = SlotAt(now);
  // Four slots back suffice because a match lasts under two slots. Kick-offs up to kHorizonSlots
  // ahead can already be recommended, and the scan runs one slot past that.
  for (long long s = slot - 4; s <= slot + kHorizonSlots + 1; ++s) {
    const int index = PickIndex(s);
    if (index < 0) continue;
    ScheduledMatch m = Match(s, index);
    if (PickTime(m) <= now && now < FinishTime(m)) out.push_back(std::move(m));
  }
  return out;
}

std::vector<ScheduledMatch> DemoSchedule::FinishedPicks(long long after, long long upTo) const {
  std::vector<ScheduledMatch> out;
  const long long last = SlotAt(upTo) + 1;
  // Four slots back catches picks that kicked off before `after` yet finish after it. The
  // 2000-slot cap bounds the scan over a long gap by dropping older finishes.
  const long long first = std::max(SlotAt(after) - 4, last - 2000);  // a long gap reports its latest picks
  for (long long s = first; s <= last; ++s) {
    const int index = PickIndex(s);
    if (index < 0) continue;
    ScheduledMatch m = Match(s, index);
    const long long finish = FinishTime(m);
    if (finish > after && finish <= upTo) out.push_back(std::move(m));
  }
  return out;  // one pick a slot, kick-offs in slot order, so they finish in this order too
}

std::vector<ScheduledMatch> DemoSchedule::History(long long now, std::size_t count) const {
  std::vector<ScheduledMatch> out;
  // One slot in four has a pick unless SetLastPick cuts them off, so this limit normally finds
  // count picks; count 0 returns an empty list at once.
  const long long limit = 20 * static_cast<long long>(count) + 10;
  for (long long s = SlotAt(now) + 1, scanned = 0; out.size() < count && scanned < limit; --s, ++scanned) {
    const int index = PickIndex(s);
    if (index < 0) continue;
    ScheduledMatch m = Match(s, index);
    if (FinishTime(m) <= now) out.push_back(std::move(m));
  }
  return out;
}

namespace {
std::string Format(long long unixSeconds, const char* format) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, format, &local);
  return buffer;
}
}  // namespace

std::string LocalMonthDayTime(long long unixSeconds) { return Format(unixSeconds, "%m-%d %H:%M"); }
std::string LocalDateTime(long long unixSeconds) { return Format(unixSeconds, "%Y-%m-%d %H:%M"); }
std::string LocalClock(long long unixSeconds) { return Format(unixSeconds, "%H:%M"); }

std::string Fixed2(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

std::string QuarterLine(int quarters) {
  char buffer[32];
  // %g prints the shortest form: 1 gives "0.25", -4 gives "-1" and 10 gives "2.5".
  std::snprintf(buffer, sizeof buffer, "%g", quarters / 4.0);
  return buffer;
}

}  // namespace qarnis::demo
