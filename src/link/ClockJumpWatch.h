#pragma once
// Tells a resume from suspend: while the machine sleeps the monotonic clock stands still and the wall clock
// runs on, so at the next look the wall clock has moved further than the monotonic one.
#include <chrono>
#include <functional>

namespace qarnis::link {

class ClockJumpWatch {
 public:
  using WallClock = std::function<std::chrono::system_clock::time_point()>;
  using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

  // The machine's two clocks.
  explicit ClockJumpWatch(std::chrono::milliseconds threshold);
  ClockJumpWatch(std::chrono::milliseconds threshold, WallClock wall, MonotonicClock monotonic);

  // True when, since the last look, the wall clock ran ahead of the monotonic clock by more than the
  // threshold. A wall clock set back, or the small drift of time corrections, is no resume.
  bool Jumped();

 private:
  std::chrono::milliseconds threshold_;
  WallClock wall_;
  MonotonicClock monotonic_;
  std::chrono::system_clock::time_point lastWall_;
  std::chrono::steady_clock::time_point lastMonotonic_;
};

}  // namespace qarnis::link
