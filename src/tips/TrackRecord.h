#pragma once
// The track record of the tips in the history file: counts and hit rate, units profit at one unit a tip,
// runs, and the same figures by month, competition and handicap line. One computation, read by the window,
// the command line and the tests alike.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tips/HitRate.h"
#include "tips/TipRecords.h"

namespace qarnis::tips {

// Amounts are kept exact: prices in millionths of a unit, profits in half-millionths (a half win pays p/2),
// so every figure rounds once, at the end, as a hand calculation would.
inline constexpr long long kPriceScale = 1'000'000;
inline constexpr long long kProfitScale = 2 * kPriceScale;

// Why a tip takes no part in the profit, in the order the settlement looks for it.
enum class PriceIssue {
  kNone,
  kUnknownResult,   // field 13 is none of the five words
  kNoPickedPrice,   // PickCode 12: the line itself was picked, it has no price
  kUnknownPick,     // a PickCode other than 11, 12 or 13
  kMissingPrice,    // the picked text of field 5 is absent or empty
  kMalformedPrice,  // ... or is not a positive decimal number
};
inline constexpr std::size_t kPriceIssueCount = 6;

// How one tip settles at one unit staked on the picked price p (the net price as shown):
// 赢 +p, 赢半 +p/2, 走 0, 输半 -0.5, 输 -1. A tip without a usable price is never given one.
struct TipSettlement {
  ResultWord result = ResultWord::kNone;
  PriceIssue issue = PriceIssue::kUnknownResult;
  std::string_view priceText;  // the picked text of field 5, as it stands
  long long price = 0;         // kPriceScale units, when priced
  long long profit = 0;        // kProfitScale units, when priced

  bool Priced() const { return issue == PriceIssue::kNone; }
};
TipSettlement SettleTip(std::string_view asianLine, std::string_view pickCode, std::string_view resultWord);

// A plain positive decimal ("0.93", "1", "1.875"): up to 6 digits on either side of the point. Nothing
// for anything else, so a damaged price is reported rather than read as some other number.
std::optional<long long> ParsePrice(std::string_view text);

// A match or push time as the records write it: "YYYY-MM-DD HH:MM" or "MM-DD HH:MM" ("/" also separates
// the date, the clock is optional).
struct RecordTime {
  int year = 0;  // 0: the text gives none
  int month = 0;
  int day = 0;
  int minuteOfDay = 0;
};
std::optional<RecordTime> ParseRecordTime(std::string_view text);

// The match's calendar date: the match time's own year, else the push time's, moved on a year when the
// match falls early in the year after a late push (a tip pushed in December for a match in January).
std::optional<RecordTime> MatchDate(std::string_view matchTime, std::string_view pushTime);

// The figures of one group of tips.
struct Tally {
  long long records = 0;
  ResultCounts counts;
  long long other = 0;       // records whose result is none of the five words
  long long priced = 0;      // tips in the profit: units staked
  long long profit = 0;      // kProfitScale units
  long long priceTotal = 0;  // kPriceScale units

  void Add(const TipSettlement& settlement);
  std::string HitRate() const { return HitRateText(counts); }
  std::string ProfitText() const;        // "+1.23", "-0.50", "+0.00"
  std::string RoiText() const;           // percent, "12.34", "-5.00"; "0.00" with nothing staked
  std::string AveragePriceText() const;  // "0.93"; "0.00" with nothing priced
};

struct TrackGroup {
  std::string key;  // GBK: competition or line words; "YYYY-MM" for months ("" when unknown)
  Tally tally;
};

struct SettledTip {
  std::string_view line;  // the record's line without its end, a view into TrackRecord::content
  TipSettlement settlement;
  int month = 0;                    // year * 100 + month; 0 when the date is unknown
  std::optional<long long> minute;  // the match time in minutes since 1970-01-01, local wall clock

  // Comma pieces 0 to 13 of the line. Cut again when asked: kept for every tip, they would take several
  // times the memory of the rest, and only an export or the unpriced page reads them.
  std::array<std::string_view, 14> Fields() const;
};

struct Runs {
  long long longestWin = 0;
  long long longestLoss = 0;
  long long currentWin = 0;  // the run the newest decided tips make (one of the two is 0)
  long long currentLoss = 0;
};

struct CurvePoint {
  long long minute = 0;      // monotonic: a tip dated before the previous one is drawn at that one's time
  long long cumulative = 0;  // kProfitScale units
  long long tips = 0;        // priced tips up to this point
};

struct TrackRecord {
  std::shared_ptr<const std::string> content;  // the history file's bytes the views point into
  std::vector<SettledTip> tips;                // file order: newest first
  long long skippedLines = 0;                  // lines of fewer than 14 comma fields
  Tally all;
  std::array<long long, kPriceIssueCount> unpriced{};  // by PriceIssue (kNone stays 0)
  Runs runs;
  std::vector<TrackGroup> byMonth;        // newest month first, an unknown month last
  std::vector<TrackGroup> byCompetition;  // most tips first, then by name
  std::vector<TrackGroup> byLine;         // most tips first, then by line words
  std::vector<CurvePoint> curve;          // cumulative profit in the order the tips were settled
};

// Reads the history file's content (GBK lines ended by CR LF or LF, newest first).
TrackRecord ComputeTrackRecord(std::string content);

// The curve of the last `days` days up to its newest point (every point when `days` is 0), restarted
// from 0: the profit of the range itself, with the number of priced tips in it.
struct CurveRange {
  std::vector<CurvePoint> points;
  long long tips = 0;
  long long profit = 0;  // kProfitScale units
};
CurveRange CurveOfLastDays(const TrackRecord& record, int days);

// "YYYY-MM" of a month number, "" for 0.
std::string MonthText(int month);
// Fixed two decimals of num/den, rounded half away from zero; `sign` puts "+" before a non-negative value.
std::string FixedTwo(long long num, long long den, bool sign);
// The words of a PriceIssue, UTF-8.
std::string_view PriceIssueText(PriceIssue issue);

}  // namespace qarnis::tips
