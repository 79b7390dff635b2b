/*
 * Computes reconnect waits: each NextDelay draws a jittered wait around a base that then doubles
 * up to the cap. Connected and Lost record how long a connection held, so only one that lasted the
 * stable time resets the base.
 */
#include "link/ReconnectSchedule.h"

#include <algorithm>
#include <memory>
#include <random>

namespace qarnis::link {

namespace {

ReconnectSchedule::Random SeededRandom() {
  // The engine is shared so the lambda stays copyable as a std::function, and all copies draw from
  // one sequence.
  auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
  return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

}  // namespace

ReconnectSchedule::ReconnectSchedule(ReconnectPolicy policy)
    : ReconnectSchedule(
          policy, [] { return std::chrono::steady_clock::now(); }, SeededRandom()) {}

ReconnectSchedule::ReconnectSchedule(ReconnectPolicy policy, Clock clock, Random random)
    : policy_(policy), clock_(std::move(clock)), random_(std::move(random)), base_(policy.first) {
  // A cap below the first delay is raised to it, so the base never starts above the cap.
  policy_.cap = std::max(policy_.cap, policy_.first);
  policy_.jitter = std::clamp(policy_.jitter, 0.0, 1.0);
  base_ = std::min(policy_.first, policy_.cap);
}

std::chrono::milliseconds ReconnectSchedule::NextDelay() {
  const double base = static_cast<double>(base_.count());
  const double low = base * (1.0 - policy_.jitter);
  // With base 1000, jitter 0.25 and cap 60000, the wait lies in 750..1250 ms; only the upper bound
  // is clipped to the cap.
  const double high = std::min(base * (1.0 + policy_.jitter), static_cast<double>(policy_.cap.count()));
  const double r = std::clamp(random_(), 0.0, 1.0);
  const auto delay = std::chrono::milliseconds(static_cast<long long>(low + r * (high - low)));
  // Doubling after the draw makes the first call use the first delay itself.
  base_ = std::min(base_ * 2, policy_.cap);
  return delay;
}

void ReconnectSchedule::Connected() {
  connected_ = true;
  connectedAt_ = clock_();
}

void ReconnectSchedule::Lost() {
  // A Lost with no Connected before it leaves the base growing.
  if (connected_ && clock_() - connectedAt_ >= policy_.stable) Reset();
  connected_ = false;
}

void ReconnectSchedule::Reset() { base_ = std::min(policy_.first, policy_.cap); }

}  // namespace qarnis::link
