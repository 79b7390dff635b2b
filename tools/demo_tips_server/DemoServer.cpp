/*
 * Runs the demo tips server over IPv4 TCP in one of two modes. Without a script, each accepted
 * client gets its own thread running ServeTips. That thread answers login, registration and
 * password-change requests through one shared AccountBook. After a login it also wakes every push
 * interval to send what has changed, tracked in a per-connection Session against the shared,
 * read-only Service. With a script, one client at a time is driven by the steps in a file: expect,
 * send, sendraw, close, wait and accept. SIGTERM and SIGINT write to a self-pipe that every
 * blocking poll and WireConnection also watches. For that reason, RunServer sets up the pipe and
 * gDeadPath before any accept.
 */
#include "DemoServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "AccountBook.h"
#include "DemoData.h"
#include "WireConnection.h"
#include "link/Messages.h"
#include "settings/ClientVersion.h"
#include "text/GbkText.h"
#include "tips/HitRate.h"

namespace qarnis::demo {
namespace {

using namespace std::chrono_literals;
namespace kw = link::keyword;

// Self-pipe: the signal handler writes a byte to end [1]. Nothing in this file reads end [0], so
// once a stop arrives, every later check in this file still sees it.
int gStopPipe[2] = {-1, -1};
link::DeadPathOptions gDeadPath;  // set once before the first accept

// Uses only write, which is async-signal-safe; a failed write is ignored.
void OnTerm(int) {
  const char b = 1;
  [[maybe_unused]] ssize_t n = ::write(gStopPipe[1], &b, 1);
}

// Polls with a zero timeout, so it returns true once a stop byte is waiting and never blocks.
bool Stopped() {
  pollfd p{gStopPipe[0], POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

// Puts FieldSep only between items: {a} gives a, and {a, b} gives a, the separator, then b.
std::string Fields(std::initializer_list<std::string_view> fields) {
  std::string out;
  bool first = true;
  for (std::string_view f : fields) {
    if (!first) out += link::FieldSep;
    out += f;
    first = false;
  }
  return out;
}

// Appends each text, escaped onto one UTF-8 line, to a log file; an empty path turns logging off.
// The mutex keeps lines from different client threads whole, and the file is reopened for each
// line.
class Received {
 public:
  explicit Received(const std::string& path) : path_(path) {}
  void Note(const std::string& gbk) {
    if (path_.empty()) return;
    std::lock_guard lock(mutex_);
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    out << EscapeForLog(gbk) << '\n';
  }

 private:
  std::string path_;
  std::mutex mutex_;
};

// The demo service's clock and data, shared by all client threads (read only).
struct Service {
  // The notice period is 15 push intervals. A push interval of 0 or less falls back to 20, which
  // gives 300 seconds; an interval of 2 gives 30.
  explicit Service(const ServerOptions& o)
      : schedule(o.namesFile.empty() ? BuiltInFeedNames() : LoadFeedNames(o.namesFile), o.seed, o.timeScale),
        data(schedule, 15 * (o.pushIntervalSeconds > 0 ? o.pushIntervalSeconds : 20)),
        clockOffset(o.clockOffsetSeconds) {
    schedule.SetLastPick(o.lastPick);
  }
  // Wall-clock seconds, shifted by the configured clock offset.
  long long Now() const { return static_cast<long long>(std::time(nullptr)) + clockOffset; }

  DemoSchedule schedule;
  TipsData data;
  long long clockOffset;
};

// The login data carries the recent count of history for ordinary accounts and the full count for
// the special account.
constexpr std::size_t kRecentHistory = 50;
constexpr std::size_t kFullHistory = 150;

// What one logged-in client has been shown, so each tick sends only what changed since.
struct Session {
  // The time of the last completed tick or login; finished picks are looked up between it and now.
  long long lastCheck = 0;
  // The IDs of the list last sent; when the set of IDs changes, a new list is pushed.
  std::set<std::string> shownPicks;
  // The notice numbers last covered; a push happens only when the current number rises above them.
  long long noticeNumber = 0;
  long long serverNoticeNumber = 0;
};

std::set<std::string> PickIds(const std::vector<ScheduledMatch>& picks) {
  std::set<std::string> ids;
  for (const ScheduledMatch& m : picks) ids.insert(m.id);
  return ids;
}

// Every text a tips client is sent goes through here, so that --sent can list what was pushed.
Received* gSent = nullptr;

// Notes only the texts that were actually sent.
bool SendNoted(WireConnection& c, const std::string& text) {
  const bool sent = c.SendText(text);
  if (sent && gSent != nullptr) gSent->Note(text);
  return sent;
}

// Finished picks go to the history first, then the list without them; a notice or a server notice when
// their time has come.
bool Tick(WireConnection& c, const Service& service, Session& session) {
  // If the clock has gone back before the last check, nothing is sent and lastCheck is kept, so a
  // later tick resumes from the same point.
  const long long now = service.Now();
  if (now < session.lastCheck) return true;
  // Each pick that finished since the last check is pushed as a history record of its own.
  for (const ScheduledMatch& m : service.schedule.FinishedPicks(session.lastCheck, now)) {
    if (!SendNoted(c, Fields({kw::HistoryPush, service.data.HistoryLine(m)}))) return false;
  }
  const std::vector<ScheduledMatch> picks = service.schedule.Recommendations(now);
  std::set<std::string> ids = PickIds(picks);
  // The lists are compared by ID only, so a new score or state within the same set of picks does
  // not resend the list.
  if (ids != session.shownPicks) {
    const bool sent = picks.empty()
                          ? SendNoted(c, Reply(kw::EmptyPush))
                          : SendNoted(c, Fields({kw::DataPush, service.data.RecommendationLines(now)}));
    if (!sent) return false;
    session.shownPicks = std::move(ids);
  }
  const long long notice = service.data.NoticeNumber(now);
  // If several notice periods have passed, only the latest notice is sent.
  if (notice > session.noticeNumber) {
    session.noticeNumber = notice;
    if (!SendNoted(c, Fields({kw::NoticePush, service.data.NoticeLine(notice)}))) return false;
  }
  const long long serverNotice = service.data.ServerNoticeNumber(now);
  if (serverNotice > session.serverNoticeNumber) {
    session.serverNoticeNumber = serverNotice;
    if (!SendNoted(c, Fields({kw::ServerNotice, service.data.ServerNoticeText(serverNotice)}))) return false;
  }
  // lastCheck advances only after every push has succeeded. A failed send returns false, and
  // ServeTips then leaves its loop.
  session.lastCheck = now;
  return true;
}

// Before login the loop waits with no time limit. After login it waits until nextPush, and each
// time-out runs a Tick. A request is split into its keyword and a list of arguments cut at the
// sub-separator; a missing argument reads as an empty string. When the connection closes or the
// server stops, Logout removes any login held by this connection.
void ServeTips(WireConnection& c, AccountBook& book, Received& received, const ServerOptions& o,
               const Service& service) {
  const std::string peer = c.Peer();
  bool loggedIn = false;
  Session session;
  // Stays at the maximum until login; the wait is only computed while logged in.
  auto nextPush = std::chrono::steady_clock::time_point::max();
  const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(o.pushIntervalSeconds));
  for (;;) {
    std::chrono::milliseconds wait{-1};
    if (loggedIn && o.pushIntervalSeconds > 0) {
      // Clamped at zero, so an overdue push times out at once instead of being given a negative
      // wait.
      wait = std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(
                               nextPush - std::chrono::steady_clock::now()));
    }
    std::string text;
    const WireConnection::Result r = c.Receive(text, wait);
    if (r == WireConnection::Result::Closed || r == WireConnection::Result::Stopped) break;
    if (r == WireConnection::Result::TimedOut) {
      if (!Tick(c, service, session)) break;
      nextPush = std::chrono::steady_clock::now() + interval;
      continue;
    }
    received.Note(text);
    // Echo mode sends each text back unchanged and skips all request handling.
    if (o.echo) {
      c.SendText(text);
      continue;
    }
    const link::ReplyFields f = link::CutReply(text);
    if (!f.HadSeparator()) continue;  // "cs" and anything else without fields
    const std::vector<std::string> sub = text::Split(f[1], link::SubSep);
    auto at = [&](std::size_t i) { return i < sub.size() ? sub[i] : std::string(); };
    if (f.Keyword() == kw::Login) {
      bool accepted = false;
      // &c identifies this connection in the AccountBook; the same pointer is passed to Logout at
      // the end.
      std::string reply = book.Login(at(0), at(1), &c, accepted);
      // A refused login leaves loggedIn as it was, so the client can try again.
      if (!accepted) {
        SendNoted(c, reply);
        continue;
      }
      const long long now = service.Now();
      // The special account keeps its whole history, in the login reply and in the first data alike, so
      // its file and its counts stay the full record.
      const bool special = at(0) == tips::kSpecialAccount;
      const std::string history = service.data.HistoryLines(now, special ? kFullHistory : kRecentHistory);
      SendNoted(c, Fields({kw::LoginAccepted, settings::kClientVersion, "http://127.0.0.1/qarnis/download",
                           "VIP", special ? history : std::string()}));
      // Sent after the accept reply, this record carries the list, the history and this week's
      // notices together.
      SendNoted(c, Fields({kw::FirstLoginData, service.data.RecommendationLines(now), history,
                           service.data.NoticeLines(now)}));
      // The session is primed with what the login data just showed, so the first tick sends only
      // later changes.
      session.lastCheck = now;
      session.shownPicks = PickIds(service.schedule.Recommendations(now));
      session.noticeNumber = service.data.NoticeNumber(now);
      session.serverNoticeNumber = service.data.ServerNoticeNumber(now);
      loggedIn = true;
      nextPush = std::chrono::steady_clock::now() + interval;
    } else if (f.Keyword() == kw::Registration) {
      SendNoted(c, book.Register(sub, peer, o.registrationsPerMinute));
    } else if (f.Keyword() == kw::PasswordChange) {
      SendNoted(c, book.ChangePassword(sub));
    }
  }
  book.Logout(&c);
}

// Accepts only a numeric IPv4 address as the host, since the address is parsed with inet_pton.
// SO_REUSEADDR lets the port be bound again while old connections linger. On any failure the
// socket is closed and -1 is returned.
int Listen(const ServerOptions& o) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(o.port));
  if (::inet_pton(AF_INET, o.host.c_str(), &addr.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Next client, or -1 when stopping. A connection that closes at once without a byte is a readiness probe
// (a test waiting for the port), not a client; the script skips it.
int AcceptClient(int listenFd, bool skipProbes) {
  for (;;) {
    pollfd p[2] = {{listenFd, POLLIN, 0}, {gStopPipe[0], POLLIN, 0}};
    // A failed poll, such as one interrupted by the stop signal, loops back; on the next pass the
    // stop pipe is readable, and -1 is returned.
    if (::poll(p, 2, -1) < 0) continue;
    if ((p[1].revents & POLLIN) != 0) return -1;
    // A failed accept is retried.
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    link::ApplyDeadPathOptions(fd, gDeadPath);
    if (skipProbes) {
      pollfd q{fd, POLLIN, 0};
      char b;
      // Waits up to 100 ms. A peek that returns 0 means the peer closed without sending data. A
      // client that sends data, or stays silent for 100 ms, is kept, and the peeked byte remains
      // unread.
      if (::poll(&q, 1, 100) > 0 && ::recv(fd, &b, 1, MSG_PEEK) == 0) {
        ::close(fd);
        continue;
      }
    }
    return fd;
  }
}

// Spaces, tabs and commas separate the digits. Any other non-hex character clears ok, but the hex
// digits around it are still collected. "0a, ff" gives the two bytes 0x0a and 0xff. An odd count
// of digits clears ok and leaves the last digit out.
std::string HexToBytes(const std::string& hex, bool& ok) {
  std::string out;
  std::string digits;
  for (char ch : hex) {
    if (std::isxdigit(static_cast<unsigned char>(ch)))
      digits += ch;
    else if (ch != ' ' && ch != '\t' && ch != ',')
      ok = false;
  }
  if (digits.size() % 2 != 0) ok = false;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

struct Step {
  std::string verb, argument;
  int line = 0;
};

// Each non-empty line not starting with # is split at its first space into a verb and an argument;
// a line without a space gets an empty argument. number counts every line, including skipped ones,
// so error messages point at the file line.
bool LoadScript(const std::string& path, std::vector<Step>& steps) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    steps.push_back(
        {line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1), number});
  }
  return true;
}

// Plays the script; 0 when every step passed, 1 on a failed step, 2 when stopped first.
int PlayScript(const std::vector<Step>& steps, int listenFd, Received& received, const ServerOptions& o,
               std::unique_ptr<WireConnection>& client) {
  auto fail = [](const Step& s, const std::string& why) {
    std::cerr << "script line " << s.line << " (" << s.verb << "): " << why << '\n';
    return 1;
  };
  for (const Step& s : steps) {
    if (Stopped()) return 2;
    // A step that needs a client first accepts one when none is open, so a script need not begin
    // with accept. An explicit accept always replaces the current client.
    const bool needsClient = s.verb == "expect" || s.verb == "send" || s.verb == "sendraw";
    if (s.verb == "accept" || (needsClient && (!client || !client->IsOpen()))) {
      const int fd = AcceptClient(listenFd, true);
      if (fd < 0) return 2;
      // Resetting the pointer destroys the previous connection object, if there was one.
      client = std::make_unique<WireConnection>(fd, gStopPipe[0]);
      if (s.verb == "accept") continue;
    }
    if (s.verb == "expect") {
      const std::string want = DecodeScriptText(s.argument);
      std::string got;
      // One received text must equal the decoded argument byte for byte.
      const auto r = client->Receive(got, std::chrono::milliseconds(o.expectTimeoutMs));
      if (r == WireConnection::Result::Stopped) return 2;
      if (r == WireConnection::Result::TimedOut) return fail(s, "time-out waiting for " + s.argument);
      if (r == WireConnection::Result::Closed) return fail(s, "client closed, expected " + s.argument);
      received.Note(got);
      if (got != want) return fail(s, "got " + EscapeForLog(got) + ", expected " + s.argument);
    } else if (s.verb == "send") {
      if (!client->SendText(DecodeScriptText(s.argument))) return fail(s, "write failed");
    } else if (s.verb == "sendraw") {
      bool ok = true;
      const std::string bytes = HexToBytes(s.argument, ok);
      if (!ok) return fail(s, "bad hex");
      if (!client->SendRaw(bytes)) return fail(s, "write failed");
    } else if (s.verb == "close") {
      if (client) client->Close();
    } else if (s.verb == "wait") {
      pollfd p{gStopPipe[0], POLLIN, 0};
      // Waits the argument in milliseconds and returns 2 if a stop arrives meanwhile. atoi turns
      // text that is not a number into 0.
      if (::poll(&p, 1, std::atoi(s.argument.c_str())) > 0) return 2;
    } else {
      return fail(s, "unknown step");
    }
  }
  return 0;
}

// Plays the whole script once per client. After the script, it keeps reading and noting texts
// until the client closes. Because client is declared fresh in each round, the next play accepts a
// new connection on its first step that needs one. With once set, it returns after the first
// round.
int RunScripted(const ServerOptions& o, int listenFd, Received& received) {
  std::vector<Step> steps;
  if (!LoadScript(o.scriptFile, steps)) {
    std::cerr << "cannot read script " << o.scriptFile << '\n';
    return 1;
  }
  for (;;) {
    std::unique_ptr<WireConnection> client;
    const int status = PlayScript(steps, listenFd, received, o, client);
    if (status != 0) return status;
    // Script done: keep the connection as it is until the client leaves, noting what it still sends.
    while (client && client->IsOpen()) {
      std::string text;
      const auto r = client->Receive(text, std::chrono::milliseconds(-1));
      if (r == WireConnection::Result::Stopped) return 0;
      if (r == WireConnection::Result::Text) received.Note(text);
    }
    if (o.once) return 0;
  }
}

// Threads are stored and joined only after accepting stops. book and service live on this stack
// frame, so they outlive every client thread.
int RunClients(const ServerOptions& o, int listenFd, Received& received) {
  AccountBook book(o.accountsFile);
  const Service service(o);
  std::mutex threadsMutex;
  std::vector<std::thread> threads;
  for (;;) {
    const int fd = AcceptClient(listenFd, false);
    if (fd < 0) break;
    std::lock_guard lock(threadsMutex);
    threads.emplace_back([fd, &book, &received, &o, &service] {
      WireConnection c(fd, gStopPipe[0]);
      ServeTips(c, book, received, o, service);
    });
  }
  for (std::thread& t : threads) t.join();
  return 0;
}

}  // namespace

std::string DecodeScriptText(const std::string& s) {
  std::string out;
  std::string run;
  auto flush = [&] {
    out += text::Utf8ToGbk(run);
    run.clear();
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      run += s[i];
      continue;
    }
    const char e = s[++i];
    if (e == 'r')
      run += '\r';
    else if (e == 'n')
      run += '\n';
    else if (e == 't')
      run += '\t';
    else if (e == '\\')
      run += '\\';
    else if (e == 'x' && i + 2 < s.size() + 0 && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
             std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      flush();
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      run += '\\';
      run += e;
    }
  }
  flush();
  return out;
}

// Converts to UTF-8 and escapes CR, LF and backslash, so each text stays on one log line and an
// escape can be told apart from a literal backslash.
std::string EscapeForLog(const std::string& gbk) {
  const std::string utf8 = text::GbkToUtf8(gbk);
  std::string out;
  for (char ch : utf8) {
    if (ch == '\r')
      out += "\\r";
    else if (ch == '\n')
      out += "\\n";
    else if (ch == '\\')
      out += "\\\\";
    else
      out += ch;
  }
  return out;
}

// Returns 3 when setup fails. SIGPIPE is ignored, so a write to a closed client fails with an
// error instead of ending the process. The ready file is written only after listen succeeds, so a
// client can connect as soon as the file appears.
int RunServer(const ServerOptions& o) {
  if (::pipe2(gStopPipe, O_CLOEXEC) != 0) return 3;
  struct sigaction sa {};
  sa.sa_handler = OnTerm;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  // Set before the first AcceptClient reads it, and not changed afterwards.
  gDeadPath = o.deadPath;
  const int listenFd = Listen(o);
  if (listenFd < 0) {
    std::cerr << "cannot listen on " << o.host << ':' << o.port << '\n';
    return 3;
  }
  if (!o.readyFile.empty()) std::ofstream(o.readyFile) << o.port << '\n';
  Received received(o.receivedFile);
  Received sent(o.sentFile);
  // Points at a local that outlives both run modes, since each mode returns, and RunClients joins
  // its threads, before sent is destroyed.
  gSent = &sent;
  const int status =
      o.scriptFile.empty() ? RunClients(o, listenFd, received) : RunScripted(o, listenFd, received);
  ::close(listenFd);
  return status;
}

}  // namespace qarnis::demo
