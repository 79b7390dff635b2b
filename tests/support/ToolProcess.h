#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace qarnis::testing {

// Path of a demo tool built beside the tests (the test runner sets QARNIS_TOOLS_DIR).
std::string ToolPath(const std::string& name);
// The source tree (QARNIS_SOURCE_DIR), for fixtures kept in the repository.
std::string SourcePath(const std::string& relative);

// A child process started by the test and ended, by its own PID, when this object goes.
class ToolProcess {
 public:
  // With a `logFile`, the child's standard output and error go there instead of the test's own. With
  // `endWithTest`, the child is sent SIGTERM when the test process dies, crashed or not (start it from the
  // test's main thread: the signal follows the thread that started it).
  ToolProcess(const std::string& program, const std::vector<std::string>& args,
              const std::string& logFile = {}, bool endWithTest = false);
  // With these "NAME=value" entries added to (or replacing those of) the test's own environment.
  ToolProcess(const std::string& program, const std::vector<std::string>& args,
              const std::vector<std::string>& environment);
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running();
  // Sends SIGTERM and waits for the child; returns its exit status (or -1).
  int Stop();
  // Ends the child at once, as a crash would, leaving whatever it held behind.
  void Kill();
  // The exit status seen when Running() found the child ended (-1 when killed by a signal).
  int LastStatus() const { return lastStatus_; }

 private:
  void Start(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& environment, const std::string& logFile, bool endWithTest);
  pid_t pid_ = -1;
  int lastStatus_ = -1;
};

// Waits until a TCP connect to 127.0.0.1:port succeeds, at most `timeoutMs`.
::testing::AssertionResult WaitForPort(int port, int timeoutMs = 30000);
// A loopback port that was free a moment ago.
int FreePort();

}  // namespace qarnis::testing
