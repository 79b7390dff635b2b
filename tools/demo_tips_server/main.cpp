// Demo tips server: a real peer for the client in the demo and in the tests. Loopback only.
#include <sys/prctl.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "DemoServer.h"

namespace {

// Printed for --help, and after the error line for an unknown option.
constexpr const char* kUsage = R"(usage: qarnis_demo_tips_server [options]

  --port N                 port to listen on (default 19828)
  --host 127.0.0.1         address to listen on; only loopback addresses (127.x.y.z) are accepted
  --accounts FILE          accounts file (default demo_accounts.txt): UTF-8 text, one account a line,
                           name<TAB>password<TAB>e-mail<TAB>mobile<TAB>active|frozen; a damaged line is
                           skipped; rewritten whole through a temporary file on every change; created with
                           the demo accounts (mossfield4/qarnis4, demo/demo123, 张伟/888888, frozen1/frozen1
                           frozen). Names are compared as the GBK bytes the client sends.
  --push-interval SECONDS  how often a logged-in client is brought up to date (default 20; 0 = never):
                           finished picks, changed recommendations; also sets the pace of the notices (one
                           every 15 intervals) and of the server notice (one every 45 intervals)
  --time-scale X           run the demo schedule X times faster (1 to 600, default 1); give the live-score
                           server the same value
  --seed N                 the demo schedule's seed (default 2015); the same for both servers
  --names FILE             league and team names instead of the built-in ones (as the live-score server)
  --clock-offset S         add S seconds to the machine clock (for tests)
  --now UNIX_SECONDS       start the clock at this time, then let it run (for tests)
  --last-pick UNIX_SECONDS pick no match that kicks off later (shows the service running out of tips)
  --register-limit N       registrations allowed per peer per minute (default 3)
  --echo                   send every received text straight back (for benchmarks)
  --script FILE            play a script of steps against each client instead of serving tips
  --once                   with --script: exit after the first client's script
  --expect-timeout MS      with --script: how long an expect step waits (default 10000)
  --dead-path I,V,C,T      keep-alive probes after I s of silence, every V s, C of them, and sent data
                           unacknowledged for T ms, end a client's connection (default 20,5,4,40000,
                           as the client); a client whose path went dead is let go, so it can log in again
  --received FILE          append every text received, as UTF-8, one per line (\r \n \\ escaped)
  --sent FILE              with tips: append every text sent to a client, as --received does
  --ready-file FILE        write the port into FILE once listening
  --exit-with-parent       end when the process that started the server ends (for tests)
  --help                   this text

Script steps, one per line (UTF-8; blank lines and lines starting with # are skipped):
  accept            wait for the next client (a step that needs a client accepts one by itself)
  expect TEXT       wait for TEXT from the client; a different text or a time-out fails the script
  send TEXT         send TEXT framed as the client expects
  sendraw HEX       write these bytes to the socket as they are (no framing)
  close             close the client connection
  wait MS           pause
TEXT is converted to GBK; the escapes \r \n \t \\ and \xHH (a raw byte) are understood.

Exit status: 0 fine, 1 a script step failed, 2 stopped before the script was played through,
3 could not listen. SIGTERM ends the server cleanly.
)";

// "I,V,C,T": four positive whole numbers.
bool ParseDeadPath(const std::string& v, qarnis::link::DeadPathOptions& out) {
  // Nothing is written to `out` until all four fields and the separators have passed. A rejected
  // value therefore leaves the defaults untouched.
  long long n[4] = {};
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    // Example: "20,5,4,40000" reads 20 (used 2), skips the comma at index 2, then 5, 4 and 40000,
    // and ends with `at` equal to the string length.
    n[i] = std::strtoll(v.c_str() + at, &end, 10);
    const std::size_t used = static_cast<std::size_t>(end - (v.c_str() + at));
    // used == 0 catches an empty or non-numeric field. The range 1 to 3600000 applies alike to the
    // seconds and the milliseconds fields.
    if (used == 0 || n[i] <= 0 || n[i] > 3600000) return false;
    at += used;
    if (i < 3) {
      if (at >= v.size() || v[at] != ',') return false;
      ++at;
    }
  }
  // Trailing text such as "20,5,4,40000x" is refused.
  if (at != v.size()) return false;
  out.keepAliveIdle = std::chrono::seconds(n[0]);
  out.keepAliveInterval = std::chrono::seconds(n[1]);
  out.keepAliveCount = static_cast<int>(n[2]);
  out.userTimeout = std::chrono::milliseconds(n[3]);
  return true;
}

bool NeedValue(int i, int argc, const char* name) {
  // The option at argv[i] needs argv[i + 1] as its value, so an option given last on the line is
  // an error.
  if (i + 1 < argc) return true;
  std::cerr << name << " needs a value\n";
  return false;
}

int BadValue(const std::string& name) {
  std::cerr << "bad value for " << name << "\n";
  // 64 is the status for command-line mistakes, kept apart from RunServer's 0 to 3.
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  qarnis::demo::ServerOptions o;
  // Options apply in order, and a repeated option overwrites the earlier value.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--echo") {
      o.echo = true;
    } else if (a == "--exit-with-parent") {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that crashes must not leave its server behind
    } else if (a == "--once") {
      o.once = true;
    } else if (a == "--port" || a == "--host" || a == "--accounts" || a == "--push-interval" ||
               a == "--script" || a == "--received" || a == "--sent" || a == "--ready-file" ||
               a == "--register-limit" || a == "--expect-timeout" || a == "--time-scale" || a == "--seed" ||
               a == "--names" || a == "--clock-offset" || a == "--now" || a == "--last-pick" ||
               a == "--dead-path") {
      if (!NeedValue(i, argc, a.c_str())) return 64;
      const std::string v = argv[++i];
      // atoi yields 0 for text that is not a number, and the port check below then refuses 0.
      if (a == "--port") o.port = std::atoi(v.c_str());
      if (a == "--host") o.host = v;
      if (a == "--accounts") o.accountsFile = v;
      // A value of 0, also the result of unparsable text, means no scheduled pushes.
      if (a == "--push-interval") o.pushIntervalSeconds = std::atof(v.c_str());
      if (a == "--script") o.scriptFile = v;
      if (a == "--received") o.receivedFile = v;
      if (a == "--sent") o.sentFile = v;
      if (a == "--ready-file") o.readyFile = v;
      if (a == "--register-limit") o.registrationsPerMinute = std::atoi(v.c_str());
      if (a == "--expect-timeout") o.expectTimeoutMs = std::atoi(v.c_str());
      if (a == "--names") o.namesFile = v;
      // A bad --dead-path ends the program; it never runs on defaults.
      if (a == "--dead-path" && !ParseDeadPath(v, o.deadPath)) return BadValue(a);
      char* end = nullptr;
      if (a == "--time-scale") {
        o.timeScale = std::strtod(v.c_str(), &end);
        // The negated range test also refuses NaN. Text such as "fast" leaves `end` at its first
        // character and is refused.
        if (*end != '\0' || !(o.timeScale >= 1 && o.timeScale <= 600)) return BadValue(a);
      } else if (a == "--seed") {
        const unsigned long seed = std::strtoul(v.c_str(), &end, 10);
        // The bound keeps the seed within std::uint32_t before the cast.
        if (*end != '\0' || seed > 0xFFFFFFFFul) return BadValue(a);
        o.seed = static_cast<std::uint32_t>(seed);
      } else if (a == "--clock-offset" || a == "--now" || a == "--last-pick") {
        const long long value = std::strtoll(v.c_str(), &end, 10);
        // An empty value must be refused separately, because strtoll leaves `end` on the
        // terminator and returns 0.
        if (*end != '\0' || v.empty()) return BadValue(a);
        if (a == "--clock-offset") o.clockOffsetSeconds = value;
        // --now is stored as an offset from the machine clock at parse time. Example: a value 3600
        // seconds ahead of now gives an offset of 3600. --now and --clock-offset share this field,
        // so the later one wins.
        if (a == "--now") o.clockOffsetSeconds = value - static_cast<long long>(std::time(nullptr));
        if (a == "--last-pick") o.lastPick = value;
      }
    } else {
      std::cerr << "unknown option " << a << "\n" << kUsage;
      return 64;
    }
  }
  // Any loopback address, so several demo servers can run side by side on the client's fixed port.
  if (o.host.rfind("127.", 0) != 0) {
    std::cerr << "only loopback addresses (127.x.y.z) are served\n";
    return 64;
  }
  if (o.port <= 0 || o.port > 65535) {
    std::cerr << "bad port\n";
    return 64;
  }
  // RunServer's status becomes the process exit status.
  return qarnis::demo::RunServer(o);
}
