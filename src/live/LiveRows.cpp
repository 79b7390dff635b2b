#include "live/LiveRows.h"

#include <algorithm>
#include <numeric>

namespace qarnis::live {
namespace {

// The leading number of a cell (row numbers are plain decimals); a cell without digits counts as 0.
unsigned long long LeadingNumber(const std::string& cell) {
  unsigned long long value = 0;
  constexpr unsigned long long kCap = 1'000'000'000'000'000'000ULL;
  for (char c : cell) {
    if (c < '0' || c > '9') break;
    value = value >= kCap ? kCap : value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// One or two decimal digits and nothing else.
std::optional<int> TwoDigits(std::string_view text) {
  return text.size() <= 2 ? ParseCount(text) : std::nullopt;
}

// "4-28" or "04-28" as month and day; nothing for anything else.
std::optional<std::pair<int, int>> MonthDay(std::string_view date) {
  const std::size_t dash = date.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto month = TwoDigits(date.substr(0, dash));
  const auto day = TwoDigits(date.substr(dash + 1));
  if (!month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  return std::pair{*month, *day};
}

// "9:05" or "23:00" as minutes of the day; -1 for anything else.
int ClockMinutes(std::string_view time) {
  const std::size_t colon = time.find(':');
  if (colon == std::string_view::npos) return -1;
  const auto hours = TwoDigits(time.substr(0, colon));
  const auto minutes = TwoDigits(time.substr(colon + 1));
  if (!hours || !minutes || *hours > 23 || *minutes > 59) return -1;
  return *hours * 60 + *minutes;
}

// The order of the time column: date, then clock time, then the time text's bytes; a row without a readable
// date comes before the dated ones. The feed gives no year: when the list holds both November or December
// and January or February, the early months belong to the next year.
struct KickOffKey {
  int day = -1;  // month * 32 + day, the next year's months counted on from 13
  int minutes = -1;
  const std::string* time = nullptr;

  bool operator<(const KickOffKey& other) const {
    if (day != other.day) return day < other.day;
    if (minutes != other.minutes) return minutes < other.minutes;
    return *time < *other.time;
  }
};

std::vector<KickOffKey> KickOffKeys(const std::vector<LiveRow>& rows, const std::vector<std::string>& dates) {
  std::vector<std::optional<std::pair<int, int>>> monthDays(rows.size());
  bool late = false;
  bool early = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    monthDays[i] = MonthDay(dates[i]);
    if (!monthDays[i]) continue;
    late = late || monthDays[i]->first >= 11;
    early = early || monthDays[i]->first <= 2;
  }
  std::vector<KickOffKey> keys(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string& time = rows[i][kLiveTimeColumn];
    keys[i].minutes = ClockMinutes(time);
    keys[i].time = &time;
    if (!monthDays[i]) continue;
    int month = monthDays[i]->first;
    if (late && early && month <= 2) month += 12;
    keys[i].day = month * 32 + monthDays[i]->second;
  }
  return keys;
}

// UTF-8 bytes are replaced as bytes: the GBK-aware helpers would pair UTF-8 bytes wrongly.
std::string ReplaceBytes(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

}  // namespace

std::optional<int> ParseCount(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<Score> ParseScore(std::string_view cell) {
  const std::size_t colon = cell.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto first = ParseCount(cell.substr(0, colon));
  const auto second = ParseCount(cell.substr(colon + 1));
  if (!first || !second) return std::nullopt;
  return Score{*first, *second};
}

LiveRows::Applied LiveRows::Apply(const LiveMatch& match) {
  LiveRow cells = LiveColumns(match);
  auto found = byId_.find(match.matchId);
  std::size_t index;
  bool inserted = false;
  if (found == byId_.end()) {
    index = rows_.size();
    rows_.emplace_back();
    details_.emplace_back();
    kickOffDates_.emplace_back();
    rows_.back()[kLiveNumberColumn] = std::to_string(rows_.size());
    byId_.emplace(match.matchId, index);
    inserted = true;
  } else {
    index = found->second;
  }
  LiveRow& row = rows_[index];
  Applied applied{index, inserted};
  if (!inserted && row[kLiveScoreColumn] != cells[kLiveScoreColumn]) {
    // A score that only now becomes readable (kick-off) is no change; a corrected one is, without a goal.
    const auto before = ParseScore(row[kLiveScoreColumn]);
    const auto after = ParseScore(cells[kLiveScoreColumn]);
    if (before && after) {
      applied.scoreChanged = true;
      applied.goal = after->first > before->first || after->second > before->second;
    }
  }
  for (std::size_t c = 1; c < kLiveColumnCount; ++c) row[c] = std::move(cells[c]);
  details_[index] = match.details;
  kickOffDates_[index] = match.kickOffDate;
  return applied;
}

std::size_t LiveRows::Find(const std::string& matchId) const {
  auto found = byId_.find(matchId);
  return found == byId_.end() ? npos : found->second;
}

std::vector<std::size_t> LiveRows::Sort(std::size_t column, bool descending) {
  std::vector<std::size_t> order(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  if (column >= kLiveColumnCount) return order;
  if (column == kLiveTimeColumn) {
    // Stable both ways: matches of one kick-off keep the order they had (a sort by league and then by time
    // lists them by league), whichever way the time goes.
    const std::vector<KickOffKey> keys = KickOffKeys(rows_, kickOffDates_);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return descending ? keys[b] < keys[a] : keys[a] < keys[b];
    });
  } else {
    if (column == kLiveNumberColumn) {
      std::vector<unsigned long long> keys(rows_.size());
      for (std::size_t i = 0; i < rows_.size(); ++i) keys[i] = LeadingNumber(rows_[i][column]);
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    } else {
      // std::string compares as unsigned bytes, which is GBK code order.
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return rows_[a][column] < rows_[b][column]; });
    }
    if (descending) std::reverse(order.begin(), order.end());
  }

  std::vector<LiveRow> sorted;
  std::vector<MatchDetails> sortedDetails;
  std::vector<std::string> sortedDates;
  sorted.reserve(rows_.size());
  sortedDetails.reserve(rows_.size());
  sortedDates.reserve(rows_.size());
  for (std::size_t old : order) {
    sorted.push_back(std::move(rows_[old]));
    sortedDetails.push_back(std::move(details_[old]));
    sortedDates.push_back(std::move(kickOffDates_[old]));
  }
  rows_ = std::move(sorted);
  details_ = std::move(sortedDetails);
  kickOffDates_ = std::move(sortedDates);
  for (std::size_t i = 0; i < rows_.size(); ++i) byId_[rows_[i][kLiveIdColumn]] = i;
  return order;
}

TitleFlip FlipTitleArrow(const std::string& utf8Title) {
  static const std::string up = "↑";
  static const std::string down = "↓";
  if (utf8Title.find(up) != std::string::npos) return {ReplaceBytes(utf8Title, up, down), true};
  if (utf8Title.find(down) != std::string::npos) return {ReplaceBytes(utf8Title, down, up), false};
  return {utf8Title + down, false};
}

}  // namespace qarnis::live
