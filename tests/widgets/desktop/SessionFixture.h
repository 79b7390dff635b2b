#pragma once
// What the desktop-session tests share: the session started by main, the main window against the demo tips
// server with the desktop services beside it, and the fake services' records read over the bus.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <memory>

#include "DemoTipsServer.h"
#include "DesktopSession.h"
#include "MainWindowHarness.h"
#include "QtWaitUntil.h"
#include "desktop/DesktopServices.h"
#include "notify/Announcer.h"
#include "notify/PopupWindow.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

namespace qarnis::testing {

DesktopSession& Session();  // made by main before the QApplication

// Every Notify call the fake service received, one JSON object each.
inline QList<QJsonObject> NotifyCalls() {
  QList<QJsonObject> calls;
  const QDBusMessage reply = QDBusConnection::sessionBus().call(
      QDBusMessage::createMethodCall(QStringLiteral("io.qarnis.FakeDesktop"), QStringLiteral("/control"),
                                     QStringLiteral("io.qarnis.FakeDesktop"), QStringLiteral("Calls")));
  for (const QString& text : reply.arguments().value(0).toStringList())
    calls.append(QJsonDocument::fromJson(text.toUtf8()).object());
  return calls;
}

// A call to the fake's control interface: Invoke, Close, Release, Hang, Items, HideTray, OfferTray.
template <class... Args>
QDBusMessage Control(const char* method, Args... args) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(QStringLiteral("io.qarnis.FakeDesktop"), QStringLiteral("/control"),
                                     QStringLiteral("io.qarnis.FakeDesktop"), QString::fromLatin1(method));
  call.setArguments({QVariant::fromValue(args)...});
  return QDBusConnection::sessionBus().call(call);
}

// A call to an object of this very process (the tray's item, say): answered by the window thread, so the
// test waits with the events flowing rather than blocking on the reply.
inline QDBusMessage AskOwnProcess(const QDBusMessage& call) {
  QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 10000);
  QDBusPendingCallWatcher watcher(pending);
  EXPECT_TRUE(QtWaitUntil([&] { return watcher.isFinished(); }, "an answer from the client's own object"));
  return pending.reply();
}

class SessionWindow : public ::testing::Test, protected MainWindowHarness {
 protected:
  bool Wayland() const { return Session().Options().platform == "wayland"; }

  // The main window connected to a demo tips server that looks every 0.2 s (a notice every 3 s, so the
  // two-second delay of the announcement runs out in between), with the switches as given and the desktop
  // services beside it.
  void OpenWithServer(bool popupSwitch = true, bool desktopNotifications = false,
                      desktop::DesktopOptions options = {}) {
    server = DemoTipsServer::Serving({"--push-interval", "0.2", "--exit-with-parent"});
    settings::SettingsStore store(environment.settingsFile);
    store.WriteKey(settings::key::kPopup, popupSwitch ? settings::kOn : settings::kOff);
    store.WriteKey(settings::key::kSound, settings::kOff);
    store.WriteKey(settings::key::kDesktopNotifications,
                   desktopNotifications ? settings::kOn : settings::kOff);
    app::WindowServices services = Services();
    services.environment.tipsPort = static_cast<std::uint16_t>(server->Port());
    Open(services);
    desktop = std::make_unique<desktop::DesktopServices>(*window, options);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 10000));
  }

  void LogIn() {
    auto* account = Find<QLineEdit>("编辑框_账号");
    auto* password = Find<QLineEdit>("编辑框_密码");
    auto* login = Find<QPushButton>("按钮_登录");
    account->setText(QStringLiteral("demo"));
    password->setText(QStringLiteral("demo123"));
    QTest::mouseClick(login, Qt::LeftButton);
    ASSERT_TRUE(QtWaitUntil([&] { return !login->isEnabled() && !account->isEnabled(); }, "the login"));
  }

  void TearDown() override {
    desktop.reset();
    window.reset();
  }

  std::unique_ptr<DemoTipsServer> server;
  std::unique_ptr<desktop::DesktopServices> desktop;
};

inline const QString kNoticeMessage = QStringLiteral("有新的公告，请查看！");

}  // namespace qarnis::testing
