/*
 * Starts tool programs as child processes with fork and execve, and tracks each child by the PID
 * kept in ToolProcess. Both constructors lead into Start, which builds argv and the merged
 * environment before forking, so the child only makes system calls until execve. Running reaps a
 * child that ended, without blocking, and records its status. Stop and Kill signal and reap the
 * child, and each sets the PID to -1 so that later calls and the destructor do nothing.
 * WaitForPort and FreePort probe loopback ports for tests that talk to a started tool.
 */
#include "ToolProcess.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "OwnSockets.h"
#include "WaitUntil.h"

extern char** environ;

namespace qarnis::testing {

std::string ToolPath(const std::string& name) {
  const char* dir = std::getenv("QARNIS_TOOLS_DIR");
  // With the variable unset the path is relative to the current directory, e.g. ToolPath("x")
  // gives "./tools/x".
  return std::string(dir != nullptr ? dir : "./tools") + "/" + name;
}

std::string SourcePath(const std::string& relative) {
  const char* dir = std::getenv("QARNIS_SOURCE_DIR");
  return std::string(dir != nullptr ? dir : ".") + "/" + relative;
}

ToolProcess::ToolProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& logFile, bool endWithTest) {
  // No environment entries are passed, so the child inherits the test's environment unchanged.
  Start(program, args, {}, logFile, endWithTest);
}

ToolProcess::ToolProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment) {
  // This form has no log file and no death signal: output goes to the test's own streams.
  Start(program, args, environment, {}, false);
}

void ToolProcess::Start(const std::string& program, const std::vector<std::string>& args,
                        const std::vector<std::string>& environment, const std::string& logFile,
                        bool endWithTest) {
  // Taken before fork. The child compares it with its parent's PID to find out whether the test
  // already died before the death signal was armed.
  const pid_t test = ::getpid();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // An inherited entry is dropped when any given entry has the same name (the text before '=').
    // The given entries are appended afterwards, so "PATH=/x" replaces the test's PATH rather than
    // adding a second one.
    for (const std::string& mine : environment) replaced = replaced || mine.substr(0, mine.find('=')) == name;
    if (!replaced) merged.push_back(entry);
  }
  merged.insert(merged.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (const std::string& e : merged) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    // If prctl fails, or the parent is already gone, no SIGTERM would ever come, so the child
    // exits with 127 instead of outliving the test.
    if (endWithTest && (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != test)) ::_exit(127);
    if (!logFile.empty()) {
      // The log is opened for appending, so several children or runs can share one file. If it
      // cannot be opened, output stays on the test's own streams.
      const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
      if (fd >= 0) {
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
      }
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
}

ToolProcess::~ToolProcess() { Stop(); }

bool ToolProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs. Only a return of the PID itself
  // means the child ended and has now been reaped.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    lastStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }
  return true;
}

int ToolProcess::Stop() {
  // A child that was stopped, killed, reaped by Running or never started gets no signal, and -1 is
  // returned.
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  // A child ended by a signal, including an unhandled SIGTERM, reports -1 rather than an exit
  // code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ToolProcess::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

::testing::AssertionResult WaitForPort(int port, int timeoutMs) {
  return WaitUntil(
      [port] {
        // Each look uses a fresh blocking socket. A refused connect returns at once, so WaitUntil
        // simply looks again.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in addr = LoopbackAddress(port);
        const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
      },
      "a listener on port " + std::to_string(port), std::chrono::milliseconds(timeoutMs));
}

int FreePort() {
  int port = 0;
  ::close(BoundLoopbackSocket(port));
  return port;
}

}  // namespace qarnis::testing
