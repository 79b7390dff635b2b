// The desktop-session tests start their own session before the QApplication exists.
//   --platform=xcb|wayland   Xvfb with openbox, or weston's headless backend (default xcb)
//   --size=WxH               the screen (default 1366x768)
//   --panel=N                X11: a dock keeping N pixels free along the bottom edge (default 32)
// Without a --gtest_filter, each platform runs its own tests: Wayland* on Wayland, the others on X11 but
// LateTray*, which needs a process of its own.
// A machine that cannot give the session (no Xvfb, openbox, weston or dbus-daemon) reports the run as
// skipped (exit status 77) and says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "DesktopSession.h"
#include "SessionFixture.h"

namespace qarnis::testing {
namespace {
std::unique_ptr<DesktopSession> g_session;
std::string g_stderrFile;
}  // namespace
DesktopSession& Session() { return *g_session; }
std::string CapturedStderr() { return g_stderrFile.empty() ? std::string() : ReadFile(g_stderrFile); }
}  // namespace qarnis::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qarnis::testing::SessionOptions options;
  options.panelHeight = 32;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--platform=", 0) == 0) options.platform = arg.substr(11);
    if (arg.rfind("--size=", 0) == 0 &&
        std::sscanf(arg.c_str() + 7, "%dx%d", &options.width, &options.height) != 2)
      return 2;
    if (arg.rfind("--panel=", 0) == 0) options.panelHeight = std::atoi(arg.c_str() + 8);
  }
  if (options.platform == "wayland") options.panelHeight = 0;
  if (::testing::GTEST_FLAG(filter) == "*")
    ::testing::GTEST_FLAG(filter) = options.platform == "wayland" ? "Wayland*" : "-Wayland*:LateTray*";
  qarnis::testing::g_session = std::make_unique<qarnis::testing::DesktopSession>(options);
  if (!qarnis::testing::g_session->Ready()) {
    std::printf("SKIPPED: %s\n", qarnis::testing::g_session->Why().c_str());
    return 77;
  }
  // On Wayland the tests read what the client writes to its standard error; the test's own report goes to
  // standard output, and the capture is shown at the end.
  int savedStderr = -1;
  if (options.platform == "wayland") {
    qarnis::testing::g_stderrFile = qarnis::testing::g_session->Folder().File("client.stderr");
    const int fd =
        ::open(qarnis::testing::g_stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    savedStderr = ::dup(STDERR_FILENO);
    if (fd >= 0) ::dup2(fd, STDERR_FILENO);
  }
  int status = 0;
  {
    QApplication app(argc, argv);
    status = RUN_ALL_TESTS();
  }
  if (savedStderr >= 0) {
    ::dup2(savedStderr, STDERR_FILENO);
    const std::string captured = qarnis::testing::CapturedStderr();
    if (!captured.empty()) std::fprintf(stderr, "--- the client's stderr ---\n%s", captured.c_str());
  }
  qarnis::testing::g_session.reset();
  return status;
}
