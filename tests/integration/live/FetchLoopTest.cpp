/*
 * Runs `RunFetchLoop` on a `LiveFeedThread` against a `FeedSite` and checks the rows it hands
 * over, the exact requests it sends, pausing and resuming, a start with no server, feeds that
 * yield nothing, and stopping while a request is held. `Applier` plays the window thread: it
 * applies each handed-over match to a `LiveRows` under its own lock and counts handovers.
 * `Running` bundles the thread and the applier, and its `Start` launches the loop with a short
 * pause between cycles. Tests steer the loop's progress through the site's gates and counters.
 */
#include "live/FetchLoop.h"

#include <gtest/gtest.h>

#include <mutex>
#include <regex>

#include "FeedSite.h"
#include "ToolProcess.h"
#include "WaitUntil.h"
#include "live/LiveRows.h"

namespace qarnis::live {
namespace {

using testing::FeedSite;
using Feed = FeedSite::Feed;
using qarnis::testing::StaysFalse;
using qarnis::testing::WaitUntil;

// What the window thread would hold: the rows, applied one at a time in the order handed over.
class Applier {
 public:
  std::function<void(LiveMatch&&)> HandOver() {
    return [this](LiveMatch&& match) {
      std::lock_guard lock(mutex_);
      // `handed_` counts every call, so tests that must see "nothing handed over" check `Handed`
      // rather than `Rows`.
      rows_.Apply(match);
      ++handed_;
    };
  }
  ::testing::AssertionResult WaitForRows(std::size_t count) {
    return WaitUntil([&] { return Rows() >= count; }, std::to_string(count) + " live row(s)");
  }
  std::size_t Rows() {
    std::lock_guard lock(mutex_);
    return rows_.Size();
  }
  int Handed() {
    std::lock_guard lock(mutex_);
    return handed_;
  }
  // A copy taken under the lock, so the caller reads it while the loop keeps applying.
  LiveRow Row(std::size_t i) {
    std::lock_guard lock(mutex_);
    return rows_.Row(i);
  }

 private:
  std::mutex mutex_;
  LiveRows rows_;
  int handed_ = 0;
};

struct Running {
  LiveFeedThread thread;
  Applier applier;
  void Start(const std::string& host) {
    FetchSettings settings;
    settings.host = host;
    // A cycle's pause of a tenth of a second instead of five: the cases that wait for a second cycle.
    settings.pauseSteps = 2;
    settings.pauseStep = std::chrono::milliseconds(50);
    // `settings` is copied into the lambda, so the loop reads its own copy after `Start` returns.
    thread.Start([this, settings](LiveFeedThread& t) { RunFetchLoop(t, settings, applier.HandOver()); });
  }
};

TEST(FetchLoopTest, FillsTheRowsFromBothFeedsWithTheRequestSettings) {
  FeedSite site(40);
  Running run;
  run.Start(site.Host());
  ASSERT_TRUE(run.applier.WaitForRows(40));
  const LiveRow row = run.applier.Row(0);
  // Column 0 holds the running number starting at "1", and column 9 the generator's match id for
  // match 0.
  EXPECT_EQ(row[0], "1");
  EXPECT_EQ(row[9], site.Generator().MatchId(0));
  EXPECT_FALSE(row[1].empty());
  EXPECT_NE(row[6].find('|'), std::string::npos);
  run.thread.Stop();

  const std::vector<httplib::Request> requests = site.Requests();
  // Only the first two requests are checked: the first cycle's odds request, then its match
  // request.
  ASSERT_GE(requests.size(), 2u);
  // Shown by the URL test below: second 1700000000 gives "r=007" + "1700000000" + "000" for odds
  // and "r=007" + seconds + "00" for match; `[1-9][0-9]*` takes the seconds with no leading zero.
  const std::regex odds("r=007[1-9][0-9]*000");
  const std::regex match("r=007[1-9][0-9]*00");
  for (std::size_t i = 0; i < 2; ++i) {
    const httplib::Request& r = requests[i];
    EXPECT_EQ(r.path, i == 0 ? "/vbsxml/goalBf3.xml" : "/vbsxml/bfdata.js");
    // Without a '?', `find` gives npos and npos + 1 wraps to 0, so the whole target is matched and
    // the regex fails.
    const std::string query = r.target.substr(r.target.find('?') + 1);
    EXPECT_TRUE(std::regex_match(query, i == 0 ? odds : match)) << r.target;
    EXPECT_EQ(r.get_header_value("User-Agent"),
              "Mozilla/5.0 (Windows NT 5.1; rv:25.0) Gecko/20100101 Firefox/25.0");
    EXPECT_EQ(r.get_header_value("Referer"), "http://" + site.Host() + "/");
    EXPECT_FALSE(r.has_header("Cookie"));
  }
}

TEST(FetchLoopTest, FeedUrlsCarryTheirOwnTime) {
  EXPECT_EQ(OddsFeedUrl("h:1", 1700000000), "http://h:1/vbsxml/goalBf3.xml?r=0071700000000000");
  EXPECT_EQ(MatchFeedUrl("h", 1700000001), "http://h/vbsxml/bfdata.js?r=007170000000100");
}

TEST(FetchLoopTest, APauseWhileARequestIsInFlightHoldsItsRowsUntilTheResume) {
  FeedSite site(25);
  site.Hold(Feed::Match);
  Running run;
  run.Start(site.Host());
  // The match request is in flight (its odds request was already answered) when the pause comes;
  // opening the gate afterwards lets it finish while paused.
  ASSERT_TRUE(site.WaitForArrivals(Feed::Match, 1));
  run.thread.Pause();
  site.Open(Feed::Match);
  // The request completes while paused...
  ASSERT_TRUE(site.WaitForAnswers(Feed::Match, 1));
  // ...but none of its rows is handed over until the resume.
  EXPECT_TRUE(StaysFalse([&] { return run.applier.Handed() > 0; }, "a row handed over while paused"));
  // Checked once more after the waiting window, in case a handover came at its very end.
  EXPECT_EQ(run.applier.Handed(), 0);
  run.thread.Resume();
  EXPECT_TRUE(run.applier.WaitForRows(25));
}

TEST(FetchLoopTest, TwoPausesNeedOnlyOneResume) {
  FeedSite site(10);
  Running run;
  // Both pauses come before `Start`, so the loop must not send even its first request.
  run.thread.Pause();
  run.thread.Pause();
  run.Start(site.Host());
  EXPECT_TRUE(StaysFalse([&] { return site.Arrivals(Feed::Odds) > 0; }, "a request while paused"));
  run.thread.Resume();
  EXPECT_TRUE(run.applier.WaitForRows(10));
  // A second resume after the one that took effect changes nothing: the loop keeps cycling, shown
  // by a second odds request.
  run.thread.Resume();  // no effect
  EXPECT_TRUE(site.WaitForArrivals(Feed::Odds, 2));
}

TEST(FetchLoopTest, NoNetworkAtStartThenRowsOnceTheSiteIsUp) {
  // Nothing listens on this port yet, so the loop's first requests are refused.
  const int port = qarnis::testing::FreePort();
  Running run;
  run.Start("127.0.0.1:" + std::to_string(port));
  EXPECT_TRUE(StaysFalse([&] { return run.applier.Handed() > 0; }, "a row without a site"));
  // The site takes the same port later; the check below catches a failed bind, which would leave
  // `Port()` at -1.
  FeedSite site(15, port);
  ASSERT_EQ(site.Port(), port);
  EXPECT_TRUE(run.applier.WaitForRows(15));
}

// Feeds that yield nothing: a full cycle passes (the next cycle's odds request arrives) and no row exists.
TEST(FetchLoopTest, BrokenFeedsChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(FeedSite&)> breakIt;
  } cases[] = {
      {"match feed fails", [](FeedSite& s) { s.FailWith500(Feed::Match); }},
      {"odds feed fails", [](FeedSite& s) { s.FailWith500(Feed::Odds); }},
      {"garbage", [](FeedSite& s) { s.SendGarbage(); }},
  };
  // Each case gets a fresh site and loop; `run` is destroyed before `site` at the end of each
  // iteration.
  for (const Case& c : cases) {
    FeedSite site(20);
    c.breakIt(site);
    Running run;
    run.Start(site.Host());
    // A second odds request means the first cycle, both feeds included, is over.
    ASSERT_TRUE(site.WaitForArrivals(Feed::Odds, 2)) << c.name;
    EXPECT_EQ(run.applier.Handed(), 0) << c.name;
  }
}

TEST(FetchLoopTest, StopEndsTheLoopWhileARequestIsHeld) {
  FeedSite site(5);
  // The odds answer never comes, so the loop stays inside its first request.
  site.Hold(Feed::Odds);
  Running run;
  run.Start(site.Host());
  ASSERT_TRUE(site.WaitForArrivals(Feed::Odds, 1));
  run.thread.Stop();  // the 30-s time-out is not waited out: a hang here fails the test by its time limit
  EXPECT_FALSE(run.thread.Running());
}

}  // namespace
}  // namespace qarnis::live
