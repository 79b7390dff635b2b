/*
 * Runs the `qarnis_demo_tips_server` tool as a child process on a free loopback port. Its input
 * file, its log of received texts and its ready file all live in a temporary folder owned by the
 * object. Readiness means the ready file exists with content. `Scripted` writes a script and
 * launches once. `Serving` stores its options so `Start` and `Restart` relaunch with the same port
 * and files. `Received` reads the log file back line by line.
 */
#include "DemoTipsServer.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "WaitUntil.h"

namespace qarnis::testing {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  // An empty file does not count, so a ready file created but not yet written is not taken as
  // ready.
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

}  // namespace

std::unique_ptr<DemoTipsServer> DemoTipsServer::Scripted(const std::string& script, bool everyClient) {
  std::vector<std::string> args;
  // Without `--once` the script is played against every client.
  if (!everyClient) args.push_back("--once");
  // The constructor is private, so the factories call `new` directly.
  auto server = std::unique_ptr<DemoTipsServer>(new DemoTipsServer({}));
  // The script is written before the process starts, so the server finds it at launch.
  WriteFile(server->folder_.File("script.txt"), script);
  args.push_back("--script");
  args.push_back(server->folder_.File("script.txt"));
  // The port is picked before the launch and kept, so every relaunch reuses it.
  server->port_ = FreePort();
  args.insert(args.end(),
              {"--port", std::to_string(server->port_), "--received", server->folder_.File("received.txt"),
               "--ready-file", server->folder_.File("ready.txt")});
  server->process_ = std::make_unique<ToolProcess>(ToolPath("qarnis_demo_tips_server"), args);
  // A slow start is recorded as a test failure, but the server is still returned.
  EXPECT_TRUE(server->WaitUntilReady());
  return server;
}

std::unique_ptr<DemoTipsServer> DemoTipsServer::Serving(std::vector<std::string> extraArgs) {
  auto server = std::unique_ptr<DemoTipsServer>(new DemoTipsServer({}));
  server->port_ = FreePort();
  std::vector<std::string> args = {"--port",          std::to_string(server->port_),
                                   "--accounts",      server->folder_.File("accounts.txt"),
                                   "--received",      server->folder_.File("received.txt"),
                                   "--ready-file",    server->folder_.File("ready.txt"),
                                   "--push-interval", "0"};
  // Extra options come after the defaults.
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  server->args_ = args;
  server->Start();
  return server;
}

bool DemoTipsServer::Start() {
  ::unlink(folder_.File("ready.txt").c_str());
  process_ = std::make_unique<ToolProcess>(ToolPath("qarnis_demo_tips_server"), args_);
  return WaitUntilReady();
}

::testing::AssertionResult DemoTipsServer::WaitUntilReady() const {
  return WaitUntil([&] { return Exists(folder_.File("ready.txt")); }, "the demo tips server to listen",
                   std::chrono::seconds(5));
}

bool DemoTipsServer::Restart() {
  Stop();
  return Start();
}

void DemoTipsServer::Stop() {
  // Before any start there is no process, and `Stop` does nothing.
  if (process_) process_->Stop();
}

DemoTipsServer::DemoTipsServer(std::vector<std::string>) {}

std::vector<std::string> DemoTipsServer::Received() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(folder_.File("received.txt")));
  // Each line of the received file is one entry.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int DemoTipsServer::WaitForExit(int timeoutMs) {
  const bool ended = WaitUntil([&] { return !process_->Running(); }, "the demo tips server's script to end",
                               std::chrono::milliseconds(timeoutMs));
  // The exit status is read only once the process has ended; -1 means it was still running after
  // `timeoutMs`.
  return ended ? process_->LastStatus() : -1;
}

}  // namespace qarnis::testing
