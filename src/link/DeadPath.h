#pragma once
// A path that silently drops every packet never closes a TCP connection by itself: without traffic nothing
// is noticed, and unacknowledged data is retried for a quarter of an hour. Keep-alive probes after a short
// silence, and a limit on how long sent data may stay unacknowledged, end such a connection within
// about twice the user time-out, whether or not anything is being sent.
#include <chrono>

namespace qarnis::link {

struct DeadPathOptions {
  std::chrono::seconds keepAliveIdle{20};        // silence before the first probe
  std::chrono::seconds keepAliveInterval{5};     // between probes
  int keepAliveCount = 4;                        // unanswered probes that end the connection
  std::chrono::milliseconds userTimeout{40000};  // sent data unacknowledged this long ends the connection
};

// Sets SO_KEEPALIVE, TCP_KEEPIDLE, TCP_KEEPINTVL, TCP_KEEPCNT and TCP_USER_TIMEOUT on a TCP socket; false
// when the system refused one of them.
bool ApplyDeadPathOptions(int fd, const DeadPathOptions& options);

}  // namespace qarnis::link
