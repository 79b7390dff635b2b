/*
 * Renders a computed TrackRecord as text: a tab-separated summary for the command line and two CSV
 * exports, with one row per tip or per group. Row only joins cells, so each text must already have
 * passed through CsvCell. The program's own UTF-8 words go through Plain, and GBK texts read from
 * the history file go through FromFile. Counts and the tally's formatted figures go into rows as
 * they are.
 */
#include "tips/TrackRecordText.h"

#include <initializer_list>

#include "text/GbkText.h"

namespace qarnis::tips {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kRowEnd = "\r\n";

void Line(std::string& out, std::string_view key, const std::string& value) {
  out.append(key).append("\t").append(value).append("\n");
}

// Cells are written unescaped and separated by commas, with CR LF after the last one.
void Row(std::string& out, std::initializer_list<std::string> cells) {
  bool first = true;
  for (const std::string& cell : cells) {
    if (!first) out += ',';
    out += cell;
    first = false;
  }
  out += kRowEnd;
}

std::string Plain(std::string_view utf8) { return CsvCell(utf8, false); }
// History texts are converted from GBK first and then guarded as file input.
std::string FromFile(std::string_view gbk) { return CsvCell(text::GbkToUtf8(gbk), true); }
std::string Count(long long n) { return std::to_string(n); }

void TableRow(std::string& out, std::string_view group, const std::string& name, const Tally& t) {
  Row(out, {Plain(group), name, Count(t.records), Count(t.counts.win), Count(t.counts.halfWin),
            Count(t.counts.push), Count(t.counts.loss), Count(t.counts.halfLoss), Count(t.other),
            Plain(t.HitRate()), Count(t.priced), t.ProfitText(), t.RoiText(), t.AveragePriceText()});
}

}  // namespace

// Worked examples: from the file, =1+1 becomes '=1+1; a,b becomes "a,b"; say "hi" becomes "say
// ""hi""". The apostrophe is added before the quoting check, so it ends up inside the quotes.
// Texts that are not fromFile keep a leading = or - as they are.
std::string CsvCell(std::string_view utf8, bool fromFile) {
  std::string cell;
  // A leading =, +, - or @ starts a formula in a spreadsheet; a tab or CR can hide one.
  if (fromFile && !utf8.empty() && std::string_view("=+-@\t\r").find(utf8.front()) != std::string_view::npos)
    cell += '\'';
  cell.append(utf8);
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// The summary lines come first, then one month line for each byMonth entry in its stored order. An
// empty month key prints as unknown.
std::string TrackRecordReport(const TrackRecord& record) {
  const Tally& all = record.all;
  std::string out;
  Line(out, "records", Count(all.records));
  Line(out, "win", Count(all.counts.win));
  Line(out, "half_win", Count(all.counts.halfWin));
  Line(out, "push", Count(all.counts.push));
  Line(out, "loss", Count(all.counts.loss));
  Line(out, "half_loss", Count(all.counts.halfLoss));
  Line(out, "other", Count(all.other));
  Line(out, "hit_rate", all.HitRate());
  Line(out, "priced", Count(all.priced));
  Line(out, "profit", all.ProfitText());
  Line(out, "roi", all.RoiText());
  Line(out, "average_price", all.AveragePriceText());
  Line(out, "longest_win_run", Count(record.runs.longestWin));
  Line(out, "longest_loss_run", Count(record.runs.longestLoss));
  Line(out, "skipped_lines", Count(record.skippedLines));
  for (const TrackGroup& month : record.byMonth) {
    out.append("month\t").append(month.key.empty() ? "unknown" : month.key);
    out.append("\t").append(Count(month.tally.records));
    out.append("\t").append(month.tally.ProfitText());
    out.append("\t").append(month.tally.HitRate()).append("\n");
  }
  return out;
}

std::string TrackRecordCsv(const TrackRecord& record) {
  // The byte-order mark opens each export, before the header row.
  std::string out(kBom);
  Row(out, {"推送时间", "比赛时间", "月份", "球赛", "主队", "比分", "客队", "亚洲盘口", "推荐代码", "价格",
            "结果", "盈亏", "说明"});
  for (const SettledTip& tip : record.tips) {
    const TipSettlement& s = tip.settlement;
    const std::array<std::string_view, 14> fields = tip.Fields();
    // An unpriced tip gets an empty profit cell. The price text and the result come from the file
    // and are guarded like the other history fields.
    Row(out, {FromFile(fields[kPushTime]), FromFile(fields[kMatchTime]), Plain(MonthText(tip.month)),
              FromFile(fields[kCompetition]), FromFile(fields[kHomeTeam]), FromFile(fields[kScore]),
              FromFile(fields[kAwayTeam]), FromFile(fields[kAsianLine]), FromFile(fields[kAsianPick]),
              FromFile(s.priceText), FromFile(fields[kResult]),
              s.Priced() ? FixedTwo(s.profit, kProfitScale, true) : std::string(),
              Plain(PriceIssueText(s.issue))});
  }
  return out;
}

std::string TrackTablesCsv(const TrackRecord& record) {
  std::string out(kBom);
  Row(out, {"分组", "名称", "场次", "赢", "赢半", "走", "输", "输半", "其他", "命中率", "计价场次",
            "盈亏（单位）", "投资回报率（%）", "平均价格"});
  // Group labels are the program's own words and go through Plain. Competition and line names come
  // from the file, and an empty line key becomes 无盘口.
  TableRow(out, "全部", Plain("全部"), record.all);
  for (const TrackGroup& g : record.byMonth)
    TableRow(out, "月份", Plain(g.key.empty() ? "未知" : g.key), g.tally);
  for (const TrackGroup& g : record.byCompetition) TableRow(out, "赛事", FromFile(g.key), g.tally);
  for (const TrackGroup& g : record.byLine)
    TableRow(out, "盘口", g.key.empty() ? Plain("无盘口") : FromFile(g.key), g.tally);
  return out;
}

}  // namespace qarnis::tips
