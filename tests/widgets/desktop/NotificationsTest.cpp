// Announcements through the desktop's notification service: what the client sends, what a click on one of
// its notifications does, and the own pop-up when the service is silent or gone.
#include <QAction>
#include <QJsonArray>
#include <QSignalSpy>

#include "SessionFixture.h"
#include "notify/DesktopNotifier.h"

namespace qarnis::testing {
namespace {

using DesktopNotifications = SessionWindow;

// Polls the fake service's records until a call carries this body and returns that call, also
// storing its position when index is given; on timeout the EXPECT fails and an empty object comes
// back.
QJsonObject WaitForNotify(const QString& body, qsizetype* index = nullptr) {
  QJsonObject found;
  EXPECT_TRUE(QtWaitUntil(
      [&] {
        // The list is fetched again on each poll because the fake keeps adding calls as they
        // arrive; the first match in order wins.
        const QList<QJsonObject> calls = NotifyCalls();
        for (qsizetype i = 0; i < calls.size(); ++i)
          if (calls[i].value(QStringLiteral("body")).toString() == body) {
            found = calls[i];
            if (index != nullptr) *index = i;
            return true;
          }
        return false;
      },
      "a Notify call with " + body.toStdString()));
  return found;
}

TEST_F(DesktopNotifications, TheMenuEntrySendsANoticePushToTheServiceAndItsClickRaisesTheWindow) {
  if (Wayland()) GTEST_SKIP() << "X11 only";
  // Desktop notifications start off in the settings, which is why the action must begin unchecked.
  OpenWithServer(true, false);
  QAction* entry = desktop->NotificationsAction();
  ASSERT_FALSE(entry->isChecked()) << "X11 keeps the own pop-up until the user asks";
  entry->trigger();
  EXPECT_TRUE(entry->isChecked());
  EXPECT_EQ(window->Settings().ReadKey(settings::key::kDesktopNotifications), settings::kOn);
  LogIn();

  qsizetype index = 0;
  const QJsonObject call = WaitForNotify(kNoticeMessage, &index);
  EXPECT_EQ(call.value(QStringLiteral("app_name")).toString(), QStringLiteral("Qarnis"));
  EXPECT_EQ(call.value(QStringLiteral("app_icon")).toString(), QStringLiteral("io.qarnis.Qarnis"));
  EXPECT_EQ(call.value(QStringLiteral("summary")).toString(), QStringLiteral("信息提示"));
  EXPECT_EQ(call.value(QStringLiteral("actions")).toArray(),
            (QJsonArray{QStringLiteral("default"), QStringLiteral("查看")}));
  const QJsonObject hints = call.value(QStringLiteral("hints")).toObject();
  EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("io.qarnis.Qarnis"));
  // An expire_timeout of -1 leaves the lifetime to the notification server, as the desktop
  // notification standard defines it.
  EXPECT_EQ(hints.value(QStringLiteral("suppress-sound")), QJsonValue(true)) << "the chime is the client's";
  EXPECT_EQ(call.value(QStringLiteral("expire_timeout")).toInt(), -1);
  EXPECT_EQ(window->Announcements().CurrentPopup(), nullptr) << "no pop-up beside the service";
  // One notification on screen at a time: each later one replaces the one before.
  const QList<QJsonObject> calls = NotifyCalls();
  // For ids 5 then 6, the second call must send replaces_id 5; the first call is not checked.
  for (qsizetype i = 1; i < calls.size(); ++i)
    EXPECT_EQ(calls[i].value(QStringLiteral("replaces_id")).toInt(),
              calls[i - 1].value(QStringLiteral("id")).toInt());

  // Clicks: on another program's notification, another action of ours, then our default action.
  window->showMinimized();
  // The window is minimised first so that the raise after the click can be seen.
  ASSERT_TRUE(QtWaitUntil([&] { return window->isMinimized(); }, "the window minimised"));
  QSignalSpy activated(&desktop->Notifier(), &notify::DesktopNotifier::Activated);
  const auto id = static_cast<uint>(call.value(QStringLiteral("id")).toInt());
  // A foreign id and a non-default action must both be ignored; only the third call, our id with
  // "default", may emit Activated.
  Control("Invoke", uint{4242}, QStringLiteral("default"), QString());
  Control("Invoke", id, QStringLiteral("other"), QString());
  Control("Invoke", id, QStringLiteral("default"), QStringLiteral("token-1"));
  ASSERT_TRUE(QtWaitUntil([&] { return activated.count() > 0; }, "the click on our notification"));
  EXPECT_EQ(activated.count(), 1) << "only our own id with the default action raises the window";
  EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray("token-1")) << "handed to the platform";
  // Removed so the token does not leak into later tests in the same process.
  qunsetenv("XDG_ACTIVATION_TOKEN");
  EXPECT_TRUE(QtWaitUntil([&] { return !window->isMinimized() && window->isActiveWindow(); },
                          "the main window raised and active"));
}

TEST_F(DesktopNotifications, WithoutAnAnsweringServiceTheOwnPopupShows) {
  if (Wayland()) GTEST_SKIP() << "X11 only";
  desktop::DesktopOptions options;
  // A shorter wait for the service's answer lets the Hang case fall back within the test's wait.
  options.notifyTimeoutMs = 1000;
  OpenWithServer(true, true, options);
  notify::Announcer& announcer = window->Announcements();
  QSignalSpy fellBack(&desktop->Notifier(), &notify::DesktopNotifier::FellBack);
  struct Case {
    const char* fault;
    const char* word;
    bool popup;
  };
  // The faults carry over in order: the hang lasts until the Release case clears it before
  // dropping the service, and Restore brings it back, so only the middle two cases expect the
  // pop-up.
  const Case cases[] = {{"none", "新消息推送", false},
                        {"Hang", "新的公告", true},       // answers nothing until the call times out
                        {"Release", "新消息推送", true},  // gone from the bus
                        {"Restore", "新的公告", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // c.fault is a const char*, so it is compared through std::string; == on the pointer would
    // compare addresses.
    if (std::string(c.fault) == "Hang") Control("Hang", true);
    if (std::string(c.fault) == "Release") {
      Control("Hang", false);
      ASSERT_TRUE(Control("Release").arguments().value(0).toBool());
    }
    if (std::string(c.fault) == "Restore") {
      ASSERT_TRUE(Control("Restore").arguments().value(0).toBool());
    }
    // The spy counts across all cases, so each case compares against its own starting count.
    const int before = fellBack.count();
    const QString message = notify::PopupWindow::WordMessage(QString::fromUtf8(c.word));
    announcer.AnnounceNews(QString::fromUtf8(c.word));
    // Called directly so the announcement goes out without waiting for the deferral timer.
    announcer.OnDeferredTimer();
    if (c.popup) {
      ASSERT_TRUE(QtWaitUntil([&] { return fellBack.count() > before; }, "the fallback"));
      ASSERT_NE(announcer.CurrentPopup(), nullptr);
      EXPECT_EQ(announcer.CurrentPopup()->Message(), message);
      announcer.CurrentPopup()->close();
      // Waiting for the pop-up to go lets the next case start with none on screen.
      ASSERT_TRUE(QtWaitUntil([&] { return announcer.CurrentPopup() == nullptr; }, "the pop-up gone"));
    } else {
      WaitForNotify(message);
      EXPECT_EQ(fellBack.count(), before);
      EXPECT_EQ(announcer.CurrentPopup(), nullptr);
    }
  }
}

TEST_F(DesktopNotifications, MarkupInATeamsNameReachesAMarkupReadingServiceAsText) {
  if (Wayland()) GTEST_SKIP() << "X11 only";
  OpenWithServer(true, true);
  window->Announcements().AnnounceMessage(QStringLiteral("进球！A&B <b>联</b> 1:0 C"));
  window->Announcements().OnDeferredTimer();
  // The expected body has &, < and > escaped, so a service that reads markup shows the team names
  // as plain text.
  WaitForNotify(QStringLiteral("进球！A&amp;B &lt;b&gt;联&lt;/b&gt; 1:0 C"));
}

}  // namespace
}  // namespace qarnis::testing
