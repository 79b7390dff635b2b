#pragma once
// How each match's odds moved while it was in the feed: the values first seen (the opening line and prices)
// and a snapshot each time one of them changed. Bounded per match and in total, and a match the feed has
// not shown for a day is forgotten, so a client that runs for weeks keeps only what the list can show.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "live/LiveMatch.h"

namespace qarnis::live {

// The nine values of the three odds columns.
enum LineValue : std::size_t {
  kAsianLine,
  kAsianBefore,
  kAsianAfter,
  kOverUnderLine,
  kOverUnderBefore,
  kOverUnderAfter,
  kEurope1,
  kEurope2,
  kEurope3,
  kLineValueCount,
};

// Values are kept in thousandths; a value the feed gave as no number is missing.
inline constexpr std::int32_t kMissingValue = std::numeric_limits<std::int32_t>::min();
std::int32_t ParseLineValue(std::string_view text);

struct LineSnapshot {
  std::int32_t second = 0;  // seconds after the match was first seen
  std::array<std::int32_t, kLineValueCount> values{};
};

enum class LineMove { kNone, kUp, kDown };

class LineHistory {
 public:
  struct Limits {
    std::size_t perMatch = 128;      // snapshots of one match; halved over its span when reached
    std::size_t total = 256 * 1024;  // shared out: each match may keep total / matches, at least 16
    std::size_t matches = 4000;      // matches followed at once; a new one past this is not kept
    long long forgetAfterSeconds = 24 * 60 * 60;
  };

  struct Track {
    long long firstSeen = 0;  // Unix seconds
    long long lastSeen = 0;
    std::array<std::string, 3> openingCells;  // GBK texts of the three odds columns when first seen
    std::vector<LineSnapshot> snapshots;      // the first is the opening; one more per change
  };

  LineHistory() : LineHistory(Limits{}) {}
  explicit LineHistory(Limits limits) : limits_(limits) {}

  // Notes the match's odds at `now` (Unix seconds): a snapshot only when a value differs from the last.
  // True when the match's odds changed (or were first seen).
  bool Record(const LiveMatch& match, long long now);
  // Forgets the matches not seen since `now` minus a day; returns how many went.
  std::size_t Prune(long long now);

  const Track* Find(const std::string& matchId) const;
  // How the odds column (6, 7 or 8) stands against its opening: by the line first, then by the prices in
  // the column's order. kNone when nothing moved or the column is none of the three.
  LineMove CellMove(const std::string& matchId, std::size_t column) const;
  const std::string* OpeningCell(const std::string& matchId, std::size_t column) const;

  std::size_t Matches() const { return tracks_.size(); }
  std::size_t Snapshots() const { return snapshots_; }
  // The bytes the snapshots and opening texts hold (the vectors' capacity, not only their size).
  std::size_t MemoryBytes() const;
  const Limits& limits() const { return limits_; }

 private:
  std::size_t MatchCap() const;
  void Thin(Track& track);

  Limits limits_;
  std::unordered_map<std::string, Track> tracks_;
  std::size_t snapshots_ = 0;
};

// The column of a LineValue: 6, 7 or 8.
std::size_t ColumnOfValue(LineValue value);

}  // namespace qarnis::live
