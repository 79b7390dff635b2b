// The tray icon as a tray host sees it over the bus (StatusNotifierItem and its menu), and the autostart
// entry behind the menu entry "开机自动启动".
#include <QAction>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <cstdlib>

#include "SessionFixture.h"
#include "desktop/TrayIcon.h"

namespace qarnis::testing {
namespace {

const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// The item the client registered last with the watcher (earlier tests' windows had theirs).
QString ItemService() {
  const QStringList items = Control("Items").arguments().value(0).toStringList();
  return items.isEmpty() ? QString() : items.back();
}

QVariant ItemProperty(const QString& name) {
  QDBusMessage get = QDBusMessage::createMethodCall(ItemService(), QStringLiteral("/StatusNotifierItem"),
                                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("Get"));
  get.setArguments({kItemInterface, name});
  return AskOwnProcess(get).arguments().value(0).value<QDBusVariant>().variant();
}

// The tooltip's title, from the (sa(iiay)ss) the item offers.
QString ToolTipTitle() {
  const auto arg = ItemProperty(QStringLiteral("ToolTip")).value<QDBusArgument>();
  QString iconName, title, text;
  arg.beginStructure();
  arg >> iconName;
  arg.beginArray();
  while (!arg.atEnd()) {
    int w = 0, h = 0;
    QByteArray bytes;
    arg.beginStructure();
    arg >> w >> h >> bytes;
    arg.endStructure();
  }
  arg.endArray();
  arg >> title >> text;
  arg.endStructure();
  return title;
}

// The labels of the item's menu with their ids, in order (com.canonical.dbusmenu GetLayout).
void ReadLayout(const QDBusArgument& arg, QList<QPair<int, QString>>& out) {
  int id = 0;
  QVariantMap props;
  arg.beginStructure();
  arg >> id >> props;
  if (props.contains(QStringLiteral("label")))
    out.append({id, props.value(QStringLiteral("label")).toString()});
  arg.beginArray();
  while (!arg.atEnd()) {
    QDBusVariant child;
    arg >> child;
    ReadLayout(child.variant().value<QDBusArgument>(), out);
  }
  arg.endArray();
  arg.endStructure();
}

QList<QPair<int, QString>> MenuEntries(const QString& menuPath) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      ItemService(), menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
  call.setArguments({0, -1, QStringList()});
  QList<QPair<int, QString>> entries;
  const QDBusMessage reply = AskOwnProcess(call);
  if (reply.arguments().size() >= 2) ReadLayout(reply.arguments().at(1).value<QDBusArgument>(), entries);
  return entries;
}

using Tray = SessionWindow;

TEST_F(Tray, TheItemTellsConnectionLoginAndUnseenAnnouncements) {
  if (Wayland()) GTEST_SKIP() << "X11 only";
  ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable()) << "the fake watcher has a host";
  const qsizetype before = Control("Items").arguments().value(0).toStringList().size();
  OpenWithServer(false, false);
  ASSERT_NE(desktop->Tray().Icon(), nullptr);
  ASSERT_TRUE(
      QtWaitUntil([&] { return Control("Items").arguments().value(0).toStringList().size() > before; },
                  "the item registered with the watcher"));
  const QString host = QStringLiteral("127.0.0.1:%1").arg(server->Port());
  EXPECT_EQ(ToolTipTitle(), QStringLiteral("Qarnis\n已连接 %1，未登录").arg(host));

  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 10000));
  LogIn();
  ASSERT_TRUE(QtWaitUntil([&] { return ToolTipTitle() == QStringLiteral("Qarnis\n已登录 %1").arg(host); },
                          "the logged-in tooltip"));
  notify::Announcer& announcer = window->Announcements();
  ASSERT_TRUE(window->isActiveWindow());
  announcer.AnnounceNews(QStringLiteral("新的公告"));
  EXPECT_EQ(desktop->Tray().State().unseen, 0) << "announcements while the user looks at the window are seen";

  // The user turns to another window; the pushes now add up until the main window is active again.
  QWidget other;
  other.setWindowTitle(QStringLiteral("另一个窗口"));
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 10000));
  announcer.AnnounceNews(QStringLiteral("新消息推送"));
  announcer.AnnounceMessage(QStringLiteral("进球！曼联 2:1 切尔西"));
  ASSERT_TRUE(QtWaitUntil([&] { return desktop->Tray().State().unseen >= 2; }, "two unseen announcements"));
  // The server's own pushes add to the count meanwhile.
  EXPECT_TRUE(QtWaitUntil(
      [&] {
        return ToolTipTitle() ==
               QStringLiteral("Qarnis\n已登录 %1\n%2 条新消息").arg(host).arg(desktop->Tray().State().unseen);
      },
      "the count in the tooltip"));

  // The menu: raise the window, quit. Its first entry brings the main window back.
  const auto menuPath = ItemProperty(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
  const QList<QPair<int, QString>> entries = MenuEntries(menuPath);
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].second, QStringLiteral("显示主窗口"));
  EXPECT_EQ(entries[1].second, QStringLiteral("退出"));
  QDBusMessage click = QDBusMessage::createMethodCall(
      ItemService(), menuPath, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
  click.setArguments({entries[0].first, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
  AskOwnProcess(click);
  ASSERT_TRUE(QtWaitUntil([&] { return window->isActiveWindow(); }, "the main window active again"));
  ASSERT_TRUE(QtWaitUntil([&] { return ToolTipTitle() == QStringLiteral("Qarnis\n已登录 %1").arg(host); },
                          "the count forgotten"));

  // A click on the icon raises the window too; the link lost shows at once.
  window->showMinimized();
  ASSERT_TRUE(QtWaitUntil([&] { return window->isMinimized(); }, "the window minimised"));
  QDBusMessage activate = QDBusMessage::createMethodCall(ItemService(), QStringLiteral("/StatusNotifierItem"),
                                                         kItemInterface, QStringLiteral("Activate"));
  activate.setArguments({0, 0});
  AskOwnProcess(activate);
  EXPECT_TRUE(QtWaitUntil([&] { return !window->isMinimized(); }, "the window back"));
  server.reset();
  window->KeepAliveCheck();
  ASSERT_TRUE(QtWaitUntil([] { return ToolTipTitle() == QStringLiteral("Qarnis\n未连接服务器"); },
                          "the link lost in the tooltip"));
}

// Started with the session before the panel: no tray host on the bus yet. The icon comes with the host.
// (A process of its own: Qt asks once per process whether there is a tray.)
TEST(LateTray, TheIconComesWhenTheTrayHostComesAfterTheClient) {
  ASSERT_TRUE(Control("HideTray").arguments().value(0).toBool());
  const qsizetype before = Control("Items").arguments().value(0).toStringList().size();
  QWidget window;
  desktop::TrayIcon tray(&window, nullptr, 600000);
  QApplication::processEvents();
  EXPECT_EQ(tray.Icon(), nullptr);

  ASSERT_TRUE(Control("OfferTray").arguments().value(0).toBool());
  ASSERT_TRUE(QtWaitUntil([&] { return tray.Icon() != nullptr; }, "the tray icon once the host came"));
  EXPECT_TRUE(QtWaitUntil([&] { return Control("Items").arguments().value(0).toStringList().size() > before; },
                          "the item registered with the late watcher"));
  tray.SetConnectionState(true, false, QStringLiteral("127.0.0.1:19828"));
  EXPECT_EQ(ToolTipTitle(), QStringLiteral("Qarnis\n已连接 127.0.0.1:19828，未登录"));
}

TEST(TrayText, EachStateHasItsLine) {
  struct Case {
    desktop::TrayState state;
    const char* text;
  };
  const Case cases[] = {
      {{false, false, QString(), 0}, "Qarnis\n未连接服务器"},
      {{false, true, QStringLiteral("h:1"), 3}, "Qarnis\n未连接服务器\n3 条新消息"},
      {{true, false, QStringLiteral("h:1"), 0}, "Qarnis\n已连接 h:1，未登录"},
      {{true, true, QStringLiteral("h:1"), 12}, "Qarnis\n已登录 h:1\n12 条新消息"},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop::TrayToolTip(c.state), QString::fromUtf8(c.text));
  // The picture tells the three states apart at every size a tray asks for.
  const QImage off = desktop::TrayStateIcon({false, false, QString(), 0}).pixmap(22).toImage();
  const QImage on = desktop::TrayStateIcon({true, false, QString(), 0}).pixmap(22).toImage();
  const QImage in = desktop::TrayStateIcon({true, true, QString(), 0}).pixmap(22).toImage();
  const QImage news = desktop::TrayStateIcon({true, true, QString(), 4}).pixmap(22).toImage();
  EXPECT_NE(off, on);
  EXPECT_NE(on, in);
  EXPECT_NE(in, news);
}

using AutostartMenu = SessionWindow;

TEST_F(AutostartMenu, TheEntryWritesAValidFileUnderXdgConfigHomeAndRemovesIt) {
  if (Wayland()) GTEST_SKIP() << "X11 only";
  const std::string file =
      std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart/io.qarnis.Qarnis.desktop";
  desktop::DesktopOptions options;
  options.autostartProgram = Session().Folder().File("a b/qarnis");
  OpenWithServer(false, false, options);
  QAction* entry = desktop->AutostartAction();
  ASSERT_FALSE(entry->isChecked());
  entry->trigger();
  EXPECT_TRUE(entry->isChecked());
  ASSERT_TRUE(QFile::exists(QString::fromStdString(file)));
  EXPECT_EQ(std::system(("desktop-file-validate '" + file + "'").c_str()), 0);

  entry->trigger();
  EXPECT_FALSE(entry->isChecked());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
  EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(AutostartMenu, AFolderThatCannotBeWrittenIsSaidAndTheEntryStaysUnticked) {
  if (Wayland()) GTEST_SKIP() << "X11 only";
  const std::string config = std::getenv("XDG_CONFIG_HOME");
  // A plain file where the config folder would be: no folder can be made there, not even by root.
  const std::string blocked = Session().Folder().File("blocked");
  WriteFile(blocked, "x");
  ::setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
  OpenWithServer(false, false);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  QAction* entry = desktop->AutostartAction();
  entry->trigger();
  EXPECT_FALSE(entry->isChecked());
  EXPECT_EQ(messages.texts,
            QStringList{QStringLiteral("无法写入开机自动启动项：%1/autostart/io.qarnis.Qarnis.desktop")
                            .arg(QString::fromStdString(blocked))});
}

using Ownership = SessionWindow;

TEST_F(Ownership, ServicesLeftToTheWindowGoWithIt) {
  if (Wayland()) GTEST_SKIP() << "X11 only";
  OpenWithServer(true, true);
  QPointer<desktop::DesktopServices> services = desktop.release();  // owned by the window from here on
  QPointer<QSystemTrayIcon> icon = services->Tray().Icon();
  window.reset();  // the announcer goes before the services, as children go in their order
  EXPECT_TRUE(services.isNull());
  EXPECT_TRUE(icon.isNull());
}

}  // namespace
}  // namespace qarnis::testing
