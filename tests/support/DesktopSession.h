#pragma once
// A desktop session of the test's own, started before the QApplication exists: an X server with a window
// manager (Xvfb and openbox, and a panel along the bottom edge) or a Wayland compositor (weston's headless
// backend), a private session bus (dbus-daemon) and the fake desktop services on it. Everything it starts
// is ended by its PID when the object goes.
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "ToolProcess.h"

namespace qarnis::testing {

struct SessionOptions {
  std::string platform = "xcb";  // "xcb" or "wayland"
  int width = 1366;
  int height = 768;
  int panelHeight = 0;                // X11 only: a dock that keeps this strip free at the bottom
  std::vector<std::string> fakeArgs;  // extra options of qarnis_fake_desktop_bus
};

class DesktopSession {
 public:
  explicit DesktopSession(SessionOptions options);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // False when the machine cannot give the session; Why() then says what was missing.
  bool Ready() const { return why_.empty(); }
  const std::string& Why() const { return why_; }
  const SessionOptions& Options() const { return options_; }
  const TempFolder& Folder() const { return folder_; }
  std::string Display() const { return display_; }  // ":N" or the Wayland socket's name

 private:
  bool StartX();
  bool StartWeston();
  bool StartBus();
  bool Fail(const std::string& why);
  void AddPanel();

  SessionOptions options_;
  TempFolder folder_;
  std::string display_;
  std::string why_;
  std::unique_ptr<ToolProcess> server_;
  std::unique_ptr<ToolProcess> windowManager_;
  std::unique_ptr<ToolProcess> bus_;
  std::unique_ptr<ToolProcess> fake_;
  void* panelConnection_ = nullptr;  // the X connection that keeps the panel up
};

}  // namespace qarnis::testing
