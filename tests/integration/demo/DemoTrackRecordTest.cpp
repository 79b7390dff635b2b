// The track record of the history the demo tips server really sends the special account, against the
// figures worked out straight from the demo schedule: every tip, its price and its settlement.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <map>
#include <string>

#include "../link/LinkTestSupport.h"
#include "DemoSchedule.h"
#include "DemoTipsServer.h"
#include "link/Messages.h"
#include "tips/TrackRecord.h"

namespace qarnis::demo {
namespace {

using link::CutReply;
using link::ServerLink;
using link::testing::Recorder;
using qarnis::testing::DemoTipsServer;

// Logs in as the special account and runs the history in its login reply through
// ComputeTrackRecord. The results are compared with Expected figures that FromSchedule works out
// from DemoSchedule itself: result counts, profit, average price, return and records per month.
// The server's clock is first moved to a moment with no nearby finish, so both sides see the same
// 150 matches.
struct Expected {
  tips::ResultCounts counts;
  double profit = 0;
  double priceTotal = 0;
  std::map<std::string, long long> months;
};

Expected FromSchedule(const DemoSchedule& schedule, long long now, std::size_t count) {
  Expected e;
  for (const ScheduledMatch& m : schedule.History(now, count)) {
    const MatchState s = schedule.StateAt(m, schedule.FinishTime(m));
    // Each match settles from its final score on the picked side, with the line negated when the
    // pick is away.
    const Settlement result = m.pickHome ? SettleAsian(s.home, s.away, m.lineQuarters)
                                         : SettleAsian(s.away, s.home, -m.lineQuarters);
    // The price as the record shows it.
    const double price = std::stod(Fixed2(m.pickHome ? m.homeWater : m.awayWater));
    e.priceTotal += price;
    switch (result) {
      case Settlement::Win:
        ++e.counts.win;
        // Profit is per unit staked. A win adds the price and a half win adds half of it, so a
        // price of 0.85 adds 0.85 or 0.425, while a half loss costs 0.5 and a loss costs 1.
        e.profit += price;
        break;
      case Settlement::HalfWin:
        ++e.counts.halfWin;
        e.profit += price / 2;
        break;
      case Settlement::Push:
        ++e.counts.push;
        break;
      case Settlement::HalfLoss:
        ++e.counts.halfLoss;
        e.profit -= 0.5;
        break;
      case Settlement::Loss:
        ++e.counts.loss;
        e.profit -= 1;
        break;
    }
    const std::time_t kickOff = static_cast<std::time_t>(m.kickOff);
    std::tm local{};
    localtime_r(&kickOff, &local);
    char month[16];
    // Months are keyed "YYYY-MM" from the kick-off in local time.
    std::strftime(month, sizeof month, "%Y-%m", &local);
    ++e.months[month];
  }
  return e;
}

TEST(DemoTrackRecord, TheSpecialAccountsHistoryGivesTheSchedulesFigures) {
  const DemoSchedule schedule(BuiltInFeedNames());
  long long now = std::time(nullptr);
  // A moment no pick finishes near, so the history the server sends is the one worked out here.
  while (!schedule.FinishedPicks(now - 60, now + 300).empty()) now += 60;
  auto server = DemoTipsServer::Serving({"--now", std::to_string(now)});
  Recorder r;
  ServerLink connection;
  ASSERT_TRUE(connection.Connect(server->Port(), "127.0.0.1", r.For(connection)));
  ASSERT_TRUE(connection.Send(link::LoginRequest("mossfield4", "qarnis4")));
  ASSERT_TRUE(r.WaitForEvents(1));
  std::string history;
  {
    std::lock_guard lock(r.mutex);
    ASSERT_FALSE(r.texts.empty());
    const link::ReplyFields reply = CutReply(r.texts.front());
    ASSERT_EQ(reply.Keyword(), "QARNDengLuOKHuiYuan");
    // Field 4 of the login reply holds the history records.
    history = std::string(reply[4]);
  }
  connection.Close();

  const tips::TrackRecord record = tips::ComputeTrackRecord(history + "\r\n");
  const Expected e = FromSchedule(schedule, now, 150);
  EXPECT_EQ(record.all.records, 150);
  EXPECT_EQ(record.skippedLines, 0);
  EXPECT_EQ(record.all.other, 0);
  EXPECT_EQ(record.all.priced, 150);  // every demo tip backs a side at a price
  EXPECT_EQ(record.all.counts.win, e.counts.win);
  EXPECT_EQ(record.all.counts.halfWin, e.counts.halfWin);
  EXPECT_EQ(record.all.counts.push, e.counts.push);
  EXPECT_EQ(record.all.counts.loss, e.counts.loss);
  EXPECT_EQ(record.all.counts.halfLoss, e.counts.halfLoss);
  EXPECT_EQ(record.all.HitRate(), tips::HitRateText(e.counts));
  // The 0.0051 margin absorbs the two-decimal rounding of the texts. Return is profit / 150 × 100.
  EXPECT_NEAR(std::stod(record.all.ProfitText()), e.profit, 0.0051);
  EXPECT_NEAR(std::stod(record.all.AveragePriceText()), e.priceTotal / 150, 0.0051);
  EXPECT_NEAR(std::stod(record.all.RoiText()), e.profit / 150 * 100, 0.0051);
  std::map<std::string, long long> months;
  for (const tips::TrackGroup& g : record.byMonth) months[g.key] = g.tally.records;
  EXPECT_EQ(months, e.months);
}

}  // namespace
}  // namespace qarnis::demo
