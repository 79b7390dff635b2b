#pragma once
// The one way tests wait: poll a condition until it holds or a deadline passes. The failure names what was
// awaited, so a test that times out says why instead of failing an unrelated check later.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace qarnis::testing {

inline constexpr std::chrono::milliseconds kDefaultWait{20000};
// How long a test watches for something that must not happen (a paused loop passing on, a held reply shown).
inline constexpr std::chrono::milliseconds kDefaultWatch{300};

inline void ShortPause() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

// Between two looks at the condition `idle` runs (a short sleep by default; Qt tests process events there).
inline ::testing::AssertionResult WaitUntil(const std::function<bool()>& condition, const std::string& what,
                                            std::chrono::milliseconds timeout = kDefaultWait,
                                            const std::function<void()>& idle = ShortPause) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return ::testing::AssertionFailure() << "waited " << timeout.count() << " ms for " << what;
    idle();
  }
  return ::testing::AssertionSuccess();
}

// The opposite check: `event` must not become true while it is watched for `watch`. Only "nothing happens"
// needs a length of time of its own; everything else waits for its condition with WaitUntil.
inline ::testing::AssertionResult StaysFalse(const std::function<bool()>& event, const std::string& what,
                                             std::chrono::milliseconds watch = kDefaultWatch,
                                             const std::function<void()>& idle = ShortPause) {
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + watch;
  for (;;) {
    if (event()) {
      const auto after =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      return ::testing::AssertionFailure() << what << " after " << after.count() << " ms";
    }
    if (std::chrono::steady_clock::now() >= end) return ::testing::AssertionSuccess();
    idle();
  }
}

}  // namespace qarnis::testing
