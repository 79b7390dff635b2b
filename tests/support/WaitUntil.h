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

// Between two looks at the condition `idle` runs (a short sleep by default; Qt tests process events there).
inline ::testing::AssertionResult WaitUntil(
    const std::function<bool()>& condition, const std::string& what,
    std::chrono::milliseconds timeout = kDefaultWait,
    const std::function<void()>& idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return ::testing::AssertionFailure() << "waited " << timeout.count() << " ms for " << what;
    idle();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qarnis::testing
