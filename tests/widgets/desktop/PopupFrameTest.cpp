// The pop-up under a real window manager (openbox on Xvfb), read back through the X protocol as a pager or
// a screenshot would see it: no decorations, wholly inside the screen's free area, out of the taskbar, and
// the main window keeps the focus.
#include <xcb/xcb.h>

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SessionFixture.h"

namespace qarnis::testing {
namespace {

// Opens its own connection to the display named by DISPLAY, apart from Qt's, and reads window
// state as the X server holds it.
class X11 {
 public:
  X11() : c_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~X11() { xcb_disconnect(c_); }
  xcb_window_t Root() const { return root_; }

  xcb_atom_t Atom(const char* name) {
    auto* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    // only_if_exists is 0, so an unknown name is created instead of giving XCB_ATOM_NONE; NONE
    // comes back only when there is no reply.
    const xcb_atom_t atom = r != nullptr ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
  }
  std::vector<uint32_t> Values(xcb_window_t window, const char* property) {
    std::vector<uint32_t> values;
    auto* r = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    if (r != nullptr && r->format == 32) {
      const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r));
      // The value length is in bytes, so 16 bytes of _NET_FRAME_EXTENTS give 4 values; properties
      // of another format give an empty vector.
      values.assign(data, data + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return values;
  }
  // The window the window manager put around `client` (the client itself when it was not reparented).
  xcb_window_t Frame(xcb_window_t client) {
    xcb_window_t window = client;
    for (;;) {
      auto* r = xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr);
      if (r == nullptr) return window;
      const xcb_window_t parent = r->parent;
      std::free(r);
      // The climb stops below the root, so the result is the topmost ancestor other than the root
      // itself.
      if (parent == root_ || parent == XCB_WINDOW_NONE) return window;
      window = parent;
    }
  }
  // On-screen rectangle of `window` including its border.
  QRect Rect(xcb_window_t window) {
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    auto* t =
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr);
    QRect rect;
    // Translating the inner origin to root coordinates and stepping back by the border: a window
    // at (100,50) with border 2 and width 260 gives x 98 and width 264; a failed reply gives an
    // empty QRect.
    if (g != nullptr && t != nullptr)
      rect = QRect(t->dst_x - g->border_width, t->dst_y - g->border_width, g->width + 2 * g->border_width,
                   g->height + 2 * g->border_width);
    std::free(g);
    std::free(t);
    return rect;
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
};

// A missing property yields 0, which matches no real atom or window id, so the comparisons fail.
uint32_t First(const std::vector<uint32_t>& values) { return values.empty() ? 0 : values.front(); }

bool Contains(const std::vector<uint32_t>& values, uint32_t value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

using PopupFrame = SessionWindow;

TEST_F(PopupFrame, ANoticePushGivesAnUndecoratedPopupWhollyInsideTheFreeArea) {
  if (Wayland()) GTEST_SKIP() << "X11 only";
  OpenWithServer();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 10000));
  LogIn();
  notify::Announcer& announcer = window->Announcements();
  ASSERT_TRUE(QtWaitUntil(
      [&] {
        const notify::PopupWindow* p = announcer.CurrentPopup();
        // A stopped slide timer means the pop-up has reached its resting position, so the geometry
        // read below is final.
        return p != nullptr && p->Message() == kNoticeMessage && !p->SlideTimer()->isActive();
      },
      "the pop-up of a notice push, at rest"));
  notify::PopupWindow* popup = announcer.CurrentPopup();

  X11 x;
  const SessionOptions& screen = Session().Options();
  // At 1366x768 with a 32-pixel panel the free area is 1366x736.
  const QRect freeArea(0, 0, screen.width, screen.height - screen.panelHeight);
  const auto client = static_cast<xcb_window_t>(popup->winId());
  // Flush with the free area's right edge and 50 pixels above its bottom: with the defaults, x is
  // 1365+1-260 = 1106 and y is 735+1-210 = 526, so the pop-up ends at 685.
  const QRect expected(freeArea.right() + 1 - 260, freeArea.bottom() + 1 - 210, 260, 160);
  // The window manager acts on the last move in its own time.
  ASSERT_TRUE(
      QtWaitUntil([&] { return x.Rect(x.Frame(client)) == expected; }, "the pop-up's frame at its stop"));
  const xcb_window_t frame = x.Frame(client);
  // Equal rectangles for client and frame mean the window manager added no title bar or border.
  EXPECT_EQ(x.Rect(client), x.Rect(frame)) << "the frame adds nothing: no title bar, no border";
  EXPECT_TRUE(QRect(0, 0, screen.width, screen.height).contains(x.Rect(frame)));
  EXPECT_TRUE(freeArea.contains(x.Rect(frame))) << "above the panel";
  // Left, right, top and bottom extents, all zero.
  EXPECT_EQ(x.Values(client, "_NET_FRAME_EXTENTS"), (std::vector<uint32_t>{0, 0, 0, 0}));

  const std::vector<uint32_t> states = x.Values(client, "_NET_WM_STATE");
  EXPECT_TRUE(Contains(states, x.Atom("_NET_WM_STATE_SKIP_TASKBAR")));
  EXPECT_TRUE(Contains(states, x.Atom("_NET_WM_STATE_SKIP_PAGER")));
  EXPECT_TRUE(Contains(states, x.Atom("_NET_WM_STATE_ABOVE")));
  EXPECT_EQ(First(x.Values(client, "_NET_WM_WINDOW_TYPE")), x.Atom("_NET_WM_WINDOW_TYPE_NOTIFICATION"));
  EXPECT_EQ(First(x.Values(x.Root(), "_NET_ACTIVE_WINDOW")), static_cast<uint32_t>(window->winId()))
      << "the main window keeps the focus";
  // OpenWithServer leaves desktop notifications off by default, so the fake service must have
  // recorded no Notify call.
  EXPECT_TRUE(NotifyCalls().isEmpty()) << "the own pop-up, not the desktop's service, unless the user asks";
}

}  // namespace
}  // namespace qarnis::testing
