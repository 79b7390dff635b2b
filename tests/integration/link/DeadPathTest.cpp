// A path that drops every packet while the server stays up: in a network namespace of the test's own, an
// iptables rule silences the server's port, and the link must end by itself, as a lost connection does.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "LinkTestSupport.h"
#include "PrivateNamespaces.h"
#include "WaitUntil.h"
#include "link/Messages.h"
#include "link/ServerLink.h"

namespace qarnis::link::testing {
namespace {

using qarnis::testing::DroppedPort;

// Short stand-ins for the real values, so the test takes seconds: probes after 1 s, a 3 s user time-out.
const DeadPathOptions kShort{1s, 1s, 2, 3000ms};

const std::string& PrivateNetwork() {
  static const std::string why = qarnis::testing::EnterPrivateNetwork();
  return why;
}

TEST(DeadPath, ALinkOnADroppedPathEndsWithAClosingEvent) {
  if (!PrivateNetwork().empty()) GTEST_SKIP() << PrivateNetwork();
  struct Case {
    const char* what;
    bool sends;
  };
  for (const Case& c : {Case{"a silent link", false}, Case{"a link that sends", true}}) {
    DemoServer server({"--echo"});
    ASSERT_TRUE(server.Ready()) << c.what;
    Recorder r;
    ServerLink link;
    link.SetDeadPathOptions(kShort);
    ASSERT_TRUE(link.Connect(server.Port(), "127.0.0.1", r.For(link))) << c.what;
    // The path works before the drop.
    ASSERT_TRUE(link.Send("before"));
    ASSERT_TRUE(r.WaitForEvents(1)) << c.what;
    DroppedPort drop(server.Port());
    ASSERT_TRUE(drop.Active()) << "iptables refused the rule";
    if (c.sends) {
      ASSERT_TRUE(link.Send("into the void"));
    }
    EXPECT_TRUE(r.WaitForClosing(15s)) << c.what << ": no closing event although nothing gets through";
    // The link closes itself right after delivering the closing event.
    EXPECT_TRUE(qarnis::testing::WaitUntil([&] { return !link.IsOpen(); }, "the link to close")) << c.what;
    std::lock_guard lock(r.mutex);
    EXPECT_EQ(r.closings, 1) << c.what;
    EXPECT_TRUE(server.Running()) << c.what << ": the server was never the problem";
  }
}

// The demo server finds the dead path too: the account of the client it lost can log in again.
TEST(DeadPath, TheDemoServerLetsAClientOnADeadPathGo) {
  if (!PrivateNetwork().empty()) GTEST_SKIP() << PrivateNetwork();
  DemoServer server({"--push-interval", "0", "--dead-path", "1,1,2,3000"});
  ASSERT_TRUE(server.Ready());
  Recorder first;
  ServerLink cutOff;
  cutOff.SetDeadPathOptions(kShort);
  ASSERT_TRUE(cutOff.Connect(server.Port(), "127.0.0.1", first.For(cutOff)));
  ASSERT_TRUE(cutOff.Send(LoginRequest("demo", "demo123")));
  ASSERT_TRUE(first.WaitForEvents(2));  // accepted, then the first-login data
  {
    DroppedPort drop(server.Port());
    ASSERT_TRUE(drop.Active());
    ASSERT_TRUE(first.WaitForClosing(15s));
  }
  // The server may notice a moment after the client: a refusal that says "still logged in" is tried again.
  std::string reply;
  EXPECT_TRUE(qarnis::testing::WaitUntil(
      [&] {
        Recorder r;
        ServerLink again;
        if (!again.Connect(server.Port(), "127.0.0.1", r.For(again)) ||
            !again.Send(LoginRequest("demo", "demo123")) || !r.WaitForEvents(1, 5s))
          return false;
        std::lock_guard lock(r.mutex);
        reply = r.texts.empty() ? std::string() : r.texts[0];
        return CutReply(reply).Keyword() == keyword::LoginAccepted;
      },
      "the account to log in again", 20s))
      << "last reply: " << reply;
}

}  // namespace
}  // namespace qarnis::link::testing
