/*
 * Records, per match, an opening snapshot of nine odds values parsed into thousandths, and one
 * more snapshot whenever any value changes. Record opens tracks up to limits_.matches and thins a
 * track that has reached its share before appending. Prune drops tracks unseen for
 * forgetAfterSeconds. snapshots_ stays equal to the sum of the tracks' snapshot counts through
 * every append, thin and erase.
 */
#include "live/LineHistory.h"

#include <algorithm>

namespace qarnis::live {
namespace {

constexpr std::size_t kFirstOddsColumn = 6;
constexpr std::size_t kMinPerMatch = 16;
constexpr std::int32_t kMaxMagnitude = 2'000'000;  // 2000.000: no line or price comes near

std::array<std::int32_t, kLineValueCount> ValuesOf(const LiveMatch& m) {
  return {
      ParseLineValue(m.handicapLine),  ParseLineValue(m.handicapBefore),  ParseLineValue(m.handicapAfter),
      ParseLineValue(m.overUnderLine), ParseLineValue(m.overUnderBefore), ParseLineValue(m.overUnderAfter),
      ParseLineValue(m.europe1),       ParseLineValue(m.europe2),         ParseLineValue(m.europe3)};
}

}  // namespace

// Example: "-0.25" gives 0 whole, then 2 * 100 + 5 * 10 = 250, so -250. Inputs such as "", "+",
// "." and "1.5x" are missing.
std::int32_t ParseLineValue(std::string_view text) {
  std::size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++pos;
  std::int64_t value = 0;
  int digits = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
    value = value * 10 + (text[pos] - '0');
    // Checked per digit so that a long run of digits cannot overflow the 64-bit value.
    if (value > kMaxMagnitude) return kMissingValue;
  }
  value *= 1000;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    std::int64_t unit = 100;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits) {
      value += (text[pos] - '0') * unit;  // past thousandths the digits only fall off
      unit /= 10;
    }
  }
  // Checked again after the fraction: "2000.5" becomes 2000500, over the bound, so it is missing.
  if (digits == 0 || pos != text.size() || value > kMaxMagnitude) return kMissingValue;
  return static_cast<std::int32_t>(negative ? -value : value);
}

// Three values per column: kEurope2 (7) gives 6 + 2 = 8.
std::size_t ColumnOfValue(LineValue value) { return kFirstOddsColumn + value / 3; }

std::size_t LineHistory::MatchCap() const {
  const std::size_t share = limits_.total / std::max<std::size_t>(1, tracks_.size());
  // The total is shared among the tracks, kept within perMatch and at least 16. With defaults,
  // 4000 tracks get 262144 / 4000 = 65 each, while 100 tracks are capped at 128.
  return std::clamp(share, std::min(kMinPerMatch, limits_.perMatch), limits_.perMatch);
}

void LineHistory::Thin(Track& track) {
  // Every second snapshot between the opening and the newest goes: the span stays whole, coarser.
  std::vector<LineSnapshot>& s = track.snapshots;
  if (s.size() < 3) return;
  const std::size_t before = s.size();
  std::size_t kept = 1;
  // For six snapshots s0 to s5, this keeps s0, s2, s4 and s5.
  for (std::size_t i = 2; i + 1 < s.size(); i += 2) s[kept++] = s[i];
  s[kept++] = s.back();
  s.resize(kept);
  snapshots_ -= before - kept;
}

bool LineHistory::Record(const LiveMatch& match, long long now) {
  auto found = tracks_.find(match.matchId);
  if (found == tracks_.end()) {
    // A new match past the limit is not kept, and no match is kept when perMatch is 0.
    if (tracks_.size() >= limits_.matches || limits_.perMatch == 0) return false;
    Track track;
    track.firstSeen = now;
    track.lastSeen = now;
    const LiveRow cells = LiveColumns(match);
    for (std::size_t c = 0; c < 3; ++c) track.openingCells[c] = cells[kFirstOddsColumn + c];
    track.snapshots.push_back({0, ValuesOf(match)});
    ++snapshots_;
    tracks_.emplace(match.matchId, std::move(track));
    return true;
  }
  Track& track = found->second;
  // An earlier now never moves lastSeen back.
  track.lastSeen = std::max(track.lastSeen, now);
  const auto values = ValuesOf(match);
  // Unchanged odds only refresh lastSeen.
  if (values == track.snapshots.back().values) return false;
  // Thinning before the append keeps the track near its cap instead of growing past it.
  if (track.snapshots.size() >= MatchCap()) Thin(track);
  const long long elapsed = std::max(0LL, now - track.firstSeen);
  const auto second = static_cast<std::int32_t>(std::min<long long>(elapsed, INT32_MAX));
  // Elapsed is clamped to fit int32, and seconds never decrease even if the clock goes back.
  track.snapshots.push_back({std::max(second, track.snapshots.back().second), values});
  ++snapshots_;
  return true;
}

std::size_t LineHistory::Prune(long long now) {
  std::size_t dropped = 0;
  for (auto it = tracks_.begin(); it != tracks_.end();) {
    // A track seen exactly forgetAfterSeconds ago is already dropped.
    if (now - it->second.lastSeen >= limits_.forgetAfterSeconds) {
      snapshots_ -= it->second.snapshots.size();
      it = tracks_.erase(it);
      ++dropped;
    } else {
      ++it;
    }
  }
  return dropped;
}

const LineHistory::Track* LineHistory::Find(const std::string& matchId) const {
  auto found = tracks_.find(matchId);
  return found == tracks_.end() ? nullptr : &found->second;
}

LineMove LineHistory::CellMove(const std::string& matchId, std::size_t column) const {
  if (column < kFirstOddsColumn || column >= kFirstOddsColumn + 3) return LineMove::kNone;
  const Track* track = Find(matchId);
  if (track == nullptr || track->snapshots.size() < 2) return LineMove::kNone;
  const auto& opening = track->snapshots.front().values;
  const auto& now = track->snapshots.back().values;
  // Column 7 covers values 3 to 5.
  const std::size_t first = (column - kFirstOddsColumn) * 3;
  for (std::size_t v = first; v < first + 3; ++v) {
    if (opening[v] == kMissingValue || now[v] == kMissingValue || opening[v] == now[v]) continue;
    // The first present value that moved decides: an unchanged line with a price going from 850 to
    // 900 gives kUp.
    return now[v] > opening[v] ? LineMove::kUp : LineMove::kDown;
  }
  return LineMove::kNone;
}

const std::string* LineHistory::OpeningCell(const std::string& matchId, std::size_t column) const {
  if (column < kFirstOddsColumn || column >= kFirstOddsColumn + 3) return nullptr;
  const Track* track = Find(matchId);
  return track == nullptr ? nullptr : &track->openingCells[column - kFirstOddsColumn];
}

std::size_t LineHistory::MemoryBytes() const {
  // This is an estimate: one pointer per bucket, plus, per entry, its node pair, two pointers and
  // the id's capacity.
  std::size_t bytes = tracks_.bucket_count() * sizeof(void*);
  for (const auto& [id, track] : tracks_) {
    bytes += sizeof(std::pair<const std::string, Track>) + 2 * sizeof(void*) + id.capacity();
    bytes += track.snapshots.capacity() * sizeof(LineSnapshot);
    for (const std::string& cell : track.openingCells) bytes += cell.capacity();
  }
  return bytes;
}

}  // namespace qarnis::live
