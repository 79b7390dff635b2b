// The client on Wayland (weston's headless backend): announcements go to the desktop's notification
// service, the own pop-up stands in without moving or fading when there is none, the notice window opens
// as a child of the main window, and nothing of it prints a warning on the client's standard error.
#include <QAction>
#include <QWindow>

#include "SessionFixture.h"
#include "notify/ServerNoticeWindow.h"
#include "text/GbkText.h"

namespace qarnis::testing {

std::string CapturedStderr();  // what the client wrote to its standard error so far (main captures it)

namespace {

class Wayland : public SessionWindow {
 protected:
  void SetUp() override {
    if (!SessionWindow::Wayland()) {
      GTEST_SKIP() << "runs as desktop_session_wayland";
    }
    errorsBefore_ = CapturedStderr().size();
  }
  void TearDown() override {
    SessionWindow::TearDown();
    if (SessionWindow::Wayland()) {
      EXPECT_EQ(CapturedStderr().substr(errorsBefore_), "") << "the client's stderr";
    }
  }

 private:
  std::size_t errorsBefore_ = 0;
};

TEST_F(Wayland, ANoticePushGivesANotifyCallAndNoPopup) {
  OpenWithServer(true, false);
  EXPECT_TRUE(desktop->UsingDesktopNotifications()) << "whatever the setting says";
  EXPECT_TRUE(desktop->NotificationsAction()->isChecked());
  EXPECT_FALSE(desktop->NotificationsAction()->isEnabled());
  LogIn();
  ASSERT_TRUE(QtWaitUntil(
      [] {
        for (const QJsonObject& call : NotifyCalls())
          if (call.value(QStringLiteral("body")).toString() == kNoticeMessage) return true;
        return false;
      },
      "a Notify call with the notice's text"));
  EXPECT_EQ(window->Announcements().CurrentPopup(), nullptr);
}

TEST_F(Wayland, WithoutAServiceThePopupStandsAndClosesWithoutMovingOrFading) {
  OpenWithServer(true, false);
  ASSERT_TRUE(Control("Release").arguments().value(0).toBool());
  notify::Announcer& announcer = window->Announcements();
  announcer.AnnounceNews(QStringLiteral("新的公告"));
  announcer.OnDeferredTimer();
  ASSERT_TRUE(QtWaitUntil([&] { return announcer.CurrentPopup() != nullptr; }, "the own pop-up"));
  QPointer<notify::PopupWindow> popup = announcer.CurrentPopup();
  EXPECT_EQ(popup->Message(), kNoticeMessage);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.data(), 10000));
  // The whole timeline at once: slide, standing time, fade, close.
  for (int i = 0; i < 100 && popup->SlideTimer()->isActive(); ++i) popup->OnSlideTick();
  for (int i = 0; i < 124; ++i) popup->OnCloseTick();
  ASSERT_FALSE(popup.isNull());
  EXPECT_TRUE(popup->isVisible());
  EXPECT_DOUBLE_EQ(popup->windowOpacity(), 1.0) << "no opacity on Wayland";
  popup->OnCloseTick();
  EXPECT_TRUE(QtWaitUntil([&] { return popup.isNull(); }, "the pop-up closed"));
  EXPECT_TRUE(Control("Restore").arguments().value(0).toBool());
}

TEST_F(Wayland, TheNoticeWindowOpensAsAChildOfTheMainWindow) {
  OpenWithServer(false, false);
  notify::Announcer& announcer = window->Announcements();
  announcer.ServerNotice(text::Utf8ToGbk("今晚22点停机维护"));
  announcer.OnDeferredTimer();
  notify::ServerNoticeWindow* notice = announcer.CurrentNoticeWindow();
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(notice, 10000));
  ASSERT_NE(notice->windowHandle(), nullptr);
  EXPECT_EQ(notice->windowHandle()->transientParent(), window->windowHandle())
      << "the compositor places it over the main window";
}

}  // namespace
}  // namespace qarnis::testing
