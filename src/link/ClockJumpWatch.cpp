/*
 * Detects a clock jump by comparing how far each clock moved since the previous reading; the
 * constructor takes the first readings, so the first call measures from construction.
 */
#include "link/ClockJumpWatch.h"

namespace qarnis::link {

ClockJumpWatch::ClockJumpWatch(std::chrono::milliseconds threshold)
    : ClockJumpWatch(
          threshold, [] { return std::chrono::system_clock::now(); },
          [] { return std::chrono::steady_clock::now(); }) {}

ClockJumpWatch::ClockJumpWatch(std::chrono::milliseconds threshold, WallClock wall, MonotonicClock monotonic)
    : threshold_(threshold),
      wall_(std::move(wall)),
      monotonic_(std::move(monotonic)),
      lastWall_(wall_()),
      lastMonotonic_(monotonic_()) {}

bool ClockJumpWatch::Jumped() {
  const auto wall = wall_();
  const auto monotonic = monotonic_();
  // Wall up 65 s, monotonic up 5 s: ahead is 60 s, above a 5000 ms threshold; a wall clock set
  // back makes this negative.
  const auto ahead = (wall - lastWall_) - (monotonic - lastMonotonic_);
  lastWall_ = wall;
  lastMonotonic_ = monotonic;
  return ahead > threshold_;
}

}  // namespace qarnis::link
