/*
 * Connects the main window to the desktop. The announcer can show announcements through a desktop
 * notifier. Two checkable actions are added to the options menu, one for system notifications and
 * one for autostart. A tray icon shows the link state and can bring the window forward or close
 * it. ApplyDisplay points the announcer at the notifier or at nothing, according to the
 * notifications action, and the destructor resets it to nothing. The tray state is recomputed when
 * the window reports a link change and when the login button or account field changes its enabled
 * state.
 */
#include "desktop/DesktopServices.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>

#include "app/AppIdentity.h"
#include "app/MainWindow.h"
#include "desktop/TrayIcon.h"
#include "notify/Announcer.h"
#include "notify/NewsDisplay.h"
#include "notify/ServerNoticeWindow.h"
#include "settings/SettingsKeys.h"
#include "ui/GbkQt.h"
#include "ui/MessageService.h"

namespace qarnis::desktop {
namespace {

// The installed client is started by its name, so an update that moves it keeps the entry working.
std::string ThisProgram() {
  // The bare name is used only when "qarnis" found on PATH resolves to the same canonical file as
  // the running binary; otherwise the absolute path is used, encoded for the file system.
  const QString self = QCoreApplication::applicationFilePath();
  const QString onPath = QStandardPaths::findExecutable(QStringLiteral("qarnis"));
  if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == QFileInfo(self).canonicalFilePath())
    return "qarnis";
  return QFile::encodeName(self).toStdString();
}

// Decodes a file-system-encoded path back to text for the error messages, the reverse of
// QFile::encodeName.
QString PathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

DesktopServices::DesktopServices(app::MainWindow& window, DesktopOptions options)
    : QObject(&window),
      window_(window),
      announcer_(&window.Announcements()),
      autostart_(AutostartEntry::ForUser(
          app::kAppId, options.autostartProgram.empty() ? ThisProgram() : options.autostartProgram)) {
  notify::Announcer& announcer = window_.Announcements();
  // The notifier has this object as its parent, so it is deleted together with it.
  notifier_ = new notify::DesktopNotifier(
      announcer.OwnPopup(),
      {QStringLiteral("Qarnis"), QLatin1String(app::kAppId), QLatin1String(app::kAppId)}, options.bus, this);
  notifier_->SetCallTimeout(options.notifyTimeoutMs);
  connect(notifier_, &notify::DesktopNotifier::Activated, this, &DesktopServices::RaiseMainWindow);

  QMenu* menu = window_.OptionsMenu();
  notificationsAction_ = menu->addAction(QStringLiteral("使用系统通知"));
  notificationsAction_->setObjectName(QStringLiteral("使用系统通知"));
  notificationsAction_->setCheckable(true);
  // On Wayland the action is forced on and disabled, and the toggle handler is never connected.
  // The stored setting is then neither read nor written, and UsingDesktopNotifications is always
  // true.
  if (OnWayland()) {
    notificationsAction_->setChecked(true);
    notificationsAction_->setEnabled(false);
  } else {
    notificationsAction_->setChecked(window_.Settings().ReadFlag(settings::key::kDesktopNotifications));
    connect(notificationsAction_, &QAction::triggered, this, &DesktopServices::OnNotificationsToggled);
  }
  autostartAction_ = menu->addAction(QStringLiteral("开机自动启动"));
  autostartAction_->setObjectName(QStringLiteral("开机自动启动"));
  autostartAction_->setCheckable(true);
  // The autostart checkmark comes from the entry file on disk, not from the settings.
  autostartAction_->setChecked(autostart_.Enabled());
  connect(autostartAction_, &QAction::triggered, this, &DesktopServices::OnAutostartToggled);
  // ApplyDisplay reads the notifications action's checked state, so it runs only after that state
  // has been set above.
  ApplyDisplay();

  // The tray is created before UpdateConnectionState is first called, which uses tray_.
  tray_ = new TrayIcon(&window_, this);
  connect(tray_, &TrayIcon::ShowWindowRequested, this, &DesktopServices::RaiseMainWindow);
  // Quit from the tray closes the main window rather than ending the application directly.
  connect(tray_, &TrayIcon::QuitRequested, &window_, &QWidget::close);
  connect(&announcer, &notify::Announcer::Announced, tray_, &TrayIcon::CountAnnouncement);
  connect(&window_, &app::MainWindow::LinkStateChanged, this, &DesktopServices::UpdateConnectionState);
  // The login controls are found by object name; a control that is not found is simply not
  // watched.
  loginButton_ = window_.findChild<QPushButton*>(QStringLiteral("按钮_登录"));
  accountEdit_ = window_.findChild<QLineEdit*>(QStringLiteral("编辑框_账号"));
  for (QWidget* w : {static_cast<QWidget*>(loginButton_.data()), static_cast<QWidget*>(accountEdit_.data())})
    if (w != nullptr) w->installEventFilter(this);
  UpdateConnectionState();
}

DesktopServices::~DesktopServices() {
  if (announcer_ != nullptr) announcer_->SetDisplay(nullptr);
}

bool DesktopServices::OnWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The menu action's checkmark is the only record of this choice at run time.
bool DesktopServices::UsingDesktopNotifications() const { return notificationsAction_->isChecked(); }

void DesktopServices::ApplyDisplay() {
  if (announcer_ != nullptr) announcer_->SetDisplay(UsingDesktopNotifications() ? notifier_ : nullptr);
}

void DesktopServices::OnNotificationsToggled(bool on) {
  window_.Settings().WriteKey(settings::key::kDesktopNotifications, on ? settings::kOn : settings::kOff);
  ApplyDisplay();
}

// The checkmark is re-read from the file after the attempt, so it shows the real state even when
// enabling or disabling failed.
void DesktopServices::OnAutostartToggled(bool on) {
  const bool done = on ? autostart_.Enable() : autostart_.Disable();
  autostartAction_->setChecked(autostart_.Enabled());
  if (done) return;
  window_.Messages().Show(&window_,
                          on ? QStringLiteral("无法写入开机自动启动项：%1").arg(PathText(autostart_.Path()))
                             : QStringLiteral("无法删除开机自动启动项：%1").arg(PathText(autostart_.Path())));
}

void DesktopServices::UpdateConnectionState() {
  // The connection's own state: an automatic login under way keeps the login controls locked on a dead link.
  app::ConnectionKeeper& link = window_.Connection();
  // The tray is told the user is logged in, and is given a host, only while the link is connected.
  // Otherwise both are reported as empty.
  const bool connected = link.State() == app::ConnectionState::Connected;
  tray_->SetConnectionState(connected, connected && link.LoggedIn(), connected ? link.Host() : QString());
}

bool DesktopServices::eventFilter(QObject* watched, QEvent* event) {
  // Only enabled-state changes of the two login controls trigger an update. The event is always
  // passed on to the base class.
  if (event->type() == QEvent::EnabledChange && (watched == loginButton_ || watched == accountEdit_))
    UpdateConnectionState();
  return QObject::eventFilter(watched, event);
}

void DesktopServices::RaiseMainWindow() {
  // Clears only the minimized flag, so a maximized or full-screen state is kept when the window is
  // restored.
  if (window_.isMinimized()) window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
  window_.show();
  window_.raise();
  window_.activateWindow();
}

}  // namespace qarnis::desktop
