/*
 * Turns the shared demo schedule into the two feed bodies. FirstSlot chooses which slots a clock
 * time shows, and Listed maps a list position into that window. OddsBody and MatchBody walk
 * positions 0 to matchCount_ - 1 through it, drawing each extra field from schedule_.Hash keyed on
 * the match's serial, so repeated calls agree. Prices shift in 15-second steps, while scores and
 * phases follow StateAt for the clock passed in. Garbage uses no schedule.
 */
#include "FeedGenerator.h"

#include <algorithm>
#include <cmath>

#include "text/GbkText.h"

namespace qarnis::demo {
namespace {

// MatchBody picks one colour per match by hash, so a match keeps its colour across calls.
const char* const kColours[] = {"#D09C31", "#cc9900", "#778800", "#0d0dfb", "#0066FF", "#FF3333", "#996600"};

// The site's state codes: 0 not started, 1 first half, 2 half time, 3 second half, -1 finished.
const char* StateCode(Phase phase) {
  switch (phase) {
    case Phase::NotStarted:
      return "0";
    case Phase::FirstHalf:
      return "1";
    case Phase::HalfTime:
      return "2";
    case Phase::SecondHalf:
      return "3";
    case Phase::Finished:
      return "-1";
  }
  return "0";
}

}  // namespace

// A negative count becomes zero, which gives bodies without rows; startSeconds anchors the listed
// window.
FeedGenerator::FeedGenerator(FeedNames names, int matchCount, long long startSeconds, std::uint32_t seed,
                             double timeScale)
    : schedule_(std::move(names), seed, timeScale),
      matchCount_(std::max(0, matchCount)),
      start_(startSeconds) {}

// The window starts two slots before the start's slot and advances one slot per whole slot
// elapsed. Example: with 3600 s slots, a start in slot 100 and now 5400 s later, floor(1.5) = 1
// gives first slot 99; a clock before the start clamps to 0 and gives slot 98.
long long FeedGenerator::FirstSlot(long long nowSeconds) const {
  const double moved = std::floor(static_cast<double>(nowSeconds - start_) / schedule_.SlotSeconds());
  return schedule_.SlotAt(start_) - 2 + static_cast<long long>(std::max(0.0, moved));
}

// Six positions per slot: index 13 is slot firstSlot + 2, position 1, so 300 matches span 50
// slots.
ScheduledMatch FeedGenerator::Listed(long long firstSlot, int index) const {
  return schedule_.Match(firstSlot + index / DemoSchedule::kMatchesPerSlot,
                         index % DemoSchedule::kMatchesPerSlot);
}

// Passing the start as the clock makes the elapsed part zero, so this is the id listed until the
// window first moves.
std::string FeedGenerator::MatchId(int index) const { return Listed(FirstSlot(start_), index).id; }

std::string FeedGenerator::OddsBody(long long nowSeconds) const {
  std::string body = "<?xml version=\"1.0\" encoding=\"gb2312\"?><c>";
  // Every call within one 15-second span shares the bucket and so repeats the same prices.
  const auto bucket = static_cast<std::uint32_t>(nowSeconds / 15);
  const long long first = FirstSlot(nowSeconds);
  for (int i = 0; i < matchCount_; ++i) {
    const ScheduledMatch m = Listed(first, i);
    const std::uint32_t u = static_cast<std::uint32_t>(m.slot * DemoSchedule::kMatchesPerSlot + m.index);
    // The prices move a little every 15 seconds around the ones of the pick; the lines stay.
    auto moved = [&](double base, std::uint32_t salt) {
      // Hash % 5 - 2 gives -2 to +2 hundredths: base 0.88 with remainder 4 prints "0.90". Salts 6
      // and 14 below leave out the bucket, so those fields stay fixed for a match.
      return Fixed2(base + (static_cast<int>(schedule_.Hash(u, salt, bucket) % 5) - 2) / 100.0);
    };
    const std::string fields[] = {m.id,
                                  std::to_string(schedule_.Hash(u, 6) % 9 + 1),
                                  QuarterLine(m.lineQuarters),
                                  moved(m.homeWater, 7),
                                  moved(m.awayWater, 8),
                                  "False",
                                  moved(m.homeWin, 9),
                                  moved(m.draw, 10),
                                  moved(m.awayWin, 11),
                                  "0",
                                  QuarterLine(m.overUnderQuarters),
                                  moved(0.88, 12),
                                  moved(0.90, 13),
                                  "0",
                                  "False",
                                  "0",
                                  std::to_string(schedule_.Hash(u, 14) % 2)};
    body += "<m>";
    for (std::size_t f = 0; f < std::size(fields); ++f) {
      // Seventeen comma-joined fields per item, with no comma before the first.
      if (f != 0) body += ',';
      body += fields[f];
    }
    body += "</m>";
  }
  body += "</c>";
  return body;
}

std::string FeedGenerator::MatchBody(long long nowSeconds) const {
  // Sized one larger because rows go to A[1] through A[matchCount], leaving A[0] unset.
  std::string body = "var A=Array(" + std::to_string(matchCount_ + 1) +
                     ");\r\nvar matchcount=" + std::to_string(matchCount_) + ";\r\n";
  const std::string neutral = text::Utf8ToGbk("<font color=#880000>(中)</font>");
  const long long first = FirstSlot(nowSeconds);
  for (int i = 0; i < matchCount_; ++i) {
    const ScheduledMatch m = Listed(first, i);
    const std::uint32_t u = static_cast<std::uint32_t>(m.slot * DemoSchedule::kMatchesPerSlot + m.index);
    const MatchState s = schedule_.StateAt(m, nowSeconds);
    // Before kick-off the four score fields are empty strings rather than 0.
    const bool started = s.phase != Phase::NotStarted;
    // Now and then a side is down to ten from the break on.
    const bool secondHalf =
        s.phase == Phase::HalfTime || s.phase == Phase::SecondHalf || s.phase == Phase::Finished;
    // These hashes ignore the clock, so a red card that shows at half time stays through the
    // finish.
    const std::string redHome = secondHalf && schedule_.Hash(u, 31) % 8 == 0 ? "1" : "0";
    const std::string redAway = secondHalf && schedule_.Hash(u, 32) % 11 == 0 ? "1" : "0";
    std::string home = m.home;
    // About one match in ten (remainder 0 of 10) gets the marker on its first home-name field
    // only; the second field keeps the plain name.
    if (schedule_.Hash(u, 23) % 10 == 0) home += neutral;
    const std::string fields[] = {m.id,
                                  kColours[schedule_.Hash(u, 24) % std::size(kColours)],
                                  m.league,
                                  m.league,
                                  "LEAGUE",
                                  home,
                                  m.home,
                                  "Home",
                                  m.away,
                                  m.away,
                                  "Away",
                                  LocalClock(m.kickOff),
                                  "2015,3,29,00,07,35",
                                  StateCode(s.phase),
                                  started ? std::to_string(s.home) : "",
                                  started ? std::to_string(s.away) : "",
                                  started ? std::to_string(s.halfHome) : "",
                                  started ? std::to_string(s.halfAway) : "",
                                  redHome,
                                  redAway,
                                  std::to_string(schedule_.Hash(u, 25) % 3),
                                  std::to_string(schedule_.Hash(u, 26) % 3),
                                  std::to_string(schedule_.Hash(u, 27) % 20 + 1),
                                  std::to_string(schedule_.Hash(u, 28) % 20 + 1),
                                  "0",
                                  "0",
                                  "",
                                  "",
                                  "True",
                                  QuarterLine(m.lineQuarters),
                                  "",
                                  "/cn/league.aspx?sclassid=" + std::to_string(schedule_.Hash(u, 20) % 500),
                                  "",
                                  "",
                                  "",
                                  "",
                                  LocalMonthDayTime(m.kickOff).substr(0, 5),
                                  std::to_string(schedule_.Hash(u, 29) % 30000),
                                  std::to_string(schedule_.Hash(u, 30) % 30000),
                                  "",
                                  "2015"};
    // Each row is a quoted '^'-joined string that the emitted JavaScript splits back into an
    // array, ending in CRLF.
    body += "A[" + std::to_string(i + 1) + "]=\"";
    for (std::size_t f = 0; f < std::size(fields); ++f) {
      if (f != 0) body += '^';
      body += fields[f];
    }
    body += "\".split('^');\r\n";
  }
  return body;
}

// Output is exactly `size` bytes and depends only on the seed, so equal seeds repeat it; size 0
// yields an empty string.
std::string FeedGenerator::Garbage(std::uint32_t seed, std::size_t size) {
  std::string out;
  out.reserve(size);
  std::uint32_t x = seed * 2654435761u + 1;
  const char* const pieces[] = {"<m>", "</m>", "\"", "^", ",", "\0", "\xA1\xA1", "\xB1"};
  while (out.size() < size) {
    // Three shift-xor steps advance the 32-bit state before each byte or piece.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // About one step in five appends a marker piece; the "\0" piece has length 0, so std::max
    // appends one zero byte for it.
    if (x % 5 == 0) {
      const char* piece = pieces[(x >> 8) % std::size(pieces)];
      out.append(piece, std::max<std::size_t>(1, std::char_traits<char>::length(piece)));
    } else {
      out.push_back(static_cast<char>(x >> 16));
    }
  }
  // A multi-byte piece can overshoot the size; this trims back to it.
  out.resize(size);
  return out;
}

}  // namespace qarnis::demo
