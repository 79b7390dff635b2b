#pragma once
// When to try the tips server again after a lost connection or a failed attempt: a first delay that doubles
// up to a cap, spread by a random jitter so that many clients cut off together do not return together, and
// started afresh once a connection has held for a while.
#include <chrono>
#include <functional>

namespace qarnis::link {

struct ReconnectPolicy {
  std::chrono::milliseconds first{1000};
  std::chrono::milliseconds cap{60000};
  double jitter = 0.25;                     // each delay lies within ± this share of its base
  std::chrono::milliseconds stable{20000};  // a connection that held this long starts the delays afresh
};

class ReconnectSchedule {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Random = std::function<double()>;  // uniform in [0, 1)

  // The machine's monotonic clock and a seeded random source.
  explicit ReconnectSchedule(ReconnectPolicy policy = {});
  ReconnectSchedule(ReconnectPolicy policy, Clock clock, Random random);

  // The wait before the next attempt. Its base is the first delay, doubled at every call up to the cap; the
  // wait lies between base × (1 − jitter) and base × (1 + jitter), and never beyond the cap.
  std::chrono::milliseconds NextDelay();
  // A connection is up.
  void Connected();
  // The connection is gone: after one that held for the stable time the next delay is the first again;
  // after a shorter one the delays go on growing, so a server that accepts and drops at once is not hammered.
  void Lost();
  // The next delay is the first again.
  void Reset();

  const ReconnectPolicy& Policy() const { return policy_; }

 private:
  ReconnectPolicy policy_;
  Clock clock_;
  Random random_;
  std::chrono::milliseconds base_;
  std::chrono::steady_clock::time_point connectedAt_{};
  bool connected_ = false;
};

}  // namespace qarnis::link
