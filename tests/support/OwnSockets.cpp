/*
 * Lets a test look into this process's own loopback TCP sockets without going through the code
 * that holds them. A socket is found by its peer port by scanning /proc/self/fd, then read through
 * kernel counters: queued bytes via ioctl, and received bytes and connection state via TCP_INFO.
 * WaitUntilOwnSocketRead combines these into a wait that ends once the expected bytes have arrived
 * and been read, and, optionally, once the peer has closed.
 */
#include "OwnSockets.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstdlib>
#include <string>

#include "WaitUntil.h"

namespace qarnis::testing {

namespace {

constexpr unsigned kCloseWait = 8;  // the kernel's TCP_CLOSE_WAIT, which no user header of linux/tcp.h names

// Fills `info` from the kernel; false when `fd` is not a TCP socket or the call fails.
bool Info(int fd, tcp_info& info) {
  socklen_t length = sizeof info;
  return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0;
}

}  // namespace

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

// Port 0 lets the kernel pick a free port, which getsockname then reads back into `port`.
int BoundLoopbackSocket(int& port, int flags) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | flags, 0);
  sockaddr_in a = LoopbackAddress(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

int OwnSocketConnectedTo(int port) {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int found = -1;
  // Each entry names a descriptor by number; ".", "..", and the descriptor opendir itself holds
  // are skipped.
  while (const dirent* entry = ::readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == ::dirfd(dir)) continue;
    int type = 0;
    socklen_t typeLength = sizeof type;
    // SO_TYPE fails for descriptors that are not sockets, which leaves only stream sockets.
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 ||
        type != SOCK_STREAM)
      continue;
    sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    if (::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) continue;
    if (peer.sin_family == AF_INET && ntohs(peer.sin_port) == port &&
        peer.sin_addr.s_addr == htonl(INADDR_LOOPBACK)) {
      found = static_cast<int>(fd);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

int UnreadBytes(int fd) {
  int n = 0;
  return ::ioctl(fd, SIOCINQ, &n) == 0 ? n : -1;
}

int UnsentBytes(int fd) {
  int n = 0;
  return ::ioctl(fd, SIOCOUTQ, &n) == 0 ? n : -1;
}

long long ReceivedBytes(int fd) {
  tcp_info info{};
  // The count covers every byte that arrived, read or not, so with UnreadBytes at 0 it means all
  // of them were read.
  return Info(fd, info) ? static_cast<long long>(info.tcpi_bytes_received) : -1;
}

bool PeerClosed(int fd) {
  tcp_info info{};
  return Info(fd, info) && info.tcpi_state == kCloseWait;
}

::testing::AssertionResult WaitUntilOwnSocketRead(int port, long long bytes, bool closed) {
  // The socket is looked up once, and the wait then polls only its counters.
  const int fd = OwnSocketConnectedTo(port);
  if (fd < 0)
    return ::testing::AssertionFailure() << "no socket of this process is connected to port " << port;
  return WaitUntil(
      [&] { return ReceivedBytes(fd) >= bytes && UnreadBytes(fd) == 0 && (!closed || PeerClosed(fd)); },
      std::to_string(bytes) + " bytes from port " + std::to_string(port) + " to be read" +
          (closed ? ", and its close" : ""));
}

}  // namespace qarnis::testing
