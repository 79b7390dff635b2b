#pragma once
// The two live feeds served from inside a test, with counters and gates so a test can tell exactly where
// the fetch loop is: how many requests of each feed arrived, and a gate that holds a feed's answer.
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FeedGenerator.h"
#include "ToolProcess.h"
#include "WaitUntil.h"

namespace qarnis::live::testing {

class FeedSite {
 public:
  enum class Feed { Odds = 0, Match = 1 };

  // The generator gets the number of matches and the current time. A `port` of 0 binds any free
  // port; any other port is used as given, and `port_` becomes -1 if that bind fails.
  explicit FeedSite(int matches, int port = 0)
      : generator_(demo::BuiltInFeedNames(), matches, std::time(nullptr)) {
    Route("/vbsxml/goalBf3.xml", Feed::Odds);
    Route("/vbsxml/bfdata.js", Feed::Match);
    port_ = port == 0 ? server_.bind_to_any_port("127.0.0.1")
                      : (server_.bind_to_port("127.0.0.1", port) ? port : -1);
    // The listener runs on its own thread until `server_.stop()`; binding first means `port_` is
    // already known here.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Blocks (with a limit of 30000) until the port accepts connections, so the caller's first
    // request does not race the listener.
    qarnis::testing::WaitForPort(port_, 30000);
  }

  // Both gates are opened before stopping: a handler still waiting on a held feed would never
  // return, and `join` could then block.
  ~FeedSite() {
    Open(Feed::Odds);
    Open(Feed::Match);
    server_.stop();
    thread_.join();
  }

  int Port() const { return port_; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  const demo::FeedGenerator& Generator() const { return generator_; }

  // A held feed waits with its answer until opened.
  void Hold(Feed feed) { SetHeld(feed, true); }
  void Open(Feed feed) { SetHeld(feed, false); }
  // The flag is read only after the gate opens, so setting it while a request is held still turns
  // that answer into a 500. Nothing clears it, so every later answer of the feed is a 500 too.
  void FailWith500(Feed feed) {
    std::lock_guard lock(mutex_);
    fail_[Index(feed)] = true;
  }
  // One flag for both feeds; a feed set to fail answers 500 even when garbage is on.
  void SendGarbage() {
    std::lock_guard lock(mutex_);
    garbage_ = true;
  }

  // Waits until `count` requests of `feed` arrived (answered or not).
  ::testing::AssertionResult WaitForArrivals(Feed feed, int count) {
    // `Arrivals` takes the lock itself, so the predicate does not lock here.
    return qarnis::testing::WaitUntil([&] { return Arrivals(feed) >= count; },
                                      std::to_string(count) + " request(s) of the " + Name(feed) + " feed");
  }
  // Waits until `count` answers of `feed` were written.
  ::testing::AssertionResult WaitForAnswers(Feed feed, int count) {
    // Counted once the handler has set the content, which may be before the bytes reach the
    // client.
    return qarnis::testing::WaitUntil(
        [&] {
          std::lock_guard lock(mutex_);
          return answered_[Index(feed)] >= count;
        },
        std::to_string(count) + " answer(s) of the " + Name(feed) + " feed");
  }
  int Arrivals(Feed feed) {
    std::lock_guard lock(mutex_);
    return arrived_[Index(feed)];
  }
  // A copy taken under the lock, in arrival order across both feeds.
  std::vector<httplib::Request> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // Odds is 0 and Match is 1, the indices into the two-element arrays below.
  static int Index(Feed feed) { return static_cast<int>(feed); }
  static std::string Name(Feed feed) { return feed == Feed::Odds ? "odds" : "match"; }

  void SetHeld(Feed feed, bool held) {
    {
      std::lock_guard lock(mutex_);
      held_[Index(feed)] = held;
    }
    // Notifies after the lock is released. `notify_all` is used because handlers of both feeds and
    // the test's waits share this one condition variable and each re-checks its own predicate.
    changed_.notify_all();
  }

  void Route(const char* path, Feed feed) {
    // Runs on the server's worker threads, so two requests can be inside this handler at once.
    server_.Get(path, [this, feed](const httplib::Request& req, httplib::Response& res) {
      const int i = Index(feed);
      bool fail = false;
      bool garbage = false;
      {
        std::unique_lock lock(mutex_);
        // The arrival is counted and recorded before the gate, so `WaitForArrivals` sees a request
        // even while its answer is held.
        ++arrived_[i];
        requests_.push_back(req);
        changed_.notify_all();
        // The wait releases the mutex while held, letting the test call `Open`, `FailWith500` and
        // the counters meanwhile.
        changed_.wait(lock, [&] { return !held_[i]; });
        fail = fail_[i];
        garbage = garbage_;
      }
      const long long now = std::time(nullptr);
      if (fail) {
        res.status = 500;
        res.set_content("<html>500</html>", "text/html");
      } else if (garbage) {
        // The first argument differs between the two feeds within the same second.
        res.set_content(demo::FeedGenerator::Garbage(static_cast<std::uint32_t>(now) + i, 30000),
                        "text/plain");
      } else {
        res.set_content(feed == Feed::Odds ? generator_.OddsBody(now) : generator_.MatchBody(now),
                        "text/plain");
      }
      // The answer is counted only after the content is set, so `WaitForAnswers` means the
      // response is ready to be written.
      std::lock_guard lock(mutex_);
      ++answered_[i];
      changed_.notify_all();
    });
  }

  demo::FeedGenerator generator_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_[2] = {0, 0};
  int answered_[2] = {0, 0};
  bool held_[2] = {false, false};
  bool fail_[2] = {false, false};
  bool garbage_ = false;
  std::vector<httplib::Request> requests_;
};

}  // namespace qarnis::live::testing
