#pragma once
// The demo tips server: accounts, login, registration, password change and scheduled pushes, or a script
// of steps played against each client, or a plain echo.
#include <cstdint>
#include <string>

#include "link/DeadPath.h"

namespace qarnis::demo {

struct ServerOptions {
  int port = 19828;
  std::string host = "127.0.0.1";
  std::string accountsFile = "demo_accounts.txt";
  double pushIntervalSeconds = 20;  // 0: no scheduled pushes
  std::string scriptFile;
  std::string receivedFile;
  std::string sentFile;
  std::string readyFile;
  bool once = false;
  bool echo = false;
  int registrationsPerMinute = 3;
  int expectTimeoutMs = 10000;
  // The demo schedule, which the demo live-score server must be given alike.
  double timeScale = 1;
  std::uint32_t seed = 2015;
  std::string namesFile;             // empty: the built-in names
  long long clockOffsetSeconds = 0;  // added to the machine clock
  long long lastPick = INT64_MAX;    // no match picked that kicks off later than this
  // A client whose path went dead is let go like the client lets go of the server, so its account can log
  // in again from the new connection.
  link::DeadPathOptions deadPath;
};

// Runs until SIGTERM (or, scripted with --once, until the first client's script is over). Returns the exit
// status: 0 fine, 1 a script step failed, 2 ended before a script was played through, 3 could not listen.
int RunServer(const ServerOptions& options);

// "\r", "\n", "\t", "\\" and "\xHH" escapes; the UTF-8 text between them is converted to GBK.
std::string DecodeScriptText(const std::string& utf8WithEscapes);
// A received GBK text as one UTF-8 line: "\r", "\n" and "\\" escaped.
std::string EscapeForLog(const std::string& gbk);

}  // namespace qarnis::demo
