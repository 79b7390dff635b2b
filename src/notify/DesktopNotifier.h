#pragma once
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "notify/NewsDisplay.h"

namespace qarnis::notify {

// Shows announcements through the desktop's notification service (org.freedesktop.Notifications), so they
// follow the desktop's do-not-disturb and land in its history. When no service answers, the announcement
// goes to the fallback display (the own pop-up) instead. A click on one of the client's own notifications
// (its default action) asks for the main window; clicks on other programs' notifications are not ours.
class DesktopNotifier final : public QObject, public NewsDisplay {
  Q_OBJECT
 public:
  struct Identity {
    QString appName;       // "Qarnis"
    QString iconName;      // the icon's name in the icon theme
    QString desktopEntry;  // the desktop entry's name without ".desktop"
  };
  static constexpr int kDefaultCallTimeoutMs = 5000;

  DesktopNotifier(NewsDisplay& fallback, Identity identity,
                  QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

  void Show(const QString& message) override;
  // How long a call may go unanswered before the service counts as absent.
  void SetCallTimeout(int ms) { callTimeoutMs_ = ms; }

  // The summary line above every message: the pop-up's title.
  static QString Summary();

 signals:
  // The user clicked one of ours: raise the main window. An activation token the service gave with the
  // click is in XDG_ACTIVATION_TOKEN by then, where the Wayland platform takes it from.
  void Activated();
  // The own pop-up took an announcement because the service did not answer.
  void FellBack();

 private slots:
  void OnActionInvoked(uint id, const QString& key);
  void OnActivationToken(uint id, const QString& token);
  void OnClosed(uint id, uint reason);

 private:
  void AskCapabilities();
  void Send(const QString& message);
  void Fallback(const QString& message);
  void Forget();

  NewsDisplay& fallback_;
  Identity identity_;
  QDBusConnection bus_;
  int callTimeoutMs_ = kDefaultCallTimeoutMs;
  std::optional<QStringList> capabilities_;  // known once the service has answered
  bool asking_ = false;
  QString waiting_;  // the message that waits for the capabilities; a later one replaces it
  QSet<uint> ours_;
  uint showing_ = 0;  // the one still on screen, replaced by the next rather than stacked under it
  QHash<uint, QString> tokens_;
};

}  // namespace qarnis::notify
