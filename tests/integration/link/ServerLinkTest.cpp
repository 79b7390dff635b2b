/*
 * Integration tests of ServerLink against two kinds of peer. One is a raw loopback listener that
 * reads exactly what the link writes or sends crafted bytes at it. The other is the demo tips
 * server, driven by script files or by its own login, registration and push logic. The tests cover
 * argument checks and time-outs on connect, packet numbering and framing across reconnects and
 * full sockets, surviving hostile headers, delivery order with a single closing event, Close from
 * inside the callback or another thread, and the demo server's replies.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <fstream>
#include <functional>
#include <thread>

#include "DemoSchedule.h"
#include "LinkTestSupport.h"
#include "OwnSockets.h"
#include "SilentListener.h"
#include "link/Messages.h"
#include "link/Reassembler.h"
#include "text/GbkText.h"

namespace qarnis::link::testing {
namespace {

using qarnis::testing::BoundLoopbackSocket;
using qarnis::testing::SilentListener;

// Every call writes the same file name, so each script needs a TempFolder of its own that stays
// alive while the server reads it.
std::string WriteScript(const TempFolder& folder, const std::string& body) {
  const std::string path = folder.File("script.txt");
  qarnis::testing::WriteFile(path, body);
  return path;
}

// Scripts are written in UTF-8, but delivered texts are compared in GBK, which is what the demo
// server sends for them.
std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }
// A std::string copy of FieldSep, so it can be joined to other strings with operator+.
const std::string FS(FieldSep);

// A loopback listener of the test's own that reads raw bytes, to see exactly what the link writes.
class RawListener {
 public:
  RawListener() {
    // port_ gets its value only through this call, so Port() is valid once construction ends.
    fd_ = BoundLoopbackSocket(port_);
    ::listen(fd_, 8);
  }
  ~RawListener() { ::close(fd_); }
  int Port() const { return port_; }
  int Fd() const { return fd_; }
  int Accept() { return ::accept(fd_, nullptr, nullptr); }
  // Loops because recv may return fewer bytes than asked. It stops at n bytes, at end of stream or
  // on error, so a shorter result means the peer closed or failed, and the caller's comparison
  // then fails.
  static std::string ReadExactly(int fd, std::size_t n) {
    std::string out;
    char buf[4096];
    while (out.size() < n) {
      const ssize_t got = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
      if (got <= 0) break;
      out.append(buf, static_cast<std::size_t>(got));
    }
    return out;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Out-of-range ports (-1 and 65536), an empty callback, an empty host and an address with an octet
// above 255 must each fail without opening the link. The same link is then still able to connect.
TEST(ServerLinkConnect, RejectsBadArgumentsAtOnce) {
  RawListener listener;
  Recorder r;  // outlives the link, whose deliverer writes into it
  ServerLink link;
  struct Case {
    int port;
    std::string host;
    bool withCallback;
  };
  for (const Case& c : {Case{-1, "127.0.0.1", true}, Case{65536, "127.0.0.1", true},
                        Case{listener.Port(), "127.0.0.1", false}, Case{listener.Port(), "", true},
                        Case{listener.Port(), "127.0.0.256", true}}) {
    EXPECT_FALSE(link.Connect(c.port, c.host, c.withCallback ? r.For(link) : ServerLink::Callback{}))
        << c.port << " " << c.host;
    EXPECT_FALSE(link.IsOpen());
  }
  ASSERT_TRUE(link.Connect(listener.Port(), "127.0.0.1", r.For(link)));
  EXPECT_FALSE(link.Connect(listener.Port(), "127.0.0.1", r.For(link)));  // already open: untouched
  EXPECT_TRUE(link.IsOpen());
}

// FreePort gives a port with no listener, so the connect is refused.
TEST(ServerLinkConnect, RefusedPortFailsAndClosedLinkRefusesSend) {
  const int port = qarnis::testing::FreePort();
  Recorder r;  // outlives the link, whose deliverer writes into it
  ServerLink link;
  EXPECT_FALSE(link.Connect(port, "127.0.0.1", r.For(link)));
  EXPECT_FALSE(link.IsOpen());
  EXPECT_FALSE(link.Send("cs"));
  // Even an event that claims data gets nothing from Read on a closed link; out keeps its old
  // value.
  LinkEvent e{true, "x"};
  std::string out = "unchanged";
  EXPECT_FALSE(link.Read(&e, out));
  EXPECT_EQ(out, "unchanged");
}

TEST(ServerLinkConnect, HostNameIsLookedUp) {
  RawListener listener;
  Recorder r;  // outlives the link, whose deliverer writes into it
  ServerLink link;
  // The poll proves that the name-resolved connection reached this listener and not some other
  // socket.
  ASSERT_TRUE(link.Connect(listener.Port(), "localhost", r.For(link)));
  // The connection is the listener's: it accepts it, and the link's first text comes through it.
  pollfd waiting{listener.Fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 10000), 1) << "no connection reached the listener";
  const int server = listener.Accept();
  ASSERT_GE(server, 0);
  EXPECT_TRUE(link.Send("cs"));
  // The full length of the expected frame is requested, so a short or differently numbered frame
  // shows up as a mismatch.
  EXPECT_EQ(RawListener::ReadExactly(server, 42), FramePacket("0011", "cs"));
  ::close(server);
}

TEST(ServerLinkConnect, GivesUpAfterTheConnectTimeOut) {
  SilentListener silent;
  // SilentListener never accepts, so only the 300 ms connect time-out can end the attempt. Where
  // loopback accepts anyway, the test is skipped.
  if (!silent.Silent()) GTEST_SKIP() << "loopback accepts beyond the backlog here";
  Recorder r;  // outlives the link, whose deliverer writes into it
  ServerLink link;
  link.SetConnectTimeout(300ms);
  EXPECT_FALSE(link.Connect(silent.Port(), "127.0.0.1", r.For(link)));
  EXPECT_FALSE(link.IsOpen());
}

TEST(ServerLinkWire, NumbersRunOnAcrossConnectionsAndEmptyTextsUseNone) {
  RawListener listener;
  Recorder r;  // outlives the link, whose deliverer writes into it
  ServerLink link;
  ASSERT_TRUE(link.Connect(listener.Port(), "127.0.0.1", r.For(link)));
  int server = listener.Accept();
  // An empty text succeeds but puts nothing on the wire and takes no number, so the first frame
  // read is cs numbered 0011.
  EXPECT_TRUE(link.Send(""));
  EXPECT_TRUE(link.Send("cs"));
  EXPECT_EQ(RawListener::ReadExactly(server, 42), FramePacket("0011", "cs"));
  ::close(server);
  // Closing the server end must produce one closing event, after which the link closes itself and
  // refuses Send.
  ASSERT_TRUE(r.WaitForClosing());
  ASSERT_TRUE(WaitUntil([&] { return !link.IsOpen(); }, "the link to close"));
  EXPECT_FALSE(link.Send("cs"));

  // The numbering carries on across connections: the next text is 0012, not 0011 again.
  ASSERT_TRUE(link.Connect(listener.Port(), "127.0.0.1", r.For(link)));  // after a lost connection
  server = listener.Accept();
  EXPECT_TRUE(link.Send("cs"));
  EXPECT_EQ(RawListener::ReadExactly(server, 42), FramePacket("0012", "cs"));
  const std::string big(20000, 'b');
  EXPECT_TRUE(link.Send(big));
  // The expected wire form comes from FramePacket, so however a 20000-byte text is framed, that
  // framing is what must match byte for byte.
  const std::string wire = FramePacket("0013", big);
  EXPECT_EQ(RawListener::ReadExactly(server, wire.size()), wire);
  ::close(server);
}

// Short texts are written at once while the sender is idle and queued behind anything in flight; a socket
// that fills up half way through a text must not change a byte or a number of what reaches the server.
TEST(ServerLinkWire, TextsKeepTheirBytesAndNumbersWhenTheSocketFillsUp) {
  RawListener listener;
  Recorder r;
  ServerLink link;
  ASSERT_TRUE(link.Connect(listener.Port(), "127.0.0.1", r.For(link)));
  const int server = listener.Accept();
  std::string expected;
  // Yields numbers in the order the link assigns them, so expected holds every frame with the
  // number the link gives its text.
  MessageCounter counter;
  for (int i = 0; i < 3000; ++i) {
    // Mostly short texts, and a few long ones that always go through the sender thread.
    const std::size_t size = i % 500 == 7 ? 300000 : 4000;
    const std::string text(size, static_cast<char>('a' + i % 26));
    ASSERT_TRUE(link.Send(text));
    expected += FramePacket(counter.Next(), text);
  }
  // Nothing was read so far, so the socket filled long before the last text.
  EXPECT_EQ(RawListener::ReadExactly(server, expected.size()), expected);
  ::close(server);
}

// A server that sends what no sender of ours would: the link must keep its memory and stay usable.
TEST(ServerLinkHostile, OversizedHeadersAndEndlessPacketsLeaveTheLinkOpen) {
  struct Case {
    const char* name;
    std::function<std::string()> stream;
    std::vector<std::string> texts;
  };
  // A header whose piece length is 0xFFFFFFFF, followed by only 30 bytes. The link must drop it
  // without waiting for or keeping that much data, while kept, which came before it, is still
  // delivered.
  const std::string allOnes = EncodeHeader({"0012", 100, 0, 0xFFFFFFFFu});
  const Case cases[] = {
      {"piece length 0xFFFFFFFF right after a sub-packet",
       [&] { return FramePacket("0011", "kept") + allOnes + std::string(30, 'x'); },
       {"kept", "next"}},
      {"a packet kept one byte short of a total just under the cap",
       [] {
         // One below kMaxPacketSize. The last header announces total - 1 - sent bytes, one short
         // of what remains, so the packet never completes and the link holds almost the cap
         // without delivering anything from it.
         const std::uint32_t total = kMaxPacketSize - 1;
         std::string stream;
         // Room for the data, one header per full piece, and one extra piece as slack, so the
         // string does not reallocate while it grows.
         stream.reserve(total + total / kMaxPieceSize * kHeaderSize + kMaxPieceSize);
         const std::string piece(kMaxPieceSize, 'h');
         std::uint32_t index = 0;
         std::size_t sent = 0;
         // Full pieces are added while another whole piece still fits below total; sent counts the
         // data bytes written so far.
         for (; sent + kMaxPieceSize < total; sent += kMaxPieceSize)
           stream += EncodeHeader({"0061", total, index++, kMaxPieceSize}) + piece;
         const std::uint32_t last = total - 1 - static_cast<std::uint32_t>(sent);
         stream += EncodeHeader({"0061", total, index, last}) + piece.substr(0, last);
         return stream;
       },
       {"next"}},
  };
  for (const Case& c : cases) {
    RawListener listener;
    Recorder r;
    ServerLink link;
    ASSERT_TRUE(link.Connect(listener.Port(), "127.0.0.1", r.For(link)));
    const int server = listener.Accept();
    const std::string stream = c.stream();
    std::thread writer([&] {
      // send blocks while the link's socket is full, so the loop ends only when the kernel has
      // taken every byte or send fails. MSG_NOSIGNAL turns a closed peer into an error instead of
      // SIGPIPE.
      for (std::size_t done = 0; done < stream.size();) {
        const ssize_t put = ::send(server, stream.data() + done, stream.size() - done, MSG_NOSIGNAL);
        if (put <= 0) return;
        done += static_cast<std::size_t>(put);
      }
    });
    writer.join();
    // The next packet must come in a read of its own: the link drops what follows garbage in the same read.
    const int linkSocket = qarnis::testing::OwnSocketConnectedTo(listener.Port());
    ASSERT_GE(linkSocket, 0);
    // Once nothing is left unsent on the server side and nothing is left unread on the link's
    // socket, the link has consumed the whole stream and next can arrive on its own.
    ASSERT_TRUE(WaitUntil(
        [&] {
          return qarnis::testing::UnsentBytes(server) == 0 && qarnis::testing::UnreadBytes(linkSocket) == 0;
        },
        "the link to read the whole stream"))
        << c.name;
    const std::string next = FramePacket("0013", "next");
    ASSERT_EQ(::send(server, next.data(), next.size(), MSG_NOSIGNAL), static_cast<ssize_t>(next.size()));
    ASSERT_TRUE(WaitUntil(
        [&] {
          std::lock_guard lock(r.mutex);
          return !r.texts.empty() && r.texts.back() == "next";
        },
        "the text after the stream"))
        << c.name;
    EXPECT_TRUE(link.IsOpen()) << c.name;
    std::lock_guard lock(r.mutex);
    // The hostile stream must be dropped, not treated as a lost connection: there is no closing
    // event, and only the listed texts arrive.
    EXPECT_EQ(r.closings, 0) << c.name;
    EXPECT_EQ(r.texts, c.texts) << c.name;
    ::close(server);
  }
}

TEST(ServerLinkScript, TextsArriveInOrderAndServerCloseGivesOneClosingEvent) {
  TempFolder scriptFolder;
  std::string body = "expect cs\n";
  // 200 pushes, then a GBK text with fields, then a text holding a zero byte, then close. That
  // gives 202 texts and 203 events, the last of them the closing event.
  for (int i = 0; i < 200; ++i) body += "send push " + std::to_string(i) + "\n";
  body += "send 中文，，，，，字段\n";
  body += "send ab\\x00cd\n";
  body += "close\n";
  DemoServer server({"--script", WriteScript(scriptFolder, body), "--once"});
  ASSERT_TRUE(server.Ready());
  Recorder r;  // outlives the link, whose deliverer writes into it
  ServerLink link;
  ASSERT_TRUE(link.Connect(server.Port(), "127.0.0.1", r.For(link)));
  EXPECT_TRUE(link.Send("cs"));
  ASSERT_TRUE(r.WaitForClosing());
  std::lock_guard lock(r.mutex);
  ASSERT_EQ(r.texts.size(), 202u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(r.texts[static_cast<std::size_t>(i)], "push " + std::to_string(i));
  EXPECT_EQ(r.texts[200], G("中文") + FS + G("字段"));
  EXPECT_EQ(r.texts[201], "ab");  // cut at the zero byte
  // The event keeps all five bytes; only the text from Read stops at the zero.
  EXPECT_EQ(r.events[201].bytes, std::string("ab\0cd", 5));
  EXPECT_EQ(r.events.size(), 203u);
  EXPECT_FALSE(r.events.back().hasData);
  EXPECT_TRUE(WaitUntil([&] { return !link.IsOpen(); }, "the link to close"));
  EXPECT_EQ(server.Stop(), 0);
  // The server records each text it received on a line of its own.
  EXPECT_EQ(server.Received(), "cs\n");
}

TEST(ServerLinkScript, ClosingRequestsEndTheLinkAfterEarlierTexts) {
  struct Case {
    const char* name;
    std::string steps;
  };
  // Raw bytes sent as they stand. The test relies only on its case names and on the expected texts
  // below.
  const std::string closePacket = "45 4D 53 47 30 31 32 33 14 00 00 00 00 00 00 00 14 00 00 00 " +
                                  std::string("3C 4D 73 67 30 31 32 33 3E 30 3C 2F 4D 73 67 30 31 32 33 3E");
  const std::string okSub =
      "45 4D 53 47 30 30 31 31 16 00 00 00 00 00 00 00 16 00 00 00 "
      "3C 4D 73 67 30 30 31 31 3E 32 3C 2F 4D 73 67 30 30 31 31 3E 6F 6B";
  for (const Case& c : {
           // wait 60000 keeps the server's side open, so the closing event can only come from what
           // the link read.
           Case{"stated length 0", "send before\nsendraw " + closePacket + "\nwait 60000\n"},
           Case{"garbage after a sub-packet",
                "send before\nsendraw " + okSub + " " + std::string(60, '6') + "\nwait 60000\n"},
       }) {
    TempFolder scriptFolder;
    DemoServer server({"--script", WriteScript(scriptFolder, "accept\n" + c.steps), "--once"});
    ASSERT_TRUE(server.Ready());
    Recorder r;
    ServerLink link;
    ASSERT_TRUE(link.Connect(server.Port(), "127.0.0.1", r.For(link)));
    ASSERT_TRUE(r.WaitForClosing()) << c.name;
    EXPECT_TRUE(WaitUntil([&] { return !link.IsOpen(); }, "the link to close")) << c.name;
    std::lock_guard lock(r.mutex);
    std::vector<std::string> expected = {"before"};
    // Only the garbage case delivers the text of the sub-packet that comes before the garbage,
    // before the link ends.
    if (std::string(c.name) == "garbage after a sub-packet") expected.push_back("ok");
    EXPECT_EQ(r.texts, expected) << c.name;
    EXPECT_FALSE(r.events.back().hasData) << c.name;
  }
}

TEST(ServerLinkScript, GarbageAtTheStartIsDroppedAndTheLinkStaysOpen) {
  TempFolder scriptFolder;
  // The text after the garbage must come in a read of its own, so the server sends it only once the link
  // asks, after it has read the garbage.
  DemoServer server({"--script",
                     WriteScript(scriptFolder, "accept\nsendraw " + std::string(50, '7') +
                                                   "\nexpect go\nsend after\n"
                                                   "expect done\n"),
                     "--once"});
  ASSERT_TRUE(server.Ready());
  Recorder r;  // outlives the link, whose deliverer writes into it
  ServerLink link;
  ASSERT_TRUE(link.Connect(server.Port(), "127.0.0.1", r.For(link)));
  // The link must have read the garbage before go is sent, so the server's next text cannot share
  // a read with it.
  ASSERT_TRUE(qarnis::testing::WaitUntilOwnSocketRead(server.Port(), 25));  // 50 hex digits
  ASSERT_TRUE(link.Send("go"));
  ASSERT_TRUE(r.WaitForEvents(1));
  EXPECT_TRUE(link.IsOpen());
  // The link still sends after dropping the garbage; the server's record below confirms that both
  // texts arrived.
  EXPECT_TRUE(link.Send("done"));
  {
    std::lock_guard lock(r.mutex);
    EXPECT_EQ(r.texts, std::vector<std::string>{"after"});
  }
  EXPECT_TRUE(
      WaitUntil([&] { return server.Received() == "go\ndone\n"; }, "the server to receive go and done"));
  link.Close();
  EXPECT_EQ(server.Stop(), 0);
}

TEST(ServerLinkClose, CloseFromTheCallbackAndFromAnotherThreadNeverHangs) {
  TempFolder scriptFolder;
  const std::string script = WriteScript(scriptFolder, "accept\nsend one\nsend two\nwait 60000\n");

  // Inside the callback.
  {
    DemoServer server({"--script", script, "--once"});
    ASSERT_TRUE(server.Ready());
    ServerLink link;
    std::atomic<int> calls{0};
    // Close is called during the first event. The server also sends two, which must never reach
    // the callback after that.
    ASSERT_TRUE(link.Connect(server.Port(), "127.0.0.1", [&](const LinkEvent&) {
      ++calls;
      link.Close();
    }));
    ASSERT_TRUE(
        WaitUntil([&] { return calls.load() >= 1 && !link.IsOpen(); }, "the callback to close the link"));
    EXPECT_EQ(calls.load(), 1);  // the queued "two" is never delivered after the close
  }
  // From another thread while the callback is held, once the callback is let go.
  {
    DemoServer server({"--script", script, "--once"});
    ASSERT_TRUE(server.Ready());
    ServerLink link;
    std::mutex m;
    std::condition_variable cv;
    bool inside = false, release = false;
    // The callback blocks inside the deliverer until release is set. Because release stays true, a
    // later call for two returns at once.
    ASSERT_TRUE(link.Connect(server.Port(), "127.0.0.1", [&](const LinkEvent&) {
      std::unique_lock lock(m);
      inside = true;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
    }));
    {
      std::unique_lock lock(m);
      ASSERT_TRUE(cv.wait_for(lock, 20s, [&] { return inside; })) << "the callback to be entered";
      // The callback is let go before Close. Close must then return, leave the link closed and
      // make Send fail.
      release = true;
      cv.notify_all();
    }
    link.Close();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.Send("cs"));
  }
}

TEST(DemoServerTips, LoginRepliesAndFirstLoginData) {
  DemoServer server({"--push-interval", "0"});
  ASSERT_TRUE(server.Ready());
  struct Case {
    const char* account;
    const char* password;
    std::string firstKeyword;
    bool firstLoginData;
  };
  ServerLink holder;  // keeps "demo" logged in for the already-logged-in case
  Recorder holderRecorder;
  ASSERT_TRUE(holder.Connect(server.Port(), "127.0.0.1", holderRecorder.For(holder)));
  ASSERT_TRUE(holder.Send(LoginRequest("demo", "demo123")));
  // Two events: the accepted reply and the first-login data. After this, demo is logged in, for
  // the last case.
  ASSERT_TRUE(holderRecorder.WaitForEvents(2));

  for (const Case& c : {Case{"mossfield4", "qarnis4", "QARNDengLuOKHuiYuan", true},
                        Case{"mossfield4", "wrong", "QARNDengLuZhangHaoHuoMiMaR", false},
                        Case{"nobody", "x", "QARNDengLuZhangHaoHuoMiMaR", false},
                        Case{"frozen1", "frozen1", "QARNZhangHaoYiBeiFeng", false},
                        Case{"demo", "demo123", "QARNYiJingDengLuLeNo", false}}) {
    Recorder r;
    ServerLink link;
    ASSERT_TRUE(link.Connect(server.Port(), "127.0.0.1", r.For(link)));
    ASSERT_TRUE(link.Send(LoginRequest(c.account, c.password)));
    // An accepted login brings a second text with first-login data, so two events are awaited;
    // every other case brings one reply.
    ASSERT_TRUE(r.WaitForEvents(c.firstLoginData ? 2 : 1)) << c.account;
    std::lock_guard lock(r.mutex);
    const ReplyFields f = CutReply(r.texts[0]);
    EXPECT_EQ(f.Keyword(), c.firstKeyword) << c.account << "/" << c.password;
    if (c.firstKeyword == "QARNYiJingDengLuLeNo") {
      // That reply comes as a bare keyword with no field separator.
      EXPECT_FALSE(f.HadSeparator());
    }
    if (!c.firstLoginData) continue;
    // Fields of the accepted reply for this account, as the demo server sends them.
    EXPECT_EQ(f[1], "1.005");
    EXPECT_EQ(f[2], "http://127.0.0.1/qarnis/download");
    EXPECT_GE(text::Split(f[4], "\r\n").size(), 50u);  // the special account's full history
    const ReplyFields data = CutReply(r.texts[1]);
    EXPECT_EQ(data.Keyword(), "SouCiDengLu");
    for (const std::string& line : text::Split(data[1], "\r\n")) {
      EXPECT_GE(text::Split(line, "\xA3\xAC").size(), 14u);  // 13 fields, then the marker and the reasons
      EXPECT_TRUE(text::Contains(line, "\\\\Qarnis//"));
    }
    for (const std::string& line : text::Split(data[2], "\r\n")) {
      EXPECT_GE(text::Split(line, "\xA3\xAC").size(), 15u);
    }
    // Each line of the third data field splits by SubSep into exactly three parts.
    for (const std::string& line : text::Split(data[3], "\r\n"))
      EXPECT_EQ(text::Split(line, SubSep).size(), 3u);
  }
  // The server's record shows the login request as it arrived.
  EXPECT_NE(server.Received().find("QARNYongHuDengLu，，，，，mossfield4|||||qarnis4\n"), std::string::npos);
}

TEST(DemoServerTips, RegistrationAndPasswordReplies) {
  DemoServer server({"--push-interval", "0", "--register-limit", "3"});
  ASSERT_TRUE(server.Ready());
  Recorder r;  // outlives the link, whose deliverer writes into it
  ServerLink link;
  ASSERT_TRUE(link.Connect(server.Port(), "127.0.0.1", r.For(link)));
  // Worked example: with --register-limit 3, the first three registrations from this link (the
  // duplicate name among them) get their normal replies. The fourth gets a different keyword even
  // though its name is new. Each successful change sets a new password, so the final login uses
  // np3.
  const std::vector<std::pair<std::string, std::string>> exchanges = {
      {RegistrationRequest(G("新用户"), "pw1", "new@example.com", "13611112222"), "QARNZhuCeOK"},
      {RegistrationRequest(G("新用户"), "pw2", "x@example.com", "1"), "QARNZhangHaoYiCunZai"},
      {RegistrationRequest("other", "pw", "o@example.com", "2"), "QARNZhuCeOK"},
      {RegistrationRequest("third", "pw", "t@example.com", "3"), "QARNipZhuCeTaiKuai"},
      {PasswordChangeRequest(PasswordChangeMode::EmailAndMobile, "ghost", "a", "b", "c"),
       "QARNipXiuGaiMiMaNoZhangHao"},
      {PasswordChangeRequest(PasswordChangeMode::EmailAndMobile, G("新用户"), "new@example.com",
                             "13611112222", "np1"),
       "QARNipXiuGaiMiMaOK"},
      {PasswordChangeRequest(PasswordChangeMode::EmailOnly, G("新用户"), "wrong@example.com", "", "np2"),
       "QARNipXiuGaiMiMaRYouXiang"},
      {PasswordChangeRequest(PasswordChangeMode::EmailOnly, G("新用户"), "new@example.com", "", "np2"),
       "QARNipXiuGaiMiMaOK"},
      {PasswordChangeRequest(PasswordChangeMode::MobileOnly, G("新用户"), "", "13611112222", "np3"),
       "QARNipXiuGaiMiMaOK"},
      {LoginRequest(G("新用户"), "np3"), "QARNDengLuOKHuiYuan"},
  };
  for (std::size_t i = 0; i < exchanges.size(); ++i) {
    ASSERT_TRUE(link.Send(exchanges[i].first));
    // The server answers every request with exactly one text, so reply i is texts[i].
    ASSERT_TRUE(r.WaitForEvents(i + 1)) << i;
    std::lock_guard lock(r.mutex);
    EXPECT_EQ(CutReply(r.texts[i]).Keyword(), exchanges[i].second) << i;
  }
  // The account file stores the name and its last password, separated by a tab.
  EXPECT_NE(qarnis::testing::ReadFile(server.Folder().File("accounts.txt")).find("新用户\tnp3"),
            std::string::npos);
}

TEST(DemoServerTips, ScheduledPushesFollowTheLogin) {
  // Two seconds before a pick finishes: its history record, then the list without it; notices on their pace.
  const demo::DemoSchedule schedule(demo::BuiltInFeedNames());
  // The server's clock is set two seconds before the first recommended match finishes, so its
  // history record and the next recommendations push come shortly after login.
  const demo::ScheduledMatch pick = schedule.Recommendations(std::time(nullptr)).front();
  DemoServer server({"--push-interval", "0.05", "--now", std::to_string(schedule.FinishTime(pick) - 2)});
  ASSERT_TRUE(server.Ready());
  Recorder r;  // outlives the link, whose deliverer writes into it
  ServerLink link;
  ASSERT_TRUE(link.Connect(server.Port(), "127.0.0.1", r.For(link)));
  ASSERT_TRUE(link.Send(LoginRequest("demo", "demo123")));
  auto keywords = [&] {
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    for (const std::string& t : r.texts) out.emplace_back(CutReply(t).Keyword());
    return out;
  };
  auto seen = [&](const std::vector<std::string>& k, const char* keyword) {
    return std::find(k.begin(), k.end(), keyword) != k.end();
  };
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto k = keywords();
        return seen(k, "ShuJuTuiSong") && seen(k, "LiShiGongGao") && seen(k, "FuWuQiGongGao");
      },
      "a recommendations push, a notice and a server notice"));
  const std::vector<std::string> k = keywords();
  // At least the login reply, the first-login data and the three awaited keywords.
  ASSERT_GE(k.size(), 5u);
  EXPECT_EQ(k[0], "QARNDengLuOKHuiYuan");
  EXPECT_EQ(k[1], "SouCiDengLu");
  const auto history = std::find(k.begin(), k.end(), "LiShuDuiCuo");
  // The history record comes before the recommendations push that follows it.
  EXPECT_LT(history, std::find(k.begin(), k.end(), "ShuJuTuiSong"));
  EXPECT_FALSE(seen(k, "TuiSongKongShuJu"));  // picks are left to play
}

}  // namespace
}  // namespace qarnis::link::testing
