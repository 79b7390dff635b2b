#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <memory>
#include <string>

#include "desktop/AutostartEntry.h"
#include "notify/DesktopNotifier.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qarnis::app {
class MainWindow;
}
namespace qarnis::notify {
class Announcer;
}

namespace qarnis::desktop {

class TrayIcon;

struct DesktopOptions {
  QDBusConnection bus = QDBusConnection::sessionBus();
  int notifyTimeoutMs = notify::DesktopNotifier::kDefaultCallTimeoutMs;
  std::string autostartProgram;  // empty: this program, by name when it is the one on PATH
};

// The client's place on the desktop, beside the main window: the desktop's notification service for the
// announcements, the tray icon, and the session's autostart entry, with their two switches in the menu
// "设置". Created once, after the main window, and gone before it.
class DesktopServices : public QObject {
  Q_OBJECT
 public:
  explicit DesktopServices(app::MainWindow& window, DesktopOptions options = {});
  ~DesktopServices() override;

  // Wayland lets no program place its windows or fade them: there the notification service always shows.
  static bool OnWayland();
  bool UsingDesktopNotifications() const;

  QAction* NotificationsAction() const { return notificationsAction_; }  // "使用系统通知"
  QAction* AutostartAction() const { return autostartAction_; }          // "开机自动启动"
  TrayIcon& Tray() const { return *tray_; }
  notify::DesktopNotifier& Notifier() const { return *notifier_; }
  const AutostartEntry& Autostart() const { return autostart_; }

  // Un-minimises, raises and activates the main window.
  void RaiseMainWindow();

 private:
  void ApplyDisplay();
  void OnNotificationsToggled(bool on);
  void OnAutostartToggled(bool on);
  // Reads what the main window knows: the link's host, and the login controls that lock after a login.
  void UpdateConnectionState();
  bool eventFilter(QObject* watched, QEvent* event) override;

  app::MainWindow& window_;
  QPointer<notify::Announcer> announcer_;  // a child of the window, which may be gone first
  notify::DesktopNotifier* notifier_ = nullptr;
  TrayIcon* tray_ = nullptr;
  AutostartEntry autostart_;
  QAction* notificationsAction_ = nullptr;
  QAction* autostartAction_ = nullptr;
  QPointer<QPushButton> loginButton_;
  QPointer<QLineEdit> accountEdit_;
};

}  // namespace qarnis::desktop
