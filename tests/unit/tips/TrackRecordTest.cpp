/*
 * Tests the track record computed from the tip history. ComputeTrackRecord parses each history
 * line and settles it with SettleTip, then gathers totals, month, competition and line groups, win
 * and loss runs, and a profit curve. TrackRecordReport, TrackRecordCsv and TrackTablesCsv print
 * the result. Lines are written in UTF-8 and converted to GBK by G before use. Amounts are
 * integers in kProfitScale units, printed by FixedTwo, so every expected text is exact. The
 * hand-worked history gives one fixed set of figures that several tests check from different
 * sides.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/GbkText.h"
#include "tips/TrackRecord.h"
#include "tips/TrackRecordText.h"

namespace qarnis::tips {
namespace {

// Converts a UTF-8 literal to GBK, so the test source can show readable text.
std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

// Defaults for one tip. Each case sets only the fields it names with designated initialisers, so
// it shows just what differs.
struct Tip {
  std::string competition = "英超";
  std::string matchTime = "03-02 20:00";
  std::string home = "阿森纳";
  std::string away = "切尔西";
  std::string asianLine = "0.90|半球|0.95";
  std::string pushTime = "2026-03-01 10:00";
  std::string pick = "11";
  std::string result = "赢";
};

// A history line as the server sends it: 14 fields, the marker and reasons holding commas of both kinds.
std::string Line(const Tip& t) {
  // Fields are joined with full-width commas, and the fields not in Tip are fixed. The reasons
  // after kRecordMarker mix full-width and ASCII commas, so splitting must stop at the marker.
  return G(t.competition + "，" + t.matchTime + "，" + t.home + "，2:1，" + t.away + "，" + t.asianLine +
           "，2.10|3.20|3.50，亚，欧，" + t.pushTime + "，" + t.pick + "，21，完场，" + t.result + "，") +
         std::string(kRecordMarker) + G("状态好，伤兵少, 看好");
}

// Joins lines, each followed by end, so the same lines can be tried with CR LF and with LF alone.
std::string File(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

// Ten lines, newest first, worked out by hand (the settled order is bottom up):
//   1 2026-03 W  11 0.90  +0.90      6 2026-01 W  12        (no price)
//   2 2026-03 HL 13 0.84  -0.50      7 2025-12 L  11 0.85   -1.00
//   3 2026-02 P  11 0.88   0.00      8 2025-12 HL 13 0.93   -0.50
//   - damaged line                   9 2025-12 L  11 "abc"  (no price)
//   5 2026-02 HW 13 0.91  +0.455     - empty line
//                                   10 2025-12 取消          (other)
std::vector<std::string> HandWorkedLines() {
  // The damaged line has too few fields and the empty line has none. Both are skipped, which gives
  // skipped_lines 2.
  return {
      Line({}),
      Line({.matchTime = "03-01 20:00",
            .asianLine = "1.02|半球/一球|0.84",
            .pushTime = "2026-02-28 09:00",
            .pick = "13",
            .result = "输半"}),
      Line({.competition = "西甲",
            .matchTime = "02-27 21:00",
            .asianLine = "0.88|平手|1.00",
            .pushTime = "2026-02-26 12:00",
            .result = "走"}),
      G("坏行，只有，几个字段"),
      Line({.competition = "西甲",
            .matchTime = "02-20 03:00",
            .asianLine = "0.95|受让半球|0.91",
            .pushTime = "2026-02-19 12:00",
            .pick = "13",
            .result = "赢半"}),
      // Pushed on New Year's Eve for a match in January: the year after the push's.
      Line({.competition = "德甲",
            .matchTime = "01-05 19:30",
            .asianLine = "0.80|一球|1.10",
            .pushTime = "2025-12-31 22:00",
            .pick = "12"}),
      Line({.matchTime = "12-28 20:00",
            .asianLine = "0.85|半球|1.05",
            .pushTime = "2025-12-27 12:00",
            .result = "输"}),
      // The match time's own year wins; the push time may be missing.
      Line({.matchTime = "2025-12-20 15:00",
            .asianLine = "0.93|一球|0.93",
            .pushTime = "",
            .pick = "13",
            .result = "输半"}),
      Line({.competition = "意甲",
            .matchTime = "12-15 20:00",
            .asianLine = "abc|半球|0.90",
            .pushTime = "2025-12-14 12:00",
            .result = "输"}),
      "",
      Line({.competition = "意甲",
            .matchTime = "12-10 20:00",
            .asianLine = "0.90|半球|0.90",
            .pushTime = "2025-12-09 12:00",
            .result = "取消"}),
  };
}

const char* const kHandWorkedReport =
    "records\t9\nwin\t2\nhalf_win\t1\npush\t1\nloss\t2\nhalf_loss\t2\nother\t1\nhit_rate\t45.45%\n"
    "priced\t6\nprofit\t-0.65\nroi\t-10.75\naverage_price\t0.89\nlongest_win_run\t2\nlongest_loss_run\t3\n"
    "skipped_lines\t2\n"
    "month\t2026-03\t2\t+0.40\t66.66%\n"
    "month\t2026-02\t2\t+0.46\t100%\n"
    "month\t2026-01\t1\t+0.00\t100%\n"
    "month\t2025-12\t4\t-1.50\t0%\n";

TEST(TrackRecord, HandWorkedFileGivesItsFiguresWhateverTheLineEnds) {
  for (const char* end : {"\r\n", "\n"}) {
    // The same lines with CR LF or with LF line ends must give the same report.
    const TrackRecord r = ComputeTrackRecord(File(HandWorkedLines(), end));
    EXPECT_EQ(TrackRecordReport(r), kHandWorkedReport) << (end[0] == '\r' ? "CR LF" : "LF");
    EXPECT_EQ(r.runs.currentWin, 1);
    EXPECT_EQ(r.runs.currentLoss, 0);
    EXPECT_EQ(r.unpriced[static_cast<int>(PriceIssue::kNoPickedPrice)], 1);
    EXPECT_EQ(r.unpriced[static_cast<int>(PriceIssue::kMalformedPrice)], 1);
    EXPECT_EQ(r.unpriced[static_cast<int>(PriceIssue::kUnknownResult)], 1);
  }
}

TEST(TrackRecord, HitRateIsTheSpecialAccountsOnTheSameLines) {
  // The full history view counts field 13 of every CR LF line; damaged lines count nothing there.
  const std::string file = File(HandWorkedLines());
  ResultCounts described;
  // Splitting at CR LF only, as the history view does; the final CR LF adds no empty piece.
  for (const std::string& line : text::Split(file, "\r\n")) described.Add(ParseHistoryRecord(line).result);
  const TrackRecord r = ComputeTrackRecord(file);
  EXPECT_EQ(r.all.HitRate(), HitRateText(described));
  EXPECT_EQ(r.all.counts.win, described.win);
  EXPECT_EQ(r.all.counts.halfLoss, described.halfLoss);
}

TEST(TrackRecord, SettlementOfEveryWordPickAndPrice) {
  struct Case {
    const char* name;
    std::string line;
    std::string pick;
    std::string result;
    PriceIssue issue;
    const char* profit;  // units, when priced
  };
  // Pick 11 takes the first price and 13 the third; 12, the middle field, has no price, and 21 or
  // an empty pick is unknown. A half win halves the price before the single rounding: 0.93 gives
  // 0.465, shown as +0.47, and 1.875 gives 0.9375, shown as +0.94. An unknown result outranks
  // every other issue, as the last case shows.
  const std::vector<Case> cases = {
      {"win on the first price", "0.93|半球|0.87", "11", "赢", PriceIssue::kNone, "+0.93"},
      {"win on the third price", "0.93|半球|0.87", "13", "赢", PriceIssue::kNone, "+0.87"},
      {"half win pays half, rounded once", "0.93|半球|0.87", "11", "赢半", PriceIssue::kNone, "+0.47"},
      {"push", "0.93|半球|0.87", "11", "走", PriceIssue::kNone, "+0.00"},
      {"half loss", "0.93|半球|0.87", "13", "输半", PriceIssue::kNone, "-0.50"},
      {"loss", "0.93|半球|0.87", "13", "输", PriceIssue::kNone, "-1.00"},
      {"quarter line half win", "1.02|半球/一球|0.84", "11", "赢半", PriceIssue::kNone, "+0.51"},
      {"quarter line half loss", "1.02|半球/一球|0.84", "13", "输半", PriceIssue::kNone, "-0.50"},
      {"three decimals", "1.875|两球|0.80", "11", "赢半", PriceIssue::kNone, "+0.94"},
      {"whole number", "1|两球|0.80", "11", "赢", PriceIssue::kNone, "+1.00"},
      {"the line itself was picked", "0.93|半球|0.87", "12", "赢", PriceIssue::kNoPickedPrice, nullptr},
      {"no pick code", "0.93|半球|0.87", "", "赢", PriceIssue::kUnknownPick, nullptr},
      {"European code on the Asian line", "0.93|半球|0.87", "21", "输", PriceIssue::kUnknownPick, nullptr},
      {"no line at all", "||", "11", "赢", PriceIssue::kMissingPrice, nullptr},
      {"empty third price", "0.93|半球|", "13", "输", PriceIssue::kMissingPrice, nullptr},
      {"letters", "abc|半球|0.87", "11", "赢", PriceIssue::kMalformedPrice, nullptr},
      {"negative", "-0.93|半球|0.87", "11", "输", PriceIssue::kMalformedPrice, nullptr},
      {"zero", "0.00|半球|0.87", "11", "赢", PriceIssue::kMalformedPrice, nullptr},
      {"two points", "0.9.3|半球|0.87", "11", "赢", PriceIssue::kMalformedPrice, nullptr},
      {"leading blank", " 0.93|半球|0.87", "11", "赢", PriceIssue::kMalformedPrice, nullptr},
      {"full-width digits", "０.93|半球|0.87", "11", "赢", PriceIssue::kMalformedPrice, nullptr},
      {"point without decimals", "1.|半球|0.87", "11", "赢", PriceIssue::kMalformedPrice, nullptr},
      {"seven decimals", "0.9300001|半球|0.87", "11", "赢", PriceIssue::kMalformedPrice, nullptr},
      {"huge", "12345|半球|0.87", "11", "赢", PriceIssue::kMalformedPrice, nullptr},
      {"exponent", "9e-1|半球|0.87", "11", "赢", PriceIssue::kMalformedPrice, nullptr},
      {"result with a blank", "0.93|半球|0.87", "11", "赢 ", PriceIssue::kUnknownResult, nullptr},
      {"no result", "0.93|半球|0.87", "11", "", PriceIssue::kUnknownResult, nullptr},
      {"unknown result wins over a bad pick", "||", "12", "取消", PriceIssue::kUnknownResult, nullptr},
  };
  for (const Case& c : cases) {
    const std::string line = G(c.line), pick = G(c.pick), result = G(c.result);
    const TipSettlement s = SettleTip(line, pick, result);
    EXPECT_EQ(s.issue, c.issue) << c.name;
    // Profit is checked only for priced cases; the others carry nullptr.
    if (c.profit != nullptr) {
      EXPECT_EQ(FixedTwo(s.profit, kProfitScale, true), c.profit) << c.name;
    }
    // Whatever the price, the word counts: only an unknown word stays out of the counts.
    Tally t;
    // Tally counts a settlement as priced only when it has no issue, and as other only for an
    // unknown result. A price issue still lets the word count.
    t.Add(s);
    EXPECT_EQ(t.other, c.issue == PriceIssue::kUnknownResult ? 1 : 0) << c.name;
    EXPECT_EQ(t.priced, c.issue == PriceIssue::kNone ? 1 : 0) << c.name;
  }
}

TEST(TrackRecord, FiguresRoundOnceHalfAwayFromZero) {
  // -0.645 in floating point is just above -0.645 and would print -0.64.
  EXPECT_EQ(FixedTwo(-1'290'000, kProfitScale, true), "-0.65");
  // 9000 units is 0.0045, which rounds to zero, and a negative amount that rounds to zero prints
  // as +0.00.
  EXPECT_EQ(FixedTwo(9'000, kProfitScale, true), "+0.00");
  EXPECT_EQ(FixedTwo(-9'000, kProfitScale, true), "+0.00");  // no "-0.00"
  // Without the sign flag a positive amount gets no plus sign, and 0.005 rounds away from zero to
  // 0.01.
  EXPECT_EQ(FixedTwo(10'000, kProfitScale, false), "0.01");
  // An empty tally prints zeros for ROI, average price and profit.
  Tally none;
  EXPECT_EQ(none.RoiText(), "0.00");
  EXPECT_EQ(none.AveragePriceText(), "0.00");
  EXPECT_EQ(none.ProfitText(), "+0.00");
}

TEST(TrackRecord, RunsFollowTheOrderOfSettlement) {
  struct Case {
    std::vector<const char*> newestFirst;
    long long longestWin, longestLoss, currentWin, currentLoss;
  };
  // Lines are listed newest first but runs are counted oldest first; a half win extends a win run
  // and a half loss a loss run. In the fourth case the settled order is L, W, W, W, HL, L: the
  // longest win run is 3 and the open loss run is 2.
  const std::vector<Case> cases = {
      {{}, 0, 0, 0, 0},
      {{"赢", "赢半", "赢"}, 3, 0, 3, 0},
      // Pushes and other words neither extend nor break a run.
      {{"赢", "走", "赢半", "取消", "赢", "输"}, 3, 1, 3, 0},
      {{"输", "输半", "赢", "赢", "赢", "输"}, 3, 2, 0, 2},
      {{"输", "走", "走"}, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    for (const char* word : c.newestFirst) lines.push_back(Line({.result = word}));
    const Runs runs = ComputeTrackRecord(File(lines)).runs;
    EXPECT_EQ(runs.longestWin, c.longestWin) << c.newestFirst.size();
    EXPECT_EQ(runs.longestLoss, c.longestLoss) << c.newestFirst.size();
    EXPECT_EQ(runs.currentWin, c.currentWin) << c.newestFirst.size();
    EXPECT_EQ(runs.currentLoss, c.currentLoss) << c.newestFirst.size();
  }
}

TEST(TrackRecord, MatchMonthTakesItsYearFromThePushWhenItHasNone) {
  struct Case {
    const char* matchTime;
    const char* pushTime;
    const char* month;  // "" when it cannot be told
  };
  // A match time without a year takes the push's year, moved by one when the months lie across New
  // Year. A year in the match time is used as it stands, with - or / separators. 02-29 needs a
  // leap push year. A month of 13, a missing or unreadable push time, or a bare run of digits
  // gives no month.
  const std::vector<Case> cases = {
      {"05-01 20:00", "2024-04-30 18:00", "2024-05"},
      {"01-02 01:00", "2024-12-31 23:00", "2025-01"},
      {"12-31 23:00", "2025-01-01 08:00", "2024-12"},  // a late record of the old year
      {"2023-07-08 20:00", "2024-07-07 12:00", "2023-07"},
      {"2023/07/08", "", "2023-07"},
      {"07-08", "2024-07-07", "2024-07"},
      {"02-29 20:00", "2024-02-28 12:00", "2024-02"},
      {"02-29 20:00", "2023-02-28 12:00", ""},
      {"13-01 20:00", "2024-07-07 12:00", ""},
      {"05-01 20:00", "", ""},
      {"05-01 20:00", "昨天", ""},
      {"", "2024-07-07 12:00", ""},
      {"20240501", "2024-04-30", ""},
  };
  for (const Case& c : cases) {
    const auto date = MatchDate(G(c.matchTime), G(c.pushTime));
    // The month key is year * 100 + month, so 2024 and 5 give 202405, which MonthText prints as
    // 2024-05.
    EXPECT_EQ(date ? MonthText(date->year * 100 + date->month) : std::string(), c.month) << c.matchTime;
  }
}

TEST(TrackRecord, CompetitionsAndLinesGroupWithTheirCounts) {
  const TrackRecord r = ComputeTrackRecord(File(HandWorkedLines()));
  ASSERT_EQ(r.byCompetition.size(), 4u);
  // Most tips first, ties by name bytes (西 comes before 意 in GBK).
  EXPECT_EQ(r.byCompetition[0].key, G("英超"));
  EXPECT_EQ(r.byCompetition[0].tally.records, 4);
  EXPECT_EQ(r.byCompetition[0].tally.ProfitText(), "-1.10");
  EXPECT_EQ(r.byCompetition[0].tally.HitRate(), "33.33%");
  EXPECT_EQ(r.byCompetition[1].key, G("西甲"));
  EXPECT_EQ(r.byCompetition[1].tally.records, 2);
  EXPECT_EQ(r.byCompetition[1].tally.ProfitText(), "+0.46");
  EXPECT_EQ(r.byCompetition[2].key, G("意甲"));
  EXPECT_EQ(r.byCompetition[2].tally.other, 1);
  EXPECT_EQ(r.byCompetition[3].key, G("德甲"));
  EXPECT_EQ(r.byCompetition[3].tally.priced, 0);

  ASSERT_FALSE(r.byLine.empty());
  // Grouped by the middle field of the Asian line. Four hand-worked lines share this one, and an
  // empty middle field forms a group whose key is empty.
  EXPECT_EQ(r.byLine[0].key, G("半球"));
  EXPECT_EQ(r.byLine[0].tally.records, 4);
  EXPECT_EQ(ComputeTrackRecord(File({Line({.asianLine = "||"})})).byLine.at(0).key, "");
}

TEST(TrackRecord, CurveRangesStartFromNothingAtTheirFirstTip) {
  const TrackRecord r = ComputeTrackRecord(File(HandWorkedLines()));
  // Priced tips in settled order: 8 (-0.5), 7 (-1), 5 (+0.455), 3 (0), 2 (-0.5), 1 (+0.9).
  ASSERT_EQ(r.curve.size(), 6u);
  EXPECT_EQ(FixedTwo(r.curve.back().cumulative, kProfitScale, true), r.all.ProfitText());
  // A range of 0 days takes the whole curve, which starts from a point at zero.
  const CurveRange all = CurveOfLastDays(r, 0);
  EXPECT_EQ(all.tips, 6);
  EXPECT_EQ(all.profit, r.all.profit);
  EXPECT_EQ(all.points.front().cumulative, 0);
  // The last 7 days before 03-02 20:00: 02-27, 03-01 and 03-02.
  const CurveRange week = CurveOfLastDays(r, 7);
  EXPECT_EQ(week.tips, 3);
  EXPECT_EQ(FixedTwo(week.profit, kProfitScale, true), "+0.40");
  // The range has one more point than it has tips, because it starts with a zero point at its
  // first tip.
  EXPECT_EQ(week.points.size(), 4u);
  // A tip dated before the one settled ahead of it is drawn at that one's time, never back in time.
  const TrackRecord late =
      ComputeTrackRecord(File({Line({.matchTime = "01-01 10:00", .pushTime = "2024-01-01 08:00"}),
                               Line({.matchTime = "01-03 10:00", .pushTime = "2024-01-01 08:00"})}));
  ASSERT_EQ(late.curve.size(), 2u);
  // The second line is settled first and dated two days later, so the older tip settled after it
  // is drawn at the same minute.
  EXPECT_EQ(late.curve[0].minute, late.curve[1].minute);
}

TEST(TrackRecord, DamagedInputIsSkippedAndCounted) {
  // Each entry becomes one LF-ended line that must be skipped. They are an empty line, too few
  // fields, 200000 ASCII commas with no full-width ones, a comma followed by a lone lead byte, a
  // lone CR and a lone 0xFF.
  const std::string huge(200000, ',');
  const std::vector<std::string> bad = {"", G("一，二"), huge, std::string("\xA3\xAC\xA3", 3), "\r", "\xFF"};
  std::string file;
  for (const std::string& b : bad) file += b + "\n";
  file += Line({});  // the last line without a line end still counts
  const TrackRecord r = ComputeTrackRecord(file);
  EXPECT_EQ(r.skippedLines, static_cast<long long>(bad.size()));
  EXPECT_EQ(r.all.records, 1);
  EXPECT_EQ(ComputeTrackRecord("").all.records, 0);
  // An empty history still gives a report, and it starts with a zero record count.
  EXPECT_EQ(TrackRecordReport(ComputeTrackRecord("")).substr(0, 10), "records\t0\n");
}

TEST(TrackRecordCsv, RecordsAreQuotedGuardedAndMarked) {
  // One record has a comma and quotes in its team names and a half win; the other has a
  // competition starting with = and a price that is not a number.
  const std::string file = File(
      {Line(
           {.home = "Brighton, Hove", .away = "Club \"A\"", .asianLine = "0.90|半球|0.95", .result = "赢半"}),
       Line({.competition = "=1+1",
             .matchTime = "12-28 20:00",
             .asianLine = "x|半球|0.95",
             .pushTime = "2025-12-27 12:00",
             .result = "输"})});
  // The output starts with a UTF-8 byte order mark and uses CR LF rows. Fields with a comma or a
  // quote are quoted, with inner quotes doubled, and a field starting with = gets an apostrophe in
  // front. The half win on 0.90 shows +0.45, while the unpriced loss leaves profit empty and fills
  // the last column with a note.
  const std::string csv = TrackRecordCsv(ComputeTrackRecord(file));
  const std::string expected =
      "\xEF\xBB\xBF"
      "推送时间,比赛时间,月份,球赛,主队,比分,客队,亚洲盘口,推荐代码,价格,结果,盈亏,说明\r\n"
      "2026-03-01 10:00,03-02 20:00,2026-03,英超,\"Brighton, Hove\",2:1,\"Club \"\"A\"\"\",0.90|半球|0.95,11,"
      "0.90,赢半,+0.45,\r\n"
      "2025-12-27 12:00,12-28 20:00,2025-12,'=1+1,阿森纳,2:1,切尔西,x|半球|0.95,11,x,输,,价格不是数字\r\n";
  EXPECT_EQ(csv, expected);
}

TEST(TrackRecordCsv, TablesHoldTheTotalsAndEveryGroup) {
  const std::string csv = TrackTablesCsv(ComputeTrackRecord(File(HandWorkedLines())));
  // rfind from position 0 checks that the text begins with the byte order mark.
  ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
  // The totals row repeats the report: 9 records, the six result counts, 45.45%, 6 priced, -0.65,
  // -10.75 and 0.89.
  EXPECT_NE(csv.find("\r\n全部,全部,9,2,1,1,2,2,1,45.45%,6,-0.65,-10.75,0.89\r\n"), std::string::npos) << csv;
  // The 2026-01 month has a single win with no price, so its money figures are zeros while its hit
  // rate is 100%.
  EXPECT_NE(csv.find("\r\n月份,2026-01,1,1,0,0,0,0,0,100%,0,+0.00,0.00,0.00\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n赛事,德甲,1,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n盘口,半球/一球,1,"), std::string::npos) << csv;
}

}  // namespace
}  // namespace qarnis::tips
