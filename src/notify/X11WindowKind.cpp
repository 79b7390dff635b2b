/*
 * Marks a widget's native X11 window as a notification by writing window-type and state atoms onto
 * it over the application's XCB connection. Does nothing when the application is not running on
 * X11. Atom resolves each name with a blocking round trip, and SetAtoms replaces a property with
 * whichever names resolved.
 */
#include "notify/X11WindowKind.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qarnis::notify {
namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  // A failed lookup gives XCB_ATOM_NONE, which the callers skip.
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

void SetAtoms(xcb_connection_t* connection, xcb_window_t window, const char* property,
              const std::vector<const char*>& names) {
  std::vector<xcb_atom_t> atoms;
  for (const char* name : names) {
    const xcb_atom_t atom = Atom(connection, name);
    if (atom != XCB_ATOM_NONE) atoms.push_back(atom);
  }
  const xcb_atom_t key = Atom(connection, property);
  // Leaves the property as it was when its own name or none of the values resolved, rather than
  // writing an empty list.
  if (key == XCB_ATOM_NONE || atoms.empty()) return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, key, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(atoms.size()), atoms.data());
}

}  // namespace

void MarkAsNotification(QWidget* window) {
  auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr || window == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  // winId() creates the native window if there is none yet, so the properties have a window to
  // land on.
  const auto id = static_cast<xcb_window_t>(window->winId());
  // Qt sets both properties when it creates the window and merges its own states in when it maps it.
  SetAtoms(connection, id, "_NET_WM_WINDOW_TYPE",
           {"_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_UTILITY"});
  SetAtoms(connection, id, "_NET_WM_STATE",
           {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
  // The property changes are requests without replies; the flush sends them now.
  xcb_flush(connection);
}

}  // namespace qarnis::notify
