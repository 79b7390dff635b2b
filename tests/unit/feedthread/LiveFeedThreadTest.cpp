#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "WaitUntil.h"
#include "live/LiveFeedThread.h"

namespace qarnis::live {
namespace {

using namespace std::chrono_literals;
using qarnis::testing::StaysFalse;
using qarnis::testing::WaitUntil;

// A loop of our own that counts its passes through the pause point. While its gate is closed it stays inside
// the pass it is in, as during a long request, so a test knows exactly where the loop is when it pauses.
class CountingLoop {
 public:
  void Run(LiveFeedThread& thread) {
    while (thread.PausePoint()) {
      ++passes_;
      while (!open_) {
        if (!thread.Wait(1ms)) return;
      }
      if (!thread.Wait(1ms)) return;
    }
  }
  int Passes() const { return passes_; }
  void CloseGate() { open_ = false; }
  void OpenGate() { open_ = true; }

 private:
  std::atomic<int> passes_{0};
  std::atomic<bool> open_{true};
};

// The pause comes while the loop is inside a pass (its gate closed, as during a request): Pause must return
// at once, and the loop must stop at its next pause point, not before and not after it.
TEST(LiveFeedThread, PauseReturnsDuringAPassAndHoldsTheLoopAtItsNextPausePointUntilResume) {
  LiveFeedThread thread;
  CountingLoop loop;
  loop.CloseGate();
  thread.Start([&](LiveFeedThread& t) { loop.Run(t); });
  ASSERT_TRUE(WaitUntil([&] { return loop.Passes() == 1; }, "the first pass"));
  // Paused from a thread of its own: a Pause that waited for the loop would never return while the gate is
  // closed, and the test would hang instead of failing.
  std::atomic<bool> returned{false};
  std::thread pausing([&] {
    thread.Pause();
    returned = true;
  });
  const ::testing::AssertionResult pauseReturned =
      WaitUntil([&] { return returned.load(); }, "Pause to return while the pass is under way", 5s);
  loop.OpenGate();  // the pass under way ends; the next pause point holds the loop
  pausing.join();
  ASSERT_TRUE(pauseReturned);
  EXPECT_TRUE(thread.IsPaused());
  EXPECT_TRUE(StaysFalse([&] { return loop.Passes() > 1; }, "a pass while paused"));
  thread.Resume();
  EXPECT_TRUE(WaitUntil([&] { return loop.Passes() > 1; }, "a pass after the resume"));
  thread.Stop();
  EXPECT_FALSE(thread.Running());
}

TEST(LiveFeedThread, PauseIsAStateNotACount) {
  LiveFeedThread thread;
  CountingLoop loop;
  thread.Start([&](LiveFeedThread& t) { loop.Run(t); });
  thread.Pause();
  thread.Pause();
  thread.Resume();  // one resume undoes any number of pauses
  EXPECT_FALSE(thread.IsPaused());
  const int before = loop.Passes();
  EXPECT_TRUE(WaitUntil([&] { return loop.Passes() > before; }, "a pass after one resume of two pauses"));
  thread.Resume();  // resuming a running thread changes nothing
  EXPECT_FALSE(thread.IsPaused());
  thread.Stop();
}

TEST(LiveFeedThread, StopEndsAPausedThread) {
  LiveFeedThread thread;
  CountingLoop loop;
  thread.Pause();
  thread.Start([&](LiveFeedThread& t) { loop.Run(t); });
  EXPECT_TRUE(StaysFalse([&] { return loop.Passes() > 0; }, "a pass of a thread started paused"));
  thread.Stop();
  EXPECT_EQ(loop.Passes(), 0);
  EXPECT_FALSE(thread.Running());
}

TEST(LiveFeedThread, StopInterruptsALongWait) {
  LiveFeedThread thread;
  std::atomic<bool> waitResult{true};
  std::atomic<bool> waiting{false};
  thread.Start([&](LiveFeedThread& t) {
    waiting = true;
    waitResult = t.Wait(1h);
  });
  ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }, "the loop to start its long wait"));
  thread.Stop();
  EXPECT_FALSE(waitResult);
}

TEST(LiveFeedThread, AThreadTheSystemRefusesLeavesItStoppedAndUsable) {
  int attempts = 0;
  LiveFeedThread thread([&attempts](std::function<void()> body) -> std::thread {
    if (++attempts == 1)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  });
  CountingLoop loop;
  EXPECT_FALSE(thread.Start([&](LiveFeedThread& t) { loop.Run(t); }));
  EXPECT_FALSE(thread.Running());
  // Pause, resume and stop on a thread that never ran return at once.
  thread.Pause();
  thread.Resume();
  thread.Stop();
  EXPECT_EQ(loop.Passes(), 0);
  // A later start, once the system allows it, runs the loop.
  EXPECT_TRUE(thread.Start([&](LiveFeedThread& t) { loop.Run(t); }));
  EXPECT_TRUE(WaitUntil([&] { return loop.Passes() > 0; }, "a pass once the thread started"));
  thread.Stop();
  EXPECT_FALSE(thread.Running());
}

}  // namespace
}  // namespace qarnis::live
