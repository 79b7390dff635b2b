// The link against paths that fail: the socket options that find a dead path, as the kernel reports them,
// and a connect to a host that never answers, ended by Close from another thread.
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "LinkTestSupport.h"
#include "SilentListener.h"
#include "WaitUntil.h"
#include "link/ServerLink.h"

namespace qarnis::link::testing {
namespace {

using qarnis::testing::SilentListener;
using qarnis::testing::WaitUntil;

// The socket of this process whose peer is 127.0.0.1:port: the link's own, found as any tool would.
int SocketTo(int port) {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int found = -1;
  while (const dirent* entry = ::readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    struct stat st {};
    if (fd <= 2 || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 && peer.sin_family == AF_INET &&
        ntohs(peer.sin_port) == port) {
      found = fd;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

int IntOption(int fd, int level, int name) {
  int value = -1;
  socklen_t len = sizeof value;
  return ::getsockopt(fd, level, name, &value, &len) == 0 ? value : -1;
}

struct ReadBack {
  int keepAlive, idle, interval, count, userTimeoutMs;
};

ReadBack OptionsOf(int fd) {
  return {IntOption(fd, SOL_SOCKET, SO_KEEPALIVE), IntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE),
          IntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), IntOption(fd, IPPROTO_TCP, TCP_KEEPCNT),
          IntOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT)};
}

// The dead-path options on the socket of a link connected to the demo server: the link's own, or `injected`.
ReadBack OptionsOfAConnectedLink(const std::optional<DeadPathOptions>& injected = std::nullopt) {
  DemoServer server({"--echo"});
  EXPECT_TRUE(server.Ready());
  Recorder r;  // outlives the link, whose deliverer writes into it
  ServerLink link;
  if (injected) link.SetDeadPathOptions(*injected);
  EXPECT_TRUE(link.Connect(server.Port(), "127.0.0.1", r.For(link)));
  const int fd = SocketTo(server.Port());
  EXPECT_GE(fd, 0) << "no socket of this process is connected to the server";
  return fd < 0 ? ReadBack{} : OptionsOf(fd);
}

TEST(DeadPathOptions, TheConnectedSocketFindsADeadPathWithinNinetySeconds) {
  const ReadBack o = OptionsOfAConnectedLink();
  EXPECT_EQ(o.keepAlive, 1);
  EXPECT_EQ(o.idle, 20);
  EXPECT_EQ(o.interval, 5);
  EXPECT_EQ(o.count, 4);
  EXPECT_EQ(o.userTimeoutMs, 40000);
  // Silent: the probes end it after idle + count × interval (the user time-out bounds them too). Sending:
  // data sent just before that ends it a user time-out later. Either way within the 90 s.
  const int silentEnd = std::min(o.idle + o.count * o.interval, o.userTimeoutMs / 1000);
  EXPECT_LE(silentEnd + o.userTimeoutMs / 1000, 90);
}

TEST(DeadPathOptions, InjectedValuesReachTheSocket) {
  const ReadBack o = OptionsOfAConnectedLink(DeadPathOptions{1s, 2s, 3, 2500ms});
  EXPECT_EQ(o.keepAlive, 1);
  EXPECT_EQ(o.idle, 1);
  EXPECT_EQ(o.interval, 2);
  EXPECT_EQ(o.count, 3);
  EXPECT_EQ(o.userTimeoutMs, 2500);
}

TEST(ConnectToASilentHost, CloseFromAnotherThreadEndsTheWaitingConnect) {
  SilentListener silent;
  if (!silent.Silent()) GTEST_SKIP() << "loopback accepts beyond the backlog here";
  Recorder r;
  ServerLink link;
  link.SetConnectTimeout(30s);  // far beyond the wait below: only Close can end the connect in time
  std::atomic<bool> done{false};
  std::atomic<bool> connected{true};
  std::thread attempt([&] {
    connected = link.Connect(silent.Port(), "127.0.0.1", r.For(link));
    done = true;
  });
  // A Close before the connect has begun finds nothing to end, so it is repeated until the connect returns.
  EXPECT_TRUE(WaitUntil(
      [&] {
        link.Close();
        return done.load();
      },
      "the connect to end after Close", 10s));
  attempt.join();
  EXPECT_FALSE(connected.load());
  EXPECT_FALSE(link.IsOpen());
  // The link is usable again afterwards.
  DemoServer server({"--echo"});
  ASSERT_TRUE(server.Ready());
  EXPECT_TRUE(link.Connect(server.Port(), "127.0.0.1", r.For(link)));
}

}  // namespace
}  // namespace qarnis::link::testing
