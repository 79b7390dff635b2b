// Demo live-score site on loopback: serves the odds feed and the match feed in GBK, from the demo schedule
// that the demo tips server shares, so its picks play out here. Ends on SIGTERM or SIGINT.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "FeedGenerator.h"

namespace {

// Printed to stdout for --help or -h, and to stderr with exit status 2 when parsing fails.
constexpr const char* kUsage = R"(usage: qarnis_demo_feed_server [options]

  --port N               port to listen on at 127.0.0.1 (default 19829)
  --matches N            matches listed in the feeds (default 300)
  --time-scale X         run the demo schedule X times faster (1 to 600, default 1); give the tips server
                         the same value, or its picks will not match the live list
  --seed N               the demo schedule's seed (default 2015); the same for both servers
  --clock-offset S       add S seconds to the machine clock (for tests)
  --now UNIX_SECONDS     start the clock at this time, then let it run (for tests)
  --names FILE           league and team names ("L<tab>league", "T<tab>team", UTF-8) instead of the built-in
                         ones; the tips server must be given the same file
  --fail-odds[=close]    answer the odds feed with status 500 (or drop the connection)
  --fail-matches[=close] the same for the match feed
  --delay-ms N           wait N ms before every answer
  --garbage              answer both feeds with random bytes
  --help                 this text
)";

// Close promises a body and sends none of it; Status500 sends a short HTML error page.
enum class Failure { None, Status500, Close };

// ParseOptions overwrites these in argument order, so a repeated option keeps its last value.
struct Options {
  int port = 19829;
  int matches = 300;
  std::string names;  // empty: the built-in names
  double timeScale = 1;
  unsigned long seed = 2015;
  long long clockOffset = 0;
  Failure failOdds = Failure::None;
  Failure failMatches = Failure::None;
  int delayMs = 0;
  bool garbage = false;
};

// Accepts only a whole base-10 string within [low, high] and leaves out untouched on failure;
// empty text fails because end stays at text.
bool ReadInt(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

long long RealSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// A valued option without a following argument reaches the last branch, like any unknown argument,
// and fails the whole parse.
bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasNext = i + 1 < argc;
    if (arg == "--port" && hasNext) {
      if (!ReadInt(argv[++i], 1, 65535, o.port)) return false;
    } else if (arg == "--matches" && hasNext) {
      if (!ReadInt(argv[++i], 0, 100000, o.matches)) return false;
    } else if (arg == "--delay-ms" && hasNext) {
      if (!ReadInt(argv[++i], 0, 600000, o.delayMs)) return false;
    } else if (arg == "--time-scale" && hasNext) {
      char* end = nullptr;
      o.timeScale = std::strtod(argv[++i], &end);
      // The negated range test also rejects NaN; text that is not a number parses as 0 and fails
      // the range.
      if (*end != '\0' || !(o.timeScale >= 1 && o.timeScale <= qarnis::demo::DemoSchedule::kMaxTimeScale))
        return false;
    } else if (arg == "--seed" && hasNext) {
      char* end = nullptr;
      o.seed = std::strtoul(argv[++i], &end, 10);
      // The bound matters where unsigned long is 64 bits, since the seed is later cast to 32 bits.
      if (*end != '\0' || o.seed > 0xFFFFFFFFul) return false;
    } else if ((arg == "--clock-offset" || arg == "--now") && hasNext) {
      char* end = nullptr;
      const long long value = std::strtoll(argv[++i], &end, 10);
      if (*end != '\0') return false;
      // --now becomes an offset from the real clock at parse time, so the clock runs on from that
      // moment; whichever of the two options comes last wins.
      o.clockOffset = arg == "--now" ? value - RealSeconds() : value;
    } else if (arg == "--names" && hasNext) {
      o.names = argv[++i];
    } else if (arg == "--fail-odds" || arg == "--fail-odds=500") {
      o.failOdds = Failure::Status500;
    } else if (arg == "--fail-odds=close") {
      o.failOdds = Failure::Close;
    } else if (arg == "--fail-matches" || arg == "--fail-matches=500") {
      o.failMatches = Failure::Status500;
    } else if (arg == "--fail-matches=close") {
      o.failMatches = Failure::Close;
    } else if (arg == "--garbage") {
      o.garbage = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // Scanned ahead of parsing, so help is printed even beside options that would fail.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Every handler reads time through this, so both feeds see the same offset clock.
  const auto NowSeconds = [&options] { return RealSeconds() + options.clockOffset; };

  // The signals are taken by one thread with sigwait, which may then stop the server safely.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  // The mask is set before the server or stopper thread starts, so all later threads inherit it.
  // The signals then stay pending until sigwait takes them, instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // The clock at launch anchors the generator's listed window; the names file is read only when
  // one is given.
  const qarnis::demo::FeedGenerator generator(
      options.names.empty() ? qarnis::demo::BuiltInFeedNames() : qarnis::demo::LoadFeedNames(options.names),
      options.matches, NowSeconds(), static_cast<std::uint32_t>(options.seed), options.timeScale);
  httplib::Server server;

  // failure and odds are copied per route, while options, generator and NowSeconds are referenced;
  // all of them live in main until listen returns.
  auto serve = [&](Failure failure, bool odds) {
    return [&, failure, odds](const httplib::Request&, httplib::Response& response) {
      // The delay applies to every answer, failures included.
      if (options.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
      if (failure == Failure::Close) {
        // Promise a body and drop the connection before any of it: the client sees a broken transfer.
        response.set_content_provider(1000, "text/plain",
                                      [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
      }
      if (failure == Failure::Status500) {
        response.status = 500;
        response.set_content("<html><body>500 Internal Server Error</body></html>", "text/html");
        return;
      }
      const long long now = NowSeconds();
      // Seeded by the current second, so requests within one second get the same bytes.
      if (options.garbage) {
        response.set_content(qarnis::demo::FeedGenerator::Garbage(static_cast<std::uint32_t>(now), 20000),
                             "application/octet-stream");
        return;
      }
      if (odds)
        response.set_content(generator.OddsBody(now), "text/xml; charset=gb2312");
      else
        response.set_content(generator.MatchBody(now), "application/x-javascript; charset=gb2312");
    };
  };
  server.Get("/vbsxml/goalBf3.xml", serve(options.failOdds, true));
  server.Get("/vbsxml/bfdata.js", serve(options.failMatches, false));
  server.Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("demo live-score site", "text/plain");
  });

  // server.stop makes the blocking listen return, after which main joins this thread.
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.stop();
  });

  // Blocks until stopped, or returns false when binding the address fails.
  const bool listened = server.listen("127.0.0.1", options.port);
  if (!listened) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", options.port);
    // Wake the stopper so the process can end.
    pthread_kill(stopper.native_handle(), SIGTERM);
  }
  stopper.join();
  // Exits 0 after a signal stop and 1 when listening failed.
  return listened ? 0 : 1;
}
