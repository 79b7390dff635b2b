/*
 * Builds the GBK text payloads of the demo tips service: recommendation lines, history lines,
 * rotating notices and server notices. Each TipsData method asks the shared DemoSchedule for
 * matches, or a match's state at a given time, and formats the fields joined by a GBK comma.
 * Notices are numbered by dividing the time by the notice period. NoticeLine turns a number back
 * into its time. NoticeLines gathers this week's fixed daily notices plus the two latest running
 * ones, newest first. UTF-8 literals are converted to GBK where they are used, so they can be
 * joined with the GBK match names.
 */
#include "DemoData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#include "link/Messages.h"
#include "live/HandicapWords.h"
#include "text/GbkText.h"

namespace qarnis::demo {
namespace {

// Every UTF-8 literal in this file passes through here before it is joined with GBK names or sent.
std::string Gbk(const std::string& utf8) { return text::Utf8ToGbk(utf8); }

// Puts CR LF only between lines. An empty list gives an empty string, and a single line gets no
// line end.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += "\r\n";
    out += line;
  }
  return out;
}

// {T}: the backed team, {O}: the other one.
constexpr std::array<const char*, 5> kReasons = {
    "{T}近期状态出色，{O}客场防守乏力，看好{T}赢盘。", "{T}阵容齐整，{O}核心球员伤缺，盘口有利于{T}。",
    "两队实力接近，{T}战意更强，谨慎看好{T}。",        "{O}连续作战体能下滑，{T}以逸待劳，看好{T}。",
    "{T}近五场对{O}保持不败，本场继续看好{T}。",
};

// Indexed by the day of the week, from Monday as 0 to Sunday as 6, in NoticeLines; each one is
// posted at nine on its day.
constexpr std::array<const char*, 7> kWeekNotices = {
    "本周会员续费享八折优惠，详情请咨询客服。",
    "本周焦点赛事推介将于赛前发布，请保持客户端在线。",
    "系统将于本周三凌晨二点至四点进行维护升级。",
    "温馨提示：理性投注，量力而行。",
    "周末赛事密集，推介将陆续推送，请留意最新推介列表。",
    "客服热线服务时间调整为每日九点至二十三点。",
    "感谢各位会员一周以来的支持。",
};

// Chosen in ServerNoticeText by the server notice number modulo 3.
constexpr std::array<const char*, 3> kServerNotices = {
    "尊敬的会员：今晚有重要赛事推介，请保持客户端在线。",
    "温馨提示：理性投注，量力而行。",
    "服务器运行正常，推介与历史记录已同步。",
};

// Returns local midnight at the start of the week that holds now. tm_wday counts from Sunday, so
// (wday + 6) % 7 is the number of days since Monday: Sunday 0 gives 6, and Wednesday 3 gives 2.
// mktime normalises a tm_mday below 1 into the previous month. tm_isdst -1 lets mktime choose the
// offset for that day.
long long MondayOfWeek(long long now) {
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_mday -= (local.tm_wday + 6) % 7;
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&local));
}

// Returns 09:00 local time, `day` days after monday; the minutes and seconds stay zero from the
// Monday midnight.
long long NineOClock(long long monday, int day) {
  const std::time_t t = static_cast<std::time_t>(monday);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_mday += day;
  local.tm_hour = 9;
  local.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&local));
}

}  // namespace

// The period is at least one second, so NoticeNumber and ServerNoticeNumber never divide by zero
// or by a negative.
TipsData::TipsData(const DemoSchedule& schedule, double noticeSeconds)
    : schedule_(schedule), noticeSeconds_(std::max(1.0, noticeSeconds)) {}

// Settles from the score at the finish time. For an away pick the sides are swapped and the line
// is negated, so SettleAsian gets the backed side first, with the line it gives.
Settlement TipsData::Result(const ScheduledMatch& m) const {
  const MatchState s = schedule_.StateAt(m, schedule_.FinishTime(m));
  return m.pickHome ? SettleAsian(s.home, s.away, m.lineQuarters)
                    : SettleAsian(s.away, s.home, -m.lineQuarters);
}

// The fields are joined by the GBK comma in this order: league, kick-off, home, score (empty until
// finished), away, waters with the Asian line, European odds, the backed side with its line, the
// European pick, pick time, the Asian and European pick codes, and the state word. When the match
// is finished, the result word follows. The reasons come last, after a fixed marker.
std::string TipsData::TipLine(const ScheduledMatch& m, long long now) const {
  const MatchState s = schedule_.StateAt(m, now);
  const std::string sep = Gbk("，");
  // lineQuarters is taken from the home side's view, so an away pick negates it to get the backed
  // side's line.
  const int given = m.pickHome ? m.lineQuarters : -m.lineQuarters;
  const std::string& backed = m.pickHome ? m.home : m.away;
  const std::string& other = m.pickHome ? m.away : m.home;
  // The European pick: the backed side's win when it gives goals or none, else the draw.
  const bool favourite = given >= 0;
  // A given of 0 still counts as favourite, so a home pick on a level line gets 21 and a home win.
  // A given of -2 gives 22 and the draw.
  const std::string europeanCode = !favourite ? "22" : m.pickHome ? "21" : "23";
  const std::string europeanPick = Gbk(!favourite ? "平局" : m.pickHome ? "主胜" : "客胜");
  const char* state = s.phase == Phase::NotStarted ? "未开赛"
                      : s.phase == Phase::Finished ? "完场"
                                                   : "进行中";
  std::string score;
  if (s.phase == Phase::Finished) score = std::to_string(s.home) + ":" + std::to_string(s.away);

  // The template is picked by a hash of the slot, so the same match gets the same reason on every
  // call.
  std::string reasons =
      Gbk(kReasons[schedule_.Hash(static_cast<std::uint32_t>(m.slot), 40) % kReasons.size()]);
  reasons = text::ReplaceAll(reasons, "{T}", backed);
  reasons = text::ReplaceAll(reasons, "{O}", other);

  std::string line;
  line += m.league + sep + LocalMonthDayTime(m.kickOff) + sep + m.home + sep + score + sep + m.away + sep;
  line += Fixed2(m.homeWater) + "|" + live::Goal2GoalCn(QuarterLine(m.lineQuarters)) + "|" +
          Fixed2(m.awayWater) + sep;
  line += Fixed2(m.homeWin) + "|" + Fixed2(m.draw) + "|" + Fixed2(m.awayWin) + sep;
  line += backed + " " + live::Goal2GoalCn(QuarterLine(given)) + sep + europeanPick + sep;
  line += LocalDateTime(schedule_.PickTime(m)) + sep + (m.pickHome ? "11" : "13") + sep + europeanCode + sep;
  line += Gbk(state) + sep;
  // Only a finished match gets this field 13.
  if (s.phase == Phase::Finished) line += Gbk(ResultWordUtf8(Result(m))) + sep;
  line += "\\\\Qarnis//" + reasons;
  return line;
}

// The line is rendered as at the finish time, so it carries the final score and the result word.
std::string TipsData::HistoryLine(const ScheduledMatch& m) const {
  return TipLine(m, schedule_.FinishTime(m));
}

std::string TipsData::RecommendationLines(long long now) const {
  std::vector<std::string> lines;
  for (const ScheduledMatch& m : schedule_.Recommendations(now)) lines.push_back(TipLine(m, now));
  return JoinLines(lines);
}

std::string TipsData::HistoryLines(long long now, std::size_t count) const {
  std::vector<std::string> lines;
  for (const ScheduledMatch& m : schedule_.History(now, count)) lines.push_back(HistoryLine(m));
  return JoinLines(lines);
}

// With a 300-second period, now 1000 gives notice 3. floor, rather than truncation, also rounds
// times before the epoch downward.
long long TipsData::NoticeNumber(long long now) const {
  return static_cast<long long>(std::floor(static_cast<double>(now) / noticeSeconds_));
}

// The server notice period is three times the notice period, so with a 300-second period, now 1000
// gives server notice 1.
long long TipsData::ServerNoticeNumber(long long now) const {
  return static_cast<long long>(std::floor(static_cast<double>(now) / (3 * noticeSeconds_)));
}

// Reverses NoticeNumber by multiplying the number by the period and rounding. An even number
// announces the first recommended match that has not yet kicked off at that time. An odd number,
// or an even one with no match ahead, summarises the last ten finished picks. The result is the
// body, the focus flag 1 or 0, and the time, joined by the sub-separator.
std::string TipsData::NoticeLine(long long number) const {
  const auto at = static_cast<long long>(std::llround(static_cast<double>(number) * noticeSeconds_));
  const std::string sep(link::SubSep);
  std::string body;
  bool focus = false;
  if (number % 2 == 0) {
    // The next pick to kick off, as the service would announce it.
    for (const ScheduledMatch& m : schedule_.Recommendations(at)) {
      if (m.kickOff <= at) continue;
      body = Gbk("焦点推介：");
      body += m.league;
      body += " ";
      body += m.home;
      body += " VS ";
      body += m.away;
      body += Gbk("，") + LocalMonthDayTime(m.kickOff);
      body += Gbk(" 开赛，请留意最新推介列表。");
      focus = true;
      break;
    }
  }
  if (body.empty()) {
    int counts[5] = {};
    const auto recent = schedule_.History(at, 10);
    // Each Settlement's integer value is used as an index from 0 to 4. It is read in the order of
    // the summary: win, half win, push, half loss, loss.
    for (const ScheduledMatch& m : recent) ++counts[static_cast<int>(Result(m))];
    char summary[256];
    std::snprintf(summary, sizeof summary, "最近%zu场推介：赢%d场，赢半%d场，走%d场，输半%d场，输%d场。",
                  recent.size(), counts[0], counts[1], counts[2], counts[3], counts[4]);
    body = Gbk(summary);
  }
  return body + sep + (focus ? "1" : "0") + sep + LocalDateTime(at);
}

// Adds the nine-o'clock notices from Monday up to today, stopping at the first one still in the
// future. Then it adds running notices n-1 and n if they fall between Monday midnight and now.
// With a 300-second period and n = 10, notices 9 and 10, at 2700 and 3000, are the candidates.
std::string TipsData::NoticeLines(long long now) const {
  std::vector<std::pair<long long, std::string>> notices;
  const long long monday = MondayOfWeek(now);
  for (int day = 0; day < 7; ++day) {
    const long long at = NineOClock(monday, day);
    if (at > now) break;
    notices.emplace_back(at, Gbk(kWeekNotices[static_cast<std::size_t>(day)]) + std::string(link::SubSep) +
                                 "0" + std::string(link::SubSep) + LocalDateTime(at));
  }
  // The two latest of the running notices, as a client that was logged in has seen them.
  const long long n = NoticeNumber(now);
  for (long long k = n - 1; k <= n; ++k) {
    const auto at = static_cast<long long>(std::llround(static_cast<double>(k) * noticeSeconds_));
    if (at >= monday && at <= now) notices.emplace_back(at, NoticeLine(k));
  }
  // Sorts by time, descending. Because the sort is stable, a week notice and a running notice at
  // the same time keep the week notice first.
  std::stable_sort(notices.begin(), notices.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> lines;
  for (auto& [at, line] : notices) lines.push_back(std::move(line));
  return JoinLines(lines);
}

std::string TipsData::ServerNoticeText(long long number) const {
  // (number % 3 + 3) % 3 keeps the index between 0 and 2 even for a negative number: -1 gives 2.
  return Gbk(kServerNotices[static_cast<std::size_t>((number % 3 + 3) % 3)]);
}

}  // namespace qarnis::demo
