#pragma once
// A loopback listener that never answers a new connection: its accept queue is full, so the kernel drops
// every further handshake and a connect to it hangs until its own time-out, as with a host that is down.
#include <poll.h>
#include <unistd.h>

#include <vector>

#include "OwnSockets.h"

namespace qarnis::testing {

class SilentListener {
 public:
  SilentListener() {
    fd_ = BoundLoopbackSocket(port_, SOCK_CLOEXEC);
    ::listen(fd_, 0);
    const sockaddr_in a = LoopbackAddress(port_);
    for (int i = 0; i < 4; ++i) {
      const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(c, reinterpret_cast<const sockaddr*>(&a), sizeof a);
      fillers_.push_back(c);
    }
    // A fresh connect that still completes means this kernel does not hold handshakes back.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::connect(probe, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    pollfd p{probe, POLLOUT, 0};
    silent_ = ::poll(&p, 1, 500) == 0;
    ::close(probe);
  }
  ~SilentListener() {
    for (int c : fillers_) ::close(c);
    ::close(fd_);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  int Port() const { return port_; }
  // False on a kernel that accepts beyond the backlog; the test then cannot rely on a hanging connect.
  bool Silent() const { return silent_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
  bool silent_ = false;
};

}  // namespace qarnis::testing
