#pragma once
class QWidget;

namespace qarnis::notify {

// Tells an X11 window manager and taskbar that `window` is a notification: of that window type, and kept
// out of the taskbar and the pager, which Qt's tool window alone does not promise. Call before the window
// is first shown; does nothing on other platforms.
void MarkAsNotification(QWidget* window);

}  // namespace qarnis::notify
