/*
 * Provides two helpers for link tests. Recorder hands out, through For, a callback that logs every
 * link event, the text Read gives for it and the number of events without data; its waits poll
 * these under the mutex. DemoServer starts the demo tips server on a free port, keeps its files in
 * a temporary folder of its own and waits for a non-empty ready file. A Recorder must outlive
 * every link whose callback it made, because that callback holds both this and the link by
 * reference.
 */
#pragma once
// A ServerLink callback that records events, and a demo server started for one test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "ToolProcess.h"
#include "WaitUntil.h"
#include "link/ServerLink.h"

namespace qarnis::link::testing {

using namespace std::chrono_literals;
using qarnis::testing::TempFolder;
using qarnis::testing::ToolPath;
using qarnis::testing::ToolProcess;
using qarnis::testing::WaitUntil;

struct Recorder {
  std::mutex mutex;
  std::vector<LinkEvent> events;
  std::vector<std::string> texts;  // what Read gave inside the callback
  int closings = 0;

  // Read runs outside the lock. The event, its text (only when Read succeeds) and the closing
  // count are then added under one lock, so a waiter never sees an event whose text is still
  // missing. Every event with hasData false counts as a closing.
  ServerLink::Callback For(ServerLink& link) {
    return [this, &link](const LinkEvent& e) {
      std::string text;
      const bool ok = link.Read(&e, text);
      std::lock_guard lock(mutex);
      events.push_back(e);
      if (ok) texts.push_back(text);
      if (!e.hasData) ++closings;
    };
  }
  ::testing::AssertionResult WaitForEvents(std::size_t n,
                                           std::chrono::milliseconds timeout = qarnis::testing::kDefaultWait) {
    // The predicate takes the mutex on each poll because the link's deliverer thread appends to
    // events at the same time.
    return WaitUntil(
        [&] {
          std::lock_guard lock(mutex);
          return events.size() >= n;
        },
        std::to_string(n) + " link event(s)", timeout);
  }
  ::testing::AssertionResult WaitForClosing(std::chrono::milliseconds timeout = qarnis::testing::kDefaultWait) {
    return WaitUntil(
        [&] {
          std::lock_guard lock(mutex);
          return closings > 0;
        },
        "the closing event", timeout);
  }
};

class DemoServer {
 public:
  explicit DemoServer(std::vector<std::string> extraArgs) {
    port_ = qarnis::testing::FreePort();
    // The port is picked before the process starts and passed to it. The fixed flags come first
    // and extraArgs are appended after them.
    std::vector<std::string> args = {
        "--port",     std::to_string(port_),        "--ready-file", folder_.File("ready"),
        "--received", folder_.File("received.txt"), "--accounts",   folder_.File("accounts.txt")};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    process_ = std::make_unique<ToolProcess>(ToolPath("qarnis_demo_tips_server"), args);
    const std::string ready = folder_.File("ready");
    // The outcome is stored rather than asserted, so each test decides with
    // ASSERT_TRUE(server.Ready()). A ready file that exists but is still empty counts as not ready
    // yet.
    ready_ = WaitUntil(
        [&] {
          struct stat st {};
          return ::stat(ready.c_str(), &st) == 0 && st.st_size > 0;
        },
        "the demo server to listen");
  }
  const ::testing::AssertionResult& Ready() const { return ready_; }
  int Port() const { return port_; }
  const TempFolder& Folder() const { return folder_; }
  std::string Received() const { return qarnis::testing::ReadFile(folder_.File("received.txt")); }
  int Stop() { return process_->Stop(); }
  bool Running() { return process_->Running(); }

 private:
  // Declared before process_, so it is destroyed after the process that writes into it.
  TempFolder folder_;
  int port_ = 0;
  std::unique_ptr<ToolProcess> process_;
  ::testing::AssertionResult ready_ = ::testing::AssertionFailure();
};

}  // namespace qarnis::link::testing
