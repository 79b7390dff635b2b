// The real client started twice by the same user, each with a home of its own and the same runtime folder:
// the second start asks the first to come forward and ends with status 0, before it makes its folders or a
// connection; a lock left by a client that was killed is taken over by the next start.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "ToolProcess.h"
#include "WaitUntil.h"

namespace qarnis::testing {
namespace {

using namespace std::chrono_literals;

// The tips server's stand-in on a loopback address of its own (the client always uses port 19828): it
// accepts and counts connections and says nothing.
class CountingListener {
 public:
  CountingListener() {
    std::mt19937 random(std::random_device{}());
    for (int tries = 0; tries < 20 && fd_ < 0; ++tries) {
      host_ = "127.0.0." + std::to_string(100 + random() % 151);
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const int one = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(19828);
      ::inet_pton(AF_INET, host_.c_str(), &a.sin_addr);
      if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 8) == 0) {
        fd_ = fd;
      } else {
        ::close(fd);
      }
    }
    if (fd_ >= 0) thread_ = std::thread([this] { Run(); });
  }
  ~CountingListener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int c : accepted_) ::close(c);
    if (fd_ >= 0) ::close(fd_);
  }
  bool Listening() const { return fd_ >= 0; }
  const std::string& Host() const { return host_; }
  int Count() const { return count_.load(); }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      accepted_.push_back(c);
      ++count_;
    }
  }
  std::string host_;
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> count_{0};
  std::vector<int> accepted_;  // kept open: the client stays connected
};

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A home of the client's own; only the runtime folder is shared between starts.
class ClientHome {
 public:
  ClientHome(const TempFolder& runtime, const std::string& tipsHost) : runtime_(runtime.Path()) {
    if (tipsHost.empty()) return;  // a home the start must never get to write
    ::mkdir(Config().c_str(), 0700);
    ::mkdir((Config() + "/qarnis").c_str(), 0700);
    WriteFile(Config() + "/qarnis/Winsetb.ini", "[set]\r\nFWQ1=" + tipsHost + "\r\nBFZD=127.0.0.1:9\r\n");
    ::chmod((Config() + "/qarnis/Winsetb.ini").c_str(), 0600);
  }
  std::vector<std::string> Environment() const {
    return {"HOME=" + home_.Path(), "XDG_CONFIG_HOME=" + Config(), "XDG_DATA_HOME=" + home_.Path() + "/data",
            "XDG_RUNTIME_DIR=" + runtime_, "QT_QPA_PLATFORM=offscreen"};
  }
  std::string Config() const { return home_.Path() + "/config"; }

 private:
  TempFolder home_;
  std::string runtime_;
};

const char* const kClient = QARNIS_CLIENT;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Listening()) << "no free loopback address for port 19828";
    ::chmod(runtime_.Path().c_str(), 0700);
  }
  std::unique_ptr<ToolProcess> Start(const ClientHome& home) {
    return std::make_unique<ToolProcess>(kClient, std::vector<std::string>{}, home.Environment());
  }
  CountingListener server_;
  TempFolder runtime_;
};

TEST_F(SingleInstanceTest, ASecondStartRaisesTheFirstAndEndsBeforeItTouchesAnything) {
  ClientHome firstHome(runtime_, server_.Host());
  auto first = Start(firstHome);
  ASSERT_TRUE(WaitUntil([&] { return server_.Count() == 1; }, "the first client's start-up connection"));

  // A client that has run for an hour still holds its lock.
  const std::string lock = runtime_.File("qarnis-" + std::to_string(::getuid()) + ".lock");
  ASSERT_TRUE(Exists(lock));
  const timeval anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimes(lock.c_str(), anHourAgo), 0);

  ClientHome secondHome(runtime_, "");
  auto second = Start(secondHome);
  ASSERT_TRUE(WaitUntil([&] { return !second->Running(); }, "the second start to end by itself", 3s));
  EXPECT_EQ(second->LastStatus(), 0) << "the first client did not confirm it came forward";
  EXPECT_FALSE(Exists(secondHome.Config())) << "the second start made its settings folder";
  EXPECT_EQ(server_.Count(), 1) << "the second start connected to the server";
  EXPECT_TRUE(first->Running());
}

TEST_F(SingleInstanceTest, ALockLeftByAKilledClientIsTakenOverByTheNextStart) {
  ClientHome home(runtime_, server_.Host());
  auto crashed = Start(home);
  ASSERT_TRUE(WaitUntil([&] { return server_.Count() == 1; }, "the first client's start-up connection"));
  crashed->Kill();  // its lock file and socket stay behind

  auto next = Start(home);
  ASSERT_TRUE(WaitUntil([&] { return server_.Count() == 2; }, "the next start to run as the one client"));
  EXPECT_TRUE(next->Running());
  // And it is now the one that answers.
  ClientHome otherHome(runtime_, "");
  auto third = Start(otherHome);
  ASSERT_TRUE(WaitUntil([&] { return !third->Running(); }, "the third start to end by itself", 3s));
  EXPECT_EQ(third->LastStatus(), 0);
  EXPECT_EQ(server_.Count(), 2);
}

}  // namespace
}  // namespace qarnis::testing
