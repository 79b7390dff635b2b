#include "desktop/TrayIcon.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "app/AppIdentity.h"

namespace qarnis::desktop {
namespace {

const QString kTrayWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int kHostGraceMs = 3000;  // from the watcher's name to its host, at the most

QPixmap StatePixmap(const QIcon& base, int size, const TrayState& state) {
  QPixmap pixmap = base.pixmap(QSize(size, size), state.connected ? QIcon::Normal : QIcon::Disabled);
  if (pixmap.size() != QSize(size, size)) pixmap = pixmap.scaled(size, size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal dot = size * 0.42;
  if (state.connected) {
    p.setPen(QPen(Qt::white, std::max(1.0, size / 16.0)));
    p.setBrush(state.loggedIn ? QColor(0x2e, 0xa0, 0x43) : QColor(0xf0, 0xa0, 0x20));
    p.drawEllipse(QRectF(size - dot, size - dot, dot, dot).adjusted(0.5, 0.5, -0.5, -0.5));
  }
  if (state.unseen > 0) {
    const qreal badge = size * 0.55;
    const QRectF place(size - badge, 0, badge, badge);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd0, 0x21, 0x2b));
    p.drawEllipse(place);
    if (size >= 22) {
      QFont font;
      font.setPixelSize(static_cast<int>(badge * 0.75));
      font.setBold(true);
      p.setFont(font);
      p.setPen(Qt::white);
      p.drawText(place, Qt::AlignCenter,
                 state.unseen > 9 ? QStringLiteral("9+") : QString::number(state.unseen));
    }
  }
  return pixmap;
}

}  // namespace

QString TrayToolTip(const TrayState& state) {
  QString text = QStringLiteral("Qarnis\n");
  if (!state.connected)
    text += QStringLiteral("未连接服务器");
  else if (state.loggedIn)
    text += QStringLiteral("已登录 %1").arg(state.host);
  else
    text += QStringLiteral("已连接 %1，未登录").arg(state.host);
  if (state.unseen > 0) text += QStringLiteral("\n%1 条新消息").arg(state.unseen);
  return text;
}

QIcon TrayStateIcon(const TrayState& state) {
  const QIcon base = app::AppIcon();
  QIcon icon;
  // Fixed sizes: some trays show nothing for an icon they have to scale themselves.
  for (int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(StatePixmap(base, size, state));
  return icon;
}

TrayIcon::TrayIcon(QWidget* mainWindow, QObject* parent, int olderTrayWaitMs)
    : QObject(parent), mainWindow_(mainWindow) {
  if (mainWindow_ != nullptr) mainWindow_->installEventFilter(this);
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface()->isServiceRegistered(kTrayWatcher)) {
    TryTray();
    return;
  }
  // Started with the session, the client may come up before the panel. Qt decides once per process whether
  // the desktop has a tray, so it is asked only once a tray host is on the bus, or after a while for a tray
  // of the older X11 kind, which has no host on the bus.
  hostWatch_ = new QDBusServiceWatcher(kTrayWatcher, bus, QDBusServiceWatcher::WatchForRegistration, this);
  connect(hostWatch_, &QDBusServiceWatcher::serviceRegistered, this, [this] {
    // The host registers with the watcher a moment after the watcher's name appears.
    QDBusConnection::sessionBus().connect(kTrayWatcher, QStringLiteral("/StatusNotifierWatcher"), kTrayWatcher,
                                          QStringLiteral("StatusNotifierHostRegistered"), this,
                                          SLOT(TryTray()));
    QTimer::singleShot(kHostGraceMs, this, &TrayIcon::TryTray);
  });
  QTimer::singleShot(olderTrayWaitMs, this, &TrayIcon::TryTray);
}

void TrayIcon::TryTray() {
  if (icon_ != nullptr || triedTray_) return;
  triedTray_ = true;
  delete hostWatch_;
  if (QSystemTrayIcon::isSystemTrayAvailable()) Build();
}

void TrayIcon::Build() {
  menu_ = new QMenu(mainWindow_);
  menu_->setObjectName(QStringLiteral("TrayMenu"));
  QAction* show = menu_->addAction(QStringLiteral("显示主窗口"));
  show->setObjectName(QStringLiteral("TrayShowWindow"));
  connect(show, &QAction::triggered, this, &TrayIcon::ShowWindowRequested);
  menu_->addSeparator();
  QAction* quit = menu_->addAction(QStringLiteral("退出"));
  quit->setObjectName(QStringLiteral("TrayQuit"));
  connect(quit, &QAction::triggered, this, &TrayIcon::QuitRequested);

  icon_ = new QSystemTrayIcon(this);
  icon_->setContextMenu(menu_);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
      emit ShowWindowRequested();
  });
  Update();
  icon_->show();
}

TrayIcon::~TrayIcon() {
  if (mainWindow_ != nullptr) mainWindow_->removeEventFilter(this);
}

void TrayIcon::SetConnectionState(bool connected, bool loggedIn, const QString& host) {
  const TrayState before = state_;
  state_.connected = connected;
  state_.loggedIn = connected && loggedIn;
  state_.host = connected ? host : QString();
  if (before.connected != state_.connected || before.loggedIn != state_.loggedIn ||
      before.host != state_.host)
    Update();
}

void TrayIcon::CountAnnouncement() {
  // The user is looking at the window: nothing to catch up on.
  if (mainWindow_ != nullptr && mainWindow_->isActiveWindow()) return;
  ++state_.unseen;
  Update();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mainWindow_ && event->type() == QEvent::ActivationChange && mainWindow_->isActiveWindow() &&
      state_.unseen != 0) {
    state_.unseen = 0;
    Update();
  }
  return QObject::eventFilter(watched, event);
}

void TrayIcon::Update() {
  if (icon_ == nullptr) return;
  icon_->setIcon(TrayStateIcon(state_));
  icon_->setToolTip(ToolTip());
}

}  // namespace qarnis::desktop
