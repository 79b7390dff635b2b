/*
 * Closes the main window itself in two cases that Qt would otherwise leave alone: a window-manager
 * delete request while a modal widget is active, and the X server destroying the main window's
 * native window. The constructor looks up the two protocol atoms on Qt's XCB connection and
 * installs itself as the application's native event filter only when that connection exists and
 * both atoms are non-zero. `installed_` records that, so the destructor removes only a filter it
 * actually added. In both cases the close is posted through a zero-delay timer rather than done
 * inside the filter.
 */
#include "app/NativeCloseWatch.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace qarnis::app {
namespace {

// Sends an intern request with only_if_exists set to 0, so the server creates the atom if it is
// missing, then blocks for the reply. It returns 0 when no reply comes, and frees the reply
// buffer, which XCB leaves to the caller.
std::uint32_t InternAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) return 0;
  const std::uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

NativeCloseWatch::NativeCloseWatch(QWidget* mainWindow) : mainWindow_(mainWindow) {
  auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return;
  protocolsAtom_ = InternAtom(x11->connection(), "WM_PROTOCOLS");
  deleteAtom_ = InternAtom(x11->connection(), "WM_DELETE_WINDOW");
  // A zero atom could never match a real request, so the filter is not installed and `installed_`
  // stays false.
  if (protocolsAtom_ == 0 || deleteAtom_ == 0) return;
  QCoreApplication::instance()->installNativeEventFilter(this);
  installed_ = true;
}

NativeCloseWatch::~NativeCloseWatch() {
  if (installed_ && QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool NativeCloseWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || mainWindow_ == nullptr || message == nullptr) return false;
  // winId() would create a native window if none exists yet, so widgets without one are skipped
  // before it is called.
  if (!mainWindow_->testAttribute(Qt::WA_WState_Created)) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const auto ownWindow = static_cast<xcb_window_t>(mainWindow_->winId());
  // The top bit of response_type marks events sent by another client with SendEvent, as window
  // managers send WM_DELETE_WINDOW, so it is masked off before matching the event kind.
  switch (event->response_type & 0x7F) {
    case XCB_CLIENT_MESSAGE: {
      const auto* m = static_cast<const xcb_client_message_event_t*>(message);
      // Unblocked, Qt delivers the request as a close event itself.
      if (m->window == ownWindow && m->format == 32 && m->type == protocolsAtom_ &&
          m->data.data32[0] == deleteAtom_ && QApplication::activeModalWidget() != nullptr) {
        CloseMainWindowLater();
        // Returning true consumes the event, so Qt does not go on to drop it as a blocked window's
        // request.
        return true;
      }
      return false;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* d = static_cast<const xcb_destroy_notify_event_t*>(message);
      if (d->window == ownWindow) CloseMainWindowLater();
      // Returns false so Qt still handles the destroy itself.
      return false;
    }
    default:
      return false;
  }
}

// The QPointer copy lets the lambda do nothing if the widget is gone by then. Using the widget as
// the timer's context also drops the call when the widget is destroyed first.
void NativeCloseWatch::CloseMainWindowLater() {
  QPointer<QWidget> window = mainWindow_;
  QTimer::singleShot(0, window.data(), [window] {
    if (window != nullptr) window->close();
  });
}

}  // namespace qarnis::app
