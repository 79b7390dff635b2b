/*
 * Settles every tip line of the history file at one unit staked and gathers the figures into a
 * TrackRecord. ComputeTrackRecord cuts the content into lines. SettleTip prices each line,
 * MatchDate dates it, and every tally takes it through Tally::Add. A second pass, oldest tip
 * first, builds the runs and the profit curve that CurveOfLastDays cuts. Money stays in integer
 * scale units until FixedTwoWide rounds it once into text.
 */
#include "tips/TrackRecord.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "text/GbkText.h"

namespace qarnis::tips {
namespace {

// A 128-bit integer, so the multiplications by 100 and by a scale in the text conversions stay in
// range.
__extension__ typedef __int128 Wide;

constexpr int kMaxPriceDigits = 4;  // integer digits: no net price comes near 10000
constexpr int kMaxPriceDecimals = 6;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads up to `maxDigits` digits at `pos`; -1 when there is none.
int ReadNumber(std::string_view text, std::size_t& pos, int maxDigits, int* digits = nullptr) {
  int value = 0;
  int count = 0;
  while (pos < text.size() && IsDigit(text[pos]) && count < maxDigits) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++count;
  }
  if (digits != nullptr) *digits = count;
  // A digit still waiting after maxDigits also fails, so a number that is too long is rejected
  // rather than cut: "12345" with 4 allowed gives -1. pos and *digits are left after the digits
  // read, even on failure.
  if (count == 0 || (pos < text.size() && IsDigit(text[pos]))) return -1;
  return value;
}

bool IsDateSeparator(char c) { return c == '-' || c == '/'; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a proleptic Gregorian date.
long long DaysFromCivil(int year, int month, int day) {
  // Counting the year from March puts the leap day at its end, so the day-of-year formula needs no
  // leap test. 146097 is the days in 400 years; the last subtraction moves day 0 to the epoch.
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = static_cast<unsigned>((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1);
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<long long>(era) * 146097 + static_cast<long long>(doe) - 719468;
}

std::string FixedTwoWide(Wide num, Wide den, bool sign) {
  if (den <= 0) return sign ? "+0.00" : "0.00";
  const bool negative = num < 0;
  const Wide magnitude = negative ? -num : num;
  // Hundredths, rounded half away from zero.
  const Wide hundredths = (magnitude * 200 + den) / (2 * den);
  const bool shownNegative = negative && hundredths != 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%llu.%02u", shownNegative ? "-" : (sign ? "+" : ""),
                static_cast<unsigned long long>(hundredths / 100), static_cast<unsigned>(hundredths % 100));
  return buffer;
}

// The Asian line's words: the middle of field 5's three texts; "" when the line is "||" or damaged.
std::string_view LineWords(std::string_view asianLine) {
  thread_local std::vector<std::string_view> parts;
  text::SplitViewsInto(asianLine, "|", parts);
  return parts.size() == 3 ? parts[1] : std::string_view();
}

// Groups keyed by text, in order of first appearance, then sorted by size.
class Grouper {
 public:
  void Add(std::string_view key, const TipSettlement& settlement) {
    // The index keys are views into the caller's text, which must outlive the Grouper; the stored
    // key is a copy.
    auto [it, inserted] = index_.try_emplace(key, groups_.size());
    if (inserted) groups_.push_back({std::string(key), {}});
    groups_[it->second].tally.Add(settlement);
  }
  // Callable only on an rvalue, since it moves the groups out. Groups of equal size fall back to
  // the byte order of their keys.
  std::vector<TrackGroup> BySize() && {
    std::stable_sort(groups_.begin(), groups_.end(), [](const TrackGroup& a, const TrackGroup& b) {
      if (a.tally.records != b.tally.records) return a.tally.records > b.tally.records;
      return a.key < b.key;
    });
    return std::move(groups_);
  }

 private:
  std::unordered_map<std::string_view, std::size_t> index_;
  std::vector<TrackGroup> groups_;
};

// Half results count as wins or losses. A push or an unknown result leaves both current runs as
// they are, so it breaks no run.
void UpdateRuns(Runs& runs, ResultWord result) {
  if (result == ResultWord::kWin || result == ResultWord::kHalfWin) {
    ++runs.currentWin;
    runs.currentLoss = 0;
    runs.longestWin = std::max(runs.longestWin, runs.currentWin);
  } else if (result == ResultWord::kLoss || result == ResultWord::kHalfLoss) {
    ++runs.currentLoss;
    runs.currentWin = 0;
    runs.longestLoss = std::max(runs.longestLoss, runs.currentLoss);
  }
}

}  // namespace

std::optional<long long> ParsePrice(std::string_view text) {
  std::size_t pos = 0;
  int digits = 0;
  const int whole = ReadNumber(text, pos, kMaxPriceDigits, &digits);
  if (whole < 0) return std::nullopt;
  // Scaled to millionths: "0.93" adds 9 × 100000 and 3 × 10000 to 0, giving 930000; "1.875" gives
  // 1875000.
  long long value = static_cast<long long>(whole) * kPriceScale;
  if (pos < text.size()) {
    if (text[pos] != '.') return std::nullopt;
    ++pos;
    long long unit = kPriceScale / 10;
    int decimals = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
      if (++decimals > kMaxPriceDecimals) return std::nullopt;
      value += (text[pos] - '0') * unit;
      unit /= 10;
      ++pos;
    }
    if (decimals == 0 || pos != text.size()) return std::nullopt;
  }
  if (value <= 0) return std::nullopt;
  return value;
}

TipSettlement SettleTip(std::string_view asianLine, std::string_view pickCode, std::string_view resultWord) {
  TipSettlement s;
  s.result = ClassifyResult(resultWord);
  if (s.result == ResultWord::kNone) return s;  // issue stays kUnknownResult
  std::size_t piece;
  // Pick 11 takes the first of the Asian line's three "|" pieces and pick 13 takes the third. Pick
  // 12 has no price piece.
  if (pickCode == "11") {
    piece = 0;
  } else if (pickCode == "13") {
    piece = 2;
  } else {
    s.issue = pickCode == "12" ? PriceIssue::kNoPickedPrice : PriceIssue::kUnknownPick;
    return s;
  }
  thread_local std::vector<std::string_view> parts;
  text::SplitViewsInto(asianLine, "|", parts);
  // priceText is a view into asianLine, so the settlement's text is valid only while that line
  // lives. The reused thread_local vector holds only views.
  if (piece < parts.size()) s.priceText = parts[piece];
  if (s.priceText.empty()) {
    s.issue = PriceIssue::kMissingPrice;
    return s;
  }
  const std::optional<long long> price = ParsePrice(s.priceText);
  if (!price) {
    s.issue = PriceIssue::kMalformedPrice;
    return s;
  }
  s.issue = PriceIssue::kNone;
  s.price = *price;
  // Profit is kept in kProfitScale units, twice the price's scale. A win at 930000 gives 1860000,
  // which is 0.93 units. A half win gives 930000, which is 0.465 units.
  switch (s.result) {
    case ResultWord::kWin:
      s.profit = 2 * s.price;
      break;
    case ResultWord::kHalfWin:
      s.profit = s.price;
      break;
    case ResultWord::kHalfLoss:
      s.profit = -kProfitScale / 2;
      break;
    case ResultWord::kLoss:
      s.profit = -kProfitScale;
      break;
    case ResultWord::kPush:
    case ResultWord::kNone:
      s.profit = 0;
      break;
  }
  return s;
}

std::optional<RecordTime> ParseRecordTime(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  RecordTime t;
  int digits = 0;
  // The first number decides the form. Four digits read as year-month-day, one or two as month-day
  // with year 0, and three digits fail; a "-" or "/" must follow it.
  const int first = ReadNumber(text, pos, 4, &digits);
  if (first < 0 || pos >= text.size() || !IsDateSeparator(text[pos])) return std::nullopt;
  ++pos;
  const int second = ReadNumber(text, pos, 2);
  if (second < 0) return std::nullopt;
  if (digits == 4) {
    if (pos >= text.size() || !IsDateSeparator(text[pos])) return std::nullopt;
    ++pos;
    t.year = first;
    t.month = second;
    t.day = ReadNumber(text, pos, 2);
  } else if (digits <= 2) {
    t.month = first;
    t.day = second;
  } else {
    return std::nullopt;
  }
  // With no year the check uses 2000, a leap year, so a 29th of February passes here and MatchDate
  // checks it again once the year is known.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year == 0 ? 2000 : t.year, t.month))
    return std::nullopt;
  // The clock, when there is one: blanks, then HH:MM (seconds and anything after are not needed).
  std::size_t clock = pos;
  while (clock < text.size() && text[clock] == ' ') ++clock;
  // The clock needs at least one blank after the date. A clock that fails to parse leaves
  // minuteOfDay at 0, and the date still stands.
  if (clock > pos && clock < text.size()) {
    const int hour = ReadNumber(text, clock, 2);
    if (hour >= 0 && hour < 24 && clock < text.size() && text[clock] == ':') {
      ++clock;
      const int minute = ReadNumber(text, clock, 2);
      if (minute >= 0 && minute < 60) t.minuteOfDay = hour * 60 + minute;
    }
  }
  return t;
}

std::optional<RecordTime> MatchDate(std::string_view matchTime, std::string_view pushTime) {
  std::optional<RecordTime> match = ParseRecordTime(matchTime);
  if (!match) return std::nullopt;
  if (match->year != 0) return match;
  const std::optional<RecordTime> push = ParseRecordTime(pushTime);
  if (!push || push->year == 0) return std::nullopt;
  match->year = push->year;
  // Tips are pushed before their matches, hours or days ahead, never half a year.
  if (match->month - push->month <= -6) ++match->year;
  if (match->month - push->month >= 6) --match->year;
  if (match->day > DaysInMonth(match->year, match->month)) return std::nullopt;  // 02-29 in no leap year
  return match;
}

void Tally::Add(const TipSettlement& settlement) {
  // Every settlement counts in records and in the result counts; only priced ones reach the profit
  // and price sums.
  ++records;
  counts.Add(settlement.result);
  if (settlement.result == ResultWord::kNone) ++other;
  if (!settlement.Priced()) return;
  ++priced;
  profit += settlement.profit;
  priceTotal += settlement.price;
}

std::string Tally::ProfitText() const { return FixedTwoWide(profit, kProfitScale, true); }

std::string Tally::RoiText() const {
  // Percent of the stake. Example: 4 priced tips with 1 unit of profit (2000000) give 200000000 /
  // 8000000 = 25, so "25.00". With nothing priced den is 0, giving "0.00".
  return FixedTwoWide(static_cast<Wide>(profit) * 100, static_cast<Wide>(kProfitScale) * priced, false);
}

std::string Tally::AveragePriceText() const {
  return FixedTwoWide(priceTotal, static_cast<Wide>(kPriceScale) * priced, false);
}

std::string FixedTwo(long long num, long long den, bool sign) { return FixedTwoWide(num, den, sign); }

std::string MonthText(int month) {
  if (month <= 0) return {};
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d", month / 100 % 10000, month % 100);
  return buffer;
}

std::string_view PriceIssueText(PriceIssue issue) {
  switch (issue) {
    case PriceIssue::kNone:
      return "";
    case PriceIssue::kUnknownResult:
      return "结果不明";
    case PriceIssue::kNoPickedPrice:
      return "推荐盘口本身（代码12），无价格";
    case PriceIssue::kUnknownPick:
      return "推荐代码不明";
    case PriceIssue::kMissingPrice:
      return "价格缺失";
    case PriceIssue::kMalformedPrice:
      return "价格不是数字";
  }
  return "";
}

TrackRecord ComputeTrackRecord(std::string content) {
  TrackRecord record;
  // The bytes live behind a shared_ptr, so the views in tips stay valid when the TrackRecord is
  // moved or copied. A moved std::string could relocate short contents.
  record.content = std::make_shared<const std::string>(std::move(content));
  const std::string_view all(*record.content);

  Grouper competitions;
  Grouper lines;
  std::map<int, Tally, std::greater<>> months;  // newest first; 0 (unknown) sorts last

  // Lines end at LF (a CR before it belongs to the line end); no GBK character holds the byte 0x0A.
  record.tips.reserve(all.size() / 128);  // a real record line takes a few hundred bytes
  std::vector<std::string_view> pieces;
  std::size_t begin = 0;
  while (begin < all.size()) {
    std::size_t end = all.find('\n', begin);
    const std::size_t next = end == std::string_view::npos ? all.size() : end + 1;
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    begin = next;

    // Fields 0 to 13 are all that is read; the reasons after them may be long.
    text::SplitViewsInto(line, kFieldComma, pieces, 14);
    // Lines of fewer than 14 fields are only counted and take no part in any figure.
    if (pieces.size() < 14) {
      ++record.skippedLines;
      continue;
    }
    SettledTip& tip = record.tips.emplace_back();
    tip.line = line;
    tip.settlement = SettleTip(pieces[kAsianLine], pieces[kAsianPick], pieces[kResult]);
    if (const auto date = MatchDate(pieces[kMatchTime], pieces[kPushTime])) {
      tip.month = date->year * 100 + date->month;
      tip.minute = DaysFromCivil(date->year, date->month, date->day) * 1440 + date->minuteOfDay;
    }
    record.all.Add(tip.settlement);
    if (!tip.settlement.Priced()) ++record.unpriced[static_cast<std::size_t>(tip.settlement.issue)];
    competitions.Add(pieces[kCompetition], tip.settlement);
    lines.Add(LineWords(pieces[kAsianLine]), tip.settlement);
    months[tip.month].Add(tip.settlement);
  }
  record.byCompetition = std::move(competitions).BySize();
  record.byLine = std::move(lines).BySize();
  for (const auto& [month, tally] : months) record.byMonth.push_back({MonthText(month), tally});

  // Runs and the curve follow the order of settlement: the file's oldest line first. Priced tips before
  // the first known time join the first point that has one.
  CurvePoint at;
  // tips is newest first, so walking it backwards settles the oldest tip first.
  for (auto it = record.tips.rbegin(); it != record.tips.rend(); ++it) {
    UpdateRuns(record.runs, it->settlement.result);
    if (!it->settlement.Priced()) continue;
    at.cumulative += it->settlement.profit;
    ++at.tips;
    // max keeps the curve's minutes non-decreasing. An undated priced tip before the first dated
    // one only accumulates, so an undated A then B at time T give one point at T with 2 tips.
    // Later undated tips reuse the minute that `at` kept.
    if (it->minute) {
      at.minute = record.curve.empty() ? *it->minute : std::max(*it->minute, record.curve.back().minute);
    } else if (record.curve.empty()) {
      continue;
    }
    record.curve.push_back(at);
  }
  return record;
}

std::array<std::string_view, 14> SettledTip::Fields() const {
  thread_local std::vector<std::string_view> pieces;
  text::SplitViewsInto(line, kFieldComma, pieces, 14);
  std::array<std::string_view, 14> fields;
  std::copy_n(pieces.begin(), std::min<std::size_t>(pieces.size(), 14), fields.begin());
  return fields;
}

CurveRange CurveOfLastDays(const TrackRecord& record, int days) {
  CurveRange range;
  const std::vector<CurvePoint>& curve = record.curve;
  if (curve.empty()) return range;
  std::size_t first = 0;
  if (days > 0) {
    // The last point always lies at or after `from`, so `first` stays below the curve's size.
    const long long from = curve.back().minute - static_cast<long long>(days) * 1440;
    while (first < curve.size() && curve[first].minute < from) ++first;
  }
  // Figures are relative to the point before the range. Example: cumulatives 2, 5, 4 with the
  // range starting at the second point give base 2, points 0, 3, 2 and profit 2.
  const CurvePoint base = first == 0 ? CurvePoint{} : curve[first - 1];
  range.points.reserve(curve.size() - first + 1);
  range.points.push_back({curve[first].minute, 0, 0});
  for (std::size_t i = first; i < curve.size(); ++i)
    range.points.push_back(
        {curve[i].minute, curve[i].cumulative - base.cumulative, curve[i].tips - base.tips});
  range.tips = curve.back().tips - base.tips;
  range.profit = curve.back().cumulative - base.cumulative;
  return range;
}

}  // namespace qarnis::tips
