#pragma once
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

class QDBusServiceWatcher;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace qarnis::desktop {

// What the tray tells at a glance.
struct TrayState {
  bool connected = false;
  bool loggedIn = false;
  QString host;    // host:port of the tips server while connected
  int unseen = 0;  // announcements since the main window was last active
};

// "Qarnis", the connection and login on the next line, and the unseen announcements when there are any.
QString TrayToolTip(const TrayState& state);
// The program's icon: grey while not connected, with an amber (connected) or green (logged in) dot, and a
// red count of unseen announcements.
QIcon TrayStateIcon(const TrayState& state);

// The icon in the desktop's tray, where there is one. Its menu raises the main window or quits; a click on
// it raises the window. It counts announcements while the main window is not the active one, and forgets
// them once it is.
class TrayIcon : public QObject {
  Q_OBJECT
 public:
  // With no tray host on the session bus yet, the tray is looked for once one comes, or after
  // `olderTrayWaitMs`.
  explicit TrayIcon(QWidget* mainWindow, QObject* parent = nullptr, int olderTrayWaitMs = 60000);
  ~TrayIcon() override;

  void SetConnectionState(bool connected, bool loggedIn, const QString& host);
  void CountAnnouncement();

  const TrayState& State() const { return state_; }
  QString ToolTip() const { return TrayToolTip(state_); }
  // Null when the desktop offers no tray (yet).
  QSystemTrayIcon* Icon() const { return icon_; }
  QMenu* Menu() const { return menu_; }

 signals:
  void ShowWindowRequested();
  void QuitRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void TryTray();

 private:
  void Build();
  void Update();

  QPointer<QWidget> mainWindow_;
  TrayState state_;
  QMenu* menu_ = nullptr;
  QSystemTrayIcon* icon_ = nullptr;
  QPointer<QDBusServiceWatcher> hostWatch_;
  bool triedTray_ = false;
};

}  // namespace qarnis::desktop
