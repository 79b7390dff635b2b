/*
 * Builds a private desktop for a test. The constructor points the XDG runtime and config folders
 * into the session's temporary folder. It then starts either Xvfb with openbox (and an optional
 * bottom panel) or headless weston, and, only once that display is up, a private dbus-daemon
 * followed by the fake desktop services. Each step waits for a sign of readiness (a display
 * connection, a root property, a socket or a ready file), and stops waiting early when its process
 * dies. Failures go through Fail, which keeps the first reason, and the environment variables set
 * along the way are what the test's own application later reads.
 */
#include "DesktopSession.h"

#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "WaitUntil.h"

namespace qarnis::testing {
namespace {

// True whenever stat succeeds, so any kind of entry counts, sockets and lock files included.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Searches each PATH entry in order and returns the first executable match, or an empty string
// when none matches. Empty entries are skipped rather than taken as the current folder, and
// without PATH the search falls back to /usr/bin and /bin.
std::string Which(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The `<=` lets a trailing colon produce one last empty entry, which the empty check then skips;
  // e.g. "/a::/b" yields "/a", "" and "/b".
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = dir + "/" + program;
    if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

// Interns `name`, creating the atom if needed since only_if_exists is 0, and waits for the reply;
// a failed request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// Reads up to 64 32-bit items of a window property of any type; a missing property, or one not in
// 32-bit format, gives an empty vector.
std::vector<uint32_t> Cardinals(xcb_connection_t* c, xcb_window_t window, const char* property) {
  std::vector<uint32_t> values;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, Atom(c, property), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
  if (reply != nullptr && reply->format == 32) {
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    // The value length is counted in bytes, hence the division by four.
    values.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return values;
}

}  // namespace

DesktopSession::DesktopSession(SessionOptions options) : options_(std::move(options)) {
  // The runtime folder is made 0700 and becomes XDG_RUNTIME_DIR, where weston later puts its
  // socket; unsetting the desktop variables keeps the machine's own theme and desktop integration
  // out of the test.
  const std::string runtime = folder_.File("runtime");
  ::mkdir(runtime.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", folder_.File("config").c_str(), 1);
  ::unsetenv("QT_QPA_PLATFORMTHEME");
  ::unsetenv("XDG_CURRENT_DESKTOP");
  ::unsetenv("DESKTOP_SESSION");
  // Only "wayland" picks weston; any other platform string starts X. The bus starts only after a
  // display is up, so a failed display leaves why_ with the display's reason.
  const bool started = options_.platform == "wayland" ? StartWeston() : StartX();
  if (started) StartBus();
}

DesktopSession::~DesktopSession() {
  // The panel's connection goes first, and the panel window goes with it while openbox still runs.
  if (panelConnection_ != nullptr) xcb_disconnect(static_cast<xcb_connection_t*>(panelConnection_));
  // The other way round from the start: services, bus, window manager, display server.
  fake_.reset();
  bus_.reset();
  windowManager_.reset();
  server_.reset();
}

// Keeps only the first reason, so later steps that fail because an earlier one did cannot hide the
// cause; always returns false so callers can return its result.
bool DesktopSession::Fail(const std::string& why) {
  if (why_.empty()) why_ = why;
  return false;
}

bool DesktopSession::StartX() {
  const std::string xvfb = Which("Xvfb");
  const std::string openbox = Which("openbox");
  if (xvfb.empty() || openbox.empty())
    return Fail("Xvfb and openbox are needed (scripts/setup.sh installs them)");
  // Seeding with the PID gives test processes run side by side different sequences of display
  // numbers.
  std::mt19937 random(static_cast<unsigned>(::getpid()));
  for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
    // A number from 200 to 799; one whose socket or lock file already exists is skipped, and after
    // 20 tries without a live server the start fails.
    const int number = 200 + static_cast<int>(random() % 600);
    const std::string digits = std::to_string(number);
    const std::string name = std::string(":").append(digits);
    if (Exists(std::string("/tmp/.X11-unix/X").append(digits)) ||
        Exists(std::string("/tmp/.X").append(digits).append("-lock")))
      continue;
    // -noreset: the server would reset when the probe below disconnects, and refuse connections meanwhile.
    const std::string screen = std::to_string(options_.width) + "x" + std::to_string(options_.height) + "x24";
    // Each attempt replaces server_, so a failed try's Xvfb goes with the old object.
    server_ = std::make_unique<ToolProcess>(
        xvfb, std::vector<std::string>{name, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
        folder_.File("xvfb.log"), true);
    const bool up = WaitUntil(
        [&] {
          // A dead server ends the wait at once; the check after WaitUntil then rejects this
          // number.
          if (!server_->Running()) return true;
          xcb_connection_t* c = xcb_connect(name.c_str(), nullptr);
          const bool ok = xcb_connection_has_error(c) == 0;
          xcb_disconnect(c);
          return ok;
        },
        "Xvfb on " + name, std::chrono::seconds(10));
    // Running is checked again because the probe also returns true when Xvfb has exited.
    if (up && server_->Running()) display_ = name;
  }
  if (display_.empty()) return Fail("Xvfb did not start: " + ReadFile(folder_.File("xvfb.log")));
  ::setenv("DISPLAY", display_.c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);

  xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
  // Stored before the error check so that the destructor disconnects it even when the connection
  // failed.
  panelConnection_ = c;
  if (xcb_connection_has_error(c) != 0) return Fail("cannot connect to " + display_);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // The panel is up before the window manager, which takes it in with the windows it finds at its start.
  if (options_.panelHeight > 0) AddPanel();
  windowManager_ =
      std::make_unique<ToolProcess>(openbox, std::vector<std::string>{}, folder_.File("openbox.log"), true);
  // E.g. a screen 768 high with a 32-pixel panel leaves 736, the work-area height openbox must
  // report.
  const int freeHeight = options_.height - options_.panelHeight;
  const bool managed = WaitUntil(
      [&] {
        if (!windowManager_->Running()) return true;
        // _NET_WORKAREA holds x, y, width and height per desktop, so area[3] is the first
        // desktop's usable height; _NET_SUPPORTING_WM_CHECK appears once the window manager has
        // taken over the screen.
        const std::vector<uint32_t> area = Cardinals(c, root, "_NET_WORKAREA");
        return !Cardinals(c, root, "_NET_SUPPORTING_WM_CHECK").empty() && area.size() >= 4 &&
               static_cast<int>(area[3]) == freeHeight;
      },
      "openbox to manage the screen and leave the panel's strip free", std::chrono::seconds(10));
  if (!managed || !windowManager_->Running())
    return Fail("openbox did not start or left no room for the panel: " +
                ReadFile(folder_.File("openbox.log")));
  return true;
}

// Creates a full-width window panelHeight pixels high at the bottom edge, marks it as a dock and
// reserves its strip; it belongs to panelConnection_ and stays up as long as that connection does.
void DesktopSession::AddPanel() {
  auto* c = static_cast<xcb_connection_t*>(panelConnection_);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t panel = xcb_generate_id(c);
  const int h = options_.panelHeight;
  const uint32_t values[] = {0x404040};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, screen->root, 0,
                    static_cast<int16_t>(options_.height - h), static_cast<uint16_t>(options_.width),
                    static_cast<uint16_t>(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL, values);
  const xcb_atom_t dock = Atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                      &dock);
  // In _NET_WM_STRUT_PARTIAL order (left, right, top, bottom, then a start and end for each side),
  // only the bottom height h and its span from x 0 to width - 1 are set.
  const uint32_t strut[12] = {
      0, 0, 0, static_cast<uint32_t>(h), 0, 0, 0, 0, 0, 0, 0, static_cast<uint32_t>(options_.width - 1)};
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, Atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL,
                      32, 12, strut);
  // The older _NET_WM_STRUT takes the first four values of the same array.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, Atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                      strut);
  xcb_map_window(c, panel);
  // Flushing sends the requests now, before openbox starts and looks for existing windows.
  xcb_flush(c);
}

bool DesktopSession::StartWeston() {
  const std::string weston = Which("weston");
  if (weston.empty()) return Fail("weston is needed (scripts/setup.sh installs it)");
  // The PID keeps this socket name apart from the compositors of other test processes.
  display_ = "qarnis-test-" + std::to_string(::getpid());
  server_ = std::make_unique<ToolProcess>(
      weston,
      std::vector<std::string>{"--backend=headless-backend.so", "--socket=" + display_, "--idle-time=0",
                               "--width=" + std::to_string(options_.width),
                               "--height=" + std::to_string(options_.height)},
      folder_.File("weston.log"), true);
  // Weston puts its socket in XDG_RUNTIME_DIR, which the constructor pointed at this runtime
  // folder.
  const std::string socket = folder_.File("runtime") + "/" + display_;
  // Waits for the socket or for weston's exit, whichever comes first, and in the second case fails
  // with weston's log.
  if (!WaitUntil([&] { return Exists(socket) || !server_->Running(); }, "weston's socket",
                 std::chrono::seconds(15)) ||
      !server_->Running())
    return Fail("weston did not start: " + ReadFile(folder_.File("weston.log")));
  ::setenv("WAYLAND_DISPLAY", display_.c_str(), 1);
  ::unsetenv("DISPLAY");
  ::setenv("QT_QPA_PLATFORM", "wayland", 1);
  return true;
}

bool DesktopSession::StartBus() {
  const std::string daemon = Which("dbus-daemon");
  if (daemon.empty()) return Fail("dbus-daemon is needed (scripts/setup.sh installs it)");
  // A bus of the test's own: no service files, so nothing installed on the machine starts on demand.
  const std::string socket = folder_.File("bus");
  // The bus listens on a socket inside the test folder; EXTERNAL authentication and the open
  // policy let any of this user's clients own names, send anywhere and eavesdrop.
  WriteFile(folder_.File("bus.conf"),
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n  <type>session</type>\n  <listen>unix:path=" +
                socket +
                "</listen>\n  <auth>EXTERNAL</auth>\n"
                "  <policy context=\"default\">\n    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n");
  bus_ = std::make_unique<ToolProcess>(
      daemon,
      std::vector<std::string>{"--config-file=" + folder_.File("bus.conf"), "--nofork", "--nopidfile"},
      folder_.File("dbus.log"), true);
  // The socket file appearing shows that the daemon listens.
  if (!WaitUntil([&] { return Exists(socket) || !bus_->Running(); }, "the session bus",
                 std::chrono::seconds(10)) ||
      !bus_->Running())
    return Fail("dbus-daemon did not start: " + ReadFile(folder_.File("dbus.log")));
  // Set before the fake services start, since they connect to the session bus named here, as the
  // test's own application does later.
  const std::string address = "unix:path=" + socket;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

  // The ready file comes first, and options_.fakeArgs follow it, so a test can add options such as
  // --no-tray.
  std::vector<std::string> args = {"--ready-file", folder_.File("fake.ready")};
  args.insert(args.end(), options_.fakeArgs.begin(), options_.fakeArgs.end());
  fake_ = std::make_unique<ToolProcess>(QARNIS_FAKE_DESKTOP_BUS, args, folder_.File("fake.log"), true);
  // The fake services write the ready file only after owning all their names, so its existence
  // means the bus is fully set up.
  if (!WaitUntil([&] { return Exists(folder_.File("fake.ready")) || !fake_->Running(); }, "the fake services",
                 std::chrono::seconds(10)) ||
      !fake_->Running())
    return Fail("the fake desktop services did not start: " + ReadFile(folder_.File("fake.log")));
  return true;
}

}  // namespace qarnis::testing
