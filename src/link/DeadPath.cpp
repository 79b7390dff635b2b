/*
 * Turns DeadPathOptions into socket options on one descriptor, converting each duration to the
 * integer the call takes: seconds for the keep-alive values, milliseconds for the user time-out.
 */
#include "link/DeadPath.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace qarnis::link {

bool ApplyDeadPathOptions(int fd, const DeadPathOptions& options) {
  const int on = 1;
  const int idle = static_cast<int>(options.keepAliveIdle.count());
  const int interval = static_cast<int>(options.keepAliveInterval.count());
  const int count = options.keepAliveCount;
  const unsigned userTimeout = static_cast<unsigned>(options.userTimeout.count());
  // Each later call sits before `&& ok`, so every option is still tried after one fails; the
  // result is false if any failed.
  bool ok = ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0;
  ok = ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 && ok;
  ok = ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0 && ok;
  ok = ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count) == 0 && ok;
  ok = ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout) == 0 && ok;
  return ok;
}

}  // namespace qarnis::link
