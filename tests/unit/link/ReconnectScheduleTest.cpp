#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "link/ClockJumpWatch.h"
#include "link/ReconnectSchedule.h"

namespace qarnis::link {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  ReconnectSchedule::Clock Fn() {
    return [this] { return now; };
  }
};

std::vector<long long> Delays(ReconnectSchedule& s, int count) {
  std::vector<long long> out;
  for (int i = 0; i < count; ++i) out.push_back(s.NextDelay().count());
  return out;
}

TEST(ReconnectSchedule, DelaysDoubleToTheCapWithinTheirJitter) {
  struct Case {
    double random;
    std::vector<long long> delays;
  };
  // 1, 2, 4 ... 32 s, then the 60 s cap; the jitter spreads each by a quarter, never past the cap.
  const Case cases[] = {
      {0.5, {1000, 2000, 4000, 8000, 16000, 32000, 52500, 52500, 52500}},
      {0.0, {750, 1500, 3000, 6000, 12000, 24000, 45000, 45000, 45000}},
      {0.999999, {1249, 2499, 4999, 9999, 19999, 39999, 59999, 59999, 59999}},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    ReconnectSchedule s({}, clock.Fn(), [&] { return c.random; });
    EXPECT_EQ(Delays(s, 9), c.delays) << "random " << c.random;
  }
}

TEST(ReconnectSchedule, AConnectionThatHeldTwentySecondsStartsTheDelaysAfresh) {
  struct Case {
    Ms held;
    bool connected;
    long long nextDelay;
  };
  const Case cases[] = {
      {20s, true, 1000},        // stable: back to the first delay
      {Ms(19999), true, 8000},  // dropped just before: the delays go on growing
      {1h, false, 8000},        // only failed attempts, however long: no reset
  };
  for (const Case& c : cases) {
    FakeClock clock;
    ReconnectSchedule s({}, clock.Fn(), [] { return 0.5; });
    ASSERT_EQ(Delays(s, 3), (std::vector<long long>{1000, 2000, 4000}));
    if (c.connected) s.Connected();
    clock.now += c.held;
    s.Lost();
    EXPECT_EQ(s.NextDelay().count(), c.nextDelay) << "held " << c.held.count() << " ms";
  }
}

TEST(ReconnectSchedule, TheMachinesRandomSourceSpreadsTheDelays) {
  ReconnectSchedule s;
  std::vector<long long> firsts;
  for (int i = 0; i < 200; ++i) {
    firsts.push_back(s.NextDelay().count());
    s.Reset();
  }
  const auto [low, high] = std::minmax_element(firsts.begin(), firsts.end());
  EXPECT_GE(*low, 750);
  EXPECT_LE(*high, 1250);
  // 200 draws over 500 ms: all on one side of the base would mean no jitter at all.
  EXPECT_LT(*low, 1000);
  EXPECT_GT(*high, 1000);
}

TEST(ClockJumpWatch, OnlyAWallClockRunningAheadOfTheMonotonicOneIsAResume) {
  struct Case {
    const char* what;
    Ms wallStep;
    Ms monotonicStep;
    bool jumped;
  };
  const Case cases[] = {
      {"both clocks ran alike", 5s, 5s, false},         {"a small time correction", Ms(5900), 5s, false},
      {"a two-minute suspend", 125s, 5s, true},         {"the clock set back", -3600s, 5s, false},
      {"the clock set an hour ahead", 3605s, 5s, true},
  };
  for (const Case& c : cases) {
    std::chrono::system_clock::time_point wall{};
    std::chrono::steady_clock::time_point monotonic{};
    ClockJumpWatch watch(
        10s, [&] { return wall; }, [&] { return monotonic; });
    wall += c.wallStep;
    monotonic += c.monotonicStep;
    EXPECT_EQ(watch.Jumped(), c.jumped) << c.what;
    // The next look measures from this one: the same jump is not told twice.
    wall += 5s;
    monotonic += 5s;
    EXPECT_FALSE(watch.Jumped()) << c.what;
  }
}

}  // namespace
}  // namespace qarnis::link
