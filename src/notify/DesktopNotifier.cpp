#include "notify/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

namespace qarnis::notify {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

}  // namespace

DesktopNotifier::DesktopNotifier(NewsDisplay& fallback, Identity identity, QDBusConnection bus,
                                 QObject* parent)
    : QObject(parent), fallback_(fallback), identity_(std::move(identity)), bus_(std::move(bus)) {
  if (!bus_.isConnected()) return;
  // Signals of whichever program owns the name now; ids belong to that program, so a new owner starts afresh.
  bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(OnActionInvoked(uint, QString)));
  bus_.connect(kService, kPath, kInterface, QStringLiteral("ActivationToken"), this,
               SLOT(OnActivationToken(uint, QString)));
  bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(OnClosed(uint, uint)));
  auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &DesktopNotifier::Forget);
}

QString DesktopNotifier::Summary() { return QStringLiteral("信息提示"); }

void DesktopNotifier::Show(const QString& message) {
  if (!bus_.isConnected()) {
    Fallback(message);
    return;
  }
  if (capabilities_) {
    Send(message);
    return;
  }
  // The first answer also tells whether a service is there at all; a service started on demand is too.
  waiting_ = message;
  AskCapabilities();
}

void DesktopNotifier::AskCapabilities() {
  if (asking_) return;
  asking_ = true;
  const QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, callTimeoutMs_), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    asking_ = false;
    const QDBusPendingReply<QStringList> reply = *w;
    const QString message = waiting_;
    waiting_.clear();
    if (reply.isError()) {
      Fallback(message);
      return;
    }
    capabilities_ = reply.value();
    Send(message);
  });
}

void DesktopNotifier::Send(const QString& message) {
  // A service that reads markup would take "<" or "&" in a team's name as a tag.
  const bool markup = capabilities_->contains(QStringLiteral("body-markup"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), identity_.desktopEntry);
  // The client plays its own chime, or none when its sound switch is off; the service adds no sound of its
  // own.
  hints.insert(QStringLiteral("suppress-sound"), true);
  hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
  call << identity_.appName << showing_ << identity_.iconName << Summary()
       << (markup ? message.toHtmlEscaped() : message) << QStringList{kDefaultAction, QStringLiteral("查看")}
       << hints << -1;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, callTimeoutMs_), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, message](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<uint> reply = *w;
    if (reply.isError()) {
      Forget();  // gone or broken: ask again next time
      Fallback(message);
      return;
    }
    ours_.insert(reply.value());
    showing_ = reply.value();
  });
}

void DesktopNotifier::Fallback(const QString& message) {
  fallback_.Show(message);
  emit FellBack();
}

void DesktopNotifier::Forget() {
  capabilities_.reset();
  ours_.clear();
  showing_ = 0;
  tokens_.clear();
}

void DesktopNotifier::OnActionInvoked(uint id, const QString& key) {
  // The signal goes to every client of the service: only the client's own notifications raise its window.
  if (!ours_.contains(id) || key != kDefaultAction) return;
  const QString token = tokens_.take(id);
  if (!token.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
  emit Activated();
}

void DesktopNotifier::OnActivationToken(uint id, const QString& token) {
  if (ours_.contains(id)) tokens_.insert(id, token);
}

void DesktopNotifier::OnClosed(uint id, uint) {
  ours_.remove(id);
  tokens_.remove(id);
  if (showing_ == id) showing_ = 0;
}

}  // namespace qarnis::notify
