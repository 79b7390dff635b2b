// A stand-in for the desktop's session services on a private bus: a notification service that records every
// call, a StatusNotifierWatcher with a host, and a control interface through which a test reads the records
// and plays the user (a click on a notification, a closed one) or the faults (the service gone or silent, the
// tray's host gone or late).
//
// usage: qarnis_fake_desktop_bus --ready-file FILE [--capabilities a,b,c] [--no-notifications] [--no-tray]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

namespace {

// The first two are the names real desktop services own on a session bus; the third carries the
// control interface.
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kControl = QStringLiteral("io.qarnis.FakeDesktop");

// Turns one notification hint into JSON. A boolean stays a boolean, a byte (such as the urgency
// hint) becomes a number, and anything convertible to text becomes text. Anything else is recorded
// by its type name only.
QJsonValue HintValue(const QVariant& value) {
  if (value.userType() == QMetaType::Bool) return value.toBool();
  if (value.userType() == QMetaType::UChar) return static_cast<int>(value.value<uchar>());
  if (value.canConvert<QString>()) return value.toString();
  return QString::fromLatin1(value.typeName());
}

// QDBusContext gives the slots access to the calling message, for the sender's name and for
// withholding replies.
class Notifications : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  QStringList capabilities;
  QStringList calls;  // one JSON object per Notify
  // While true, GetCapabilities and Notify leave their callers without a reply.
  bool hang = false;
  // The last id handed out; ids start at 1, so 0 never names a notification.
  uint lastId = 0;

 public slots:
  QStringList GetCapabilities() {
    if (Hanging()) return {};
    return capabilities;
  }
  uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
    if (Hanging()) return 0;
    QJsonObject hintObject;
    for (auto it = hints.begin(); it != hints.end(); ++it) hintObject.insert(it.key(), HintValue(it.value()));
    // A replacement keeps the id it replaces; otherwise ids count up, e.g. 1, 2, 3 for three new
    // notifications, and replacements do not advance the count.
    const uint id = replacesId != 0 ? replacesId : ++lastId;
    // The sender is the caller's unique bus name, which tells a test which connection made the
    // call.
    QJsonObject call{{QStringLiteral("app_name"), appName},
                     {QStringLiteral("replaces_id"), static_cast<int>(replacesId)},
                     {QStringLiteral("app_icon"), appIcon},
                     {QStringLiteral("summary"), summary},
                     {QStringLiteral("body"), body},
                     {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
                     {QStringLiteral("hints"), hintObject},
                     {QStringLiteral("expire_timeout"), timeout},
                     {QStringLiteral("id"), static_cast<int>(id)},
                     {QStringLiteral("sender"), message().service()}};
    // Each call is stored as one compact JSON line, and Control::Calls returns them in call order.
    calls.append(QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact)));
    return id;
  }
  // Reason 3 is the notification specification's "closed by a call to CloseNotification"; the
  // signal goes out even for ids never handed out.
  void CloseNotification(uint id) { emit NotificationClosed(id, 3); }
  // The three reference arguments become D-Bus out arguments that follow the returned server name.
  QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    vendor = QStringLiteral("qarnis tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
  }

 signals:
  void ActionInvoked(uint id, const QString& actionKey);
  void ActivationToken(uint id, const QString& token);
  void NotificationClosed(uint id, uint reason);

 private:
  // A silent service: the caller waits until its own time-out.
  bool Hanging() {
    // A delayed reply that is never sent leaves the caller without an answer; the slot's return
    // value is then discarded.
    if (hang) setDelayedReply(true);
    return hang;
  }
  friend class Control;
};

// Always reports a registered host and protocol version 0; items are only ever added, never
// removed.
class Watcher : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
  Q_PROPERTY(int ProtocolVersion READ Protocol)
 public:
  QStringList items;
  QStringList Items() const { return items; }
  bool HostRegistered() const { return true; }
  int Protocol() const { return 0; }

 public slots:
  void RegisterStatusNotifierItem(const QString& service) {
    // An item names its bus name, or only its object path on the caller's connection.
    const QString item = service.startsWith(QLatin1Char('/')) ? message().service() + service : service;
    items.append(item);
    emit StatusNotifierItemRegistered(item);
  }
  // Accepted and ignored, since a host is always reported as present.
  void RegisterStatusNotifierHost(const QString&) {}

 signals:
  void StatusNotifierItemRegistered(const QString& service);
  void StatusNotifierItemUnregistered(const QString& service);
  void StatusNotifierHostRegistered();
};

// Exported at /control; its slots read what the fakes recorded and make them emit signals or give
// up and take back their names.
class Control : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.qarnis.FakeDesktop")
 public:
  Control(Notifications& notifications, Watcher& watcher)
      : notifications_(notifications), watcher_(watcher) {}

 public slots:
  QStringList Calls() const { return notifications_.calls; }
  QStringList Items() const { return watcher_.items; }
  // The user clicks notification `id` (the signal goes to every client, as a real service sends it).
  void Invoke(uint id, const QString& key, const QString& token) {
    // The token signal goes first, so a client already holds the activation token when the action
    // arrives.
    if (!token.isEmpty()) emit notifications_.ActivationToken(id, token);
    emit notifications_.ActionInvoked(id, key);
  }
  void Close(uint id, uint reason) { emit notifications_.NotificationClosed(id, reason); }
  // The notification service goes away (its name is released) or stops answering.
  bool Release() { return QDBusConnection::sessionBus().unregisterService(kNotifications); }
  // The object stays registered throughout, so calls reach it again as soon as the name is owned.
  bool Restore() { return QDBusConnection::sessionBus().registerService(kNotifications); }
  // Affects only calls that arrive afterwards; calls already left hanging stay unanswered.
  void Hang(bool hang) { notifications_.hang = hang; }
  // The panel with its tray host goes away, or comes (late, as when it starts after the client).
  bool HideTray() { return QDBusConnection::sessionBus().unregisterService(kWatcher); }
  bool OfferTray() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object registration outlives HideTray, so it is made only the first time, and a later
    // OfferTray just takes the name again.
    if (!bus.objectRegisteredAt(QStringLiteral("/StatusNotifierWatcher")) &&
        !bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher_,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties))
      return false;
    if (!bus.registerService(kWatcher)) return false;
    // Announced after the name is owned, so clients reacting to the signal find the watcher.
    emit watcher_.StatusNotifierHostRegistered();
    return true;
  }

 private:
  Notifications& notifications_;
  Watcher& watcher_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString readyFile;
  QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};
  bool withNotifications = true;
  bool withTray = true;
  const QStringList args = app.arguments();
  // Unknown arguments, and an option missing its value, are ignored; --capabilities replaces the
  // defaults, and an empty value gives an empty list.
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--ready-file") && i + 1 < args.size())
      readyFile = args[++i];
    else if (args[i] == QStringLiteral("--capabilities") && i + 1 < args.size())
      capabilities = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
    else if (args[i] == QStringLiteral("--no-notifications"))
      withNotifications = false;
    else if (args[i] == QStringLiteral("--no-tray"))
      withTray = false;
  }
  // Connects to the bus that DBUS_SESSION_BUS_ADDRESS names.
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "fake desktop bus: no session bus\n");
    return 1;
  }
  Notifications notifications;
  notifications.capabilities = capabilities;
  Watcher watcher;
  Control control(notifications, watcher);
  // The control interface is registered in every configuration, so a test can reach it even
  // without the notification service or the tray.
  bool ok = bus.registerObject(QStringLiteral("/control"), &control, QDBusConnection::ExportAllSlots) &&
            bus.registerService(kControl);
  if (withNotifications)
    ok = ok &&
         bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
         bus.registerService(kNotifications);
  // OfferTray registers the watcher, takes its name and announces the host.
  if (withTray) ok = ok && control.OfferTray();
  // Exits with 1 before any ready file exists, so a waiting session sees the process end instead.
  if (!ok) {
    std::fprintf(stderr, "fake desktop bus: %s\n", qPrintable(bus.lastError().message()));
    return 1;
  }
  // Written only after every name is owned; without --ready-file the process gives no sign of
  // readiness.
  if (!readyFile.isEmpty()) {
    QFile ready(readyFile);
    if (!ready.open(QIODevice::WriteOnly) || ready.write("ready\n") < 0) return 1;
  }
  return app.exec();
}

#include "FakeDesktopBus.moc"
