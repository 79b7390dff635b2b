#pragma once
// The tips payloads of the demo service, as GBK texts in the line formats the client reads, all derived from
// the demo schedule and the clock. Several lines are joined by CR LF with none after the last, so a pushed
// record never carries a line end of its own.
#include <string>

#include "DemoSchedule.h"

namespace qarnis::demo {

class TipsData {
 public:
  // Notices come every `noticeSeconds`, server notices every three notices.
  TipsData(const DemoSchedule& schedule, double noticeSeconds);

  // A recommendation line: fields 0 to 12, the marker and the reasons.
  std::string TipLine(const ScheduledMatch& match, long long now) const;
  // A history line: the pick with its final score, "完场" and the settled result word as field 13.
  std::string HistoryLine(const ScheduledMatch& match) const;
  Settlement Result(const ScheduledMatch& match) const;

  std::string RecommendationLines(long long now) const;
  std::string HistoryLines(long long now, std::size_t count) const;

  long long NoticeNumber(long long now) const;
  long long ServerNoticeNumber(long long now) const;
  // This week's notices up to `now`, newest first.
  std::string NoticeLines(long long now) const;
  std::string NoticeLine(long long number) const;
  std::string ServerNoticeText(long long number) const;

 private:
  const DemoSchedule& schedule_;
  double noticeSeconds_;
};

}  // namespace qarnis::demo
