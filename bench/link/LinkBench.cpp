// Round trip and throughput of the link against the demo server in echo mode, each beside the same
// exchange over a plain loopback TCP socket echoed by a thread.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "ToolProcess.h"
#include "link/ServerLink.h"

namespace {

using qarnis::link::LinkEvent;
using qarnis::link::ServerLink;

// EchoPeer starts the demo server as a child process in echo mode on a free port and connects the
// link to it. The link's callback counts every byte it delivers into received_, guarded by m_. cv_
// wakes Exchange when enough bytes have come back.
class EchoPeer {
 public:
  EchoPeer() {
    // The last argument 0 keeps any QARNIS_TOOLS_DIR already set, so the built-in default applies
    // only when the variable is missing.
    setenv("QARNIS_TOOLS_DIR", QARNIS_TOOLS_DIR_DEFAULT, 0);
    port_ = qarnis::testing::FreePort();
    server_ = std::make_unique<qarnis::testing::ToolProcess>(
        qarnis::testing::ToolPath("qarnis_demo_tips_server"),
        std::vector<std::string>{"--port", std::to_string(port_), "--echo", "--exit-with-parent",
                                 "--accounts", "/tmp/qarnis-bench-accounts.txt"});
    // Connect is called only after the server accepts on the port, so the link does not race the
    // child's start-up.
    qarnis::testing::WaitForPort(port_, 10000);
    // The callback only adds sizes, so Exchange checks how many bytes came back, not what they
    // say.
    link_.Connect(port_, "127.0.0.1", [this](const LinkEvent& e) {
      std::lock_guard lock(m_);
      received_ += e.bytes.size();
      cv_.notify_all();
    });
  }
  // Sends `text` and waits until as many bytes came back.
  void Exchange(const std::string& text) {
    std::unique_lock lock(m_);
    // The target is set before sending, on top of all earlier exchanges: after three 20-byte round
    // trips received_ is 60, so want is 80. The lock is released during Send, so a callback that
    // fires while Send runs can still take m_.
    const std::size_t want = received_ + text.size();
    lock.unlock();
    link_.Send(text);
    lock.lock();
    // The predicate covers spurious wakeups and echoes that arrive in pieces, since each piece
    // only adds its own size.
    cv_.wait(lock, [&] { return received_ >= want; });
  }
  bool Ok() const { return link_.IsOpen(); }

 private:
  int port_ = 0;
  std::unique_ptr<qarnis::testing::ToolProcess> server_;
  ServerLink link_;
  std::mutex m_;
  std::condition_variable cv_;
  std::size_t received_ = 0;
};

// PlainPeer is a loopback TCP pair inside the process. One thread echoes whatever the accepted end
// receives, and another counts what the client end gets back. Exchange uses the same counting as
// EchoPeer.
class PlainPeer {
 public:
  PlainPeer() {
    int l = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port is left at zero, so bind picks a free one. getsockname then writes it back into a,
    // which connect uses.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
    ::listen(l, 1);
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // connect returns before accept runs because the kernel finishes the handshake into the
    // backlog of 1.
    peer_ = ::accept(l, nullptr, nullptr);
    ::close(l);
    // TCP_NODELAY on both ends stops Nagle's algorithm from holding back the small 20-byte writes,
    // which would inflate the round trip.
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(peer_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    echo_ = std::thread([this] {
      char buf[65536];
      for (;;) {
        const ssize_t n = ::recv(peer_, buf, sizeof buf, 0);
        // A return of 0 or an error ends the thread. The destructor's shutdown triggers this.
        if (n <= 0) return;
        // send may take only part of the buffer, so the rest is resent. MSG_NOSIGNAL turns a
        // closed peer into an error return instead of SIGPIPE.
        for (ssize_t done = 0; done < n;) {
          const ssize_t put = ::send(peer_, buf + done, static_cast<std::size_t>(n - done), MSG_NOSIGNAL);
          if (put <= 0) return;
          done += put;
        }
      }
    });
    reader_ = std::thread([this] {
      char buf[65536];
      for (;;) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return;
        std::lock_guard lock(m_);
        received_ += static_cast<std::size_t>(n);
        cv_.notify_all();
      }
    });
  }
  // shutdown unblocks both recv calls so the threads can be joined. The descriptors are closed
  // only after the joins, while no thread still uses them.
  ~PlainPeer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::shutdown(peer_, SHUT_RDWR);
    echo_.join();
    reader_.join();
    ::close(fd_);
    ::close(peer_);
  }
  void Exchange(const std::string& text) {
    std::unique_lock lock(m_);
    const std::size_t want = received_ + text.size();
    lock.unlock();
    // One send cannot take 1 MiB at once, so the loop keeps sending while the echo and reader
    // threads drain both directions.
    for (std::size_t done = 0; done < text.size();) {
      done += static_cast<std::size_t>(::send(fd_, text.data() + done, text.size() - done, MSG_NOSIGNAL));
    }
    lock.lock();
    cv_.wait(lock, [&] { return received_ >= want; });
  }

 private:
  int fd_ = -1, peer_ = -1;
  std::thread echo_, reader_;
  std::mutex m_;
  std::condition_variable cv_;
  std::size_t received_ = 0;
};

// The peer is built before the timed loop, so starting the server and connecting are not measured.
template <typename Peer>
void RoundTrip20(benchmark::State& state) {
  Peer peer;
  const std::string text(20, 't');
  for (auto _ : state) peer.Exchange(text);
}

template <typename Peer>
void Throughput1MiB(benchmark::State& state) {
  Peer peer;
  const std::string text(1024 * 1024, 'm');
  for (auto _ : state) peer.Exchange(text);
  // Only the bytes sent are counted, not the echo: 10 iterations report 10 MiB, shown as a rate.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

// Real time is used because the work runs on other threads and in another process. Five
// repetitions report aggregates only, and RatioReporter takes its medians from them.
BENCHMARK_TEMPLATE(RoundTrip20, EchoPeer)
    ->Name("RoundTrip20/link_demo_server")
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(RoundTrip20, PlainPeer)
    ->Name("RoundTrip20/plain_socket")
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Throughput1MiB, EchoPeer)
    ->Name("Throughput1MiB/link_demo_server")
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Throughput1MiB, PlainPeer)
    ->Name("Throughput1MiB/plain_socket")
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Prints as usual, then the link's figures against the plain socket's from the same run (medians).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Output uses the default style on a terminal and the tabular layout otherwise.
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // function_name is the name given at registration, such as "Throughput1MiB/plain_socket".
      // The time is in the benchmark's display unit.
      if (run.aggregate_name == "median") median_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto ratio = [&](const std::string& of, const std::string& to) {
      const auto a = median_.find(of), b = median_.find(to);
      // A missing median or a non-positive divisor yields -1, which suppresses that line. For
      // throughput, plain 10 ms against link 20 ms gives 0.5.
      return a == median_.end() || b == median_.end() || a->second <= 0 ? -1.0 : b->second / a->second;
    };
    const double throughput = ratio("Throughput1MiB/link_demo_server", "Throughput1MiB/plain_socket");
    const double roundTrip = ratio("RoundTrip20/plain_socket", "RoundTrip20/link_demo_server");
    if (throughput > 0)
      std::printf("1 MiB throughput, link / plain socket: %.2f (goal: at least 0.5)\n", throughput);
    if (roundTrip > 0)
      std::printf("20-byte round trip, link / plain socket: %.2fx the time (goal: at most 2)\n", roundTrip);
  }

 private:
  std::map<std::string, double> median_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed its own flags, so anything left over is an unknown argument.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
