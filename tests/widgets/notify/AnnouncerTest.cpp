/*
 * Tests the Announcer, which decides on each announcement whether to chime and whether to keep a
 * word for a pop-up, and which arms a deferred single-shot timer whose handler opens either a
 * server notice window or the pop-up. The fixture builds a main window holding the two switch
 * checkboxes and a line edit, and hands the switches and a recording sound player to the
 * Announcer. Tick replaces the real delay by calling the timer's handler directly, so most tests
 * run synchronously. They announce, then tick, then inspect CurrentPopup, CurrentNoticeWindow and
 * the pending text.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

#include "RecordingSoundPlayer.h"
#include "notify/Announcer.h"
#include "notify/NewsDisplay.h"
#include "notify/PopupWindow.h"
#include "notify/ServerNoticeWindow.h"
#include "text/GbkText.h"

namespace {

using qarnis::notify::Announcer;
using qarnis::notify::PopupWindow;
using qarnis::notify::ServerNoticeWindow;

// The words handed to AnnounceNews; the pop-up wraps a word as 有…，请查看！, so kPush shows as
// 有新消息推送，请查看！.
const QString kPush = QStringLiteral("新消息推送");
const QString kNotice = QStringLiteral("新的公告");

// ServerNotice takes GBK-encoded bytes, so the UTF-8 literals in these tests pass through here
// first.
std::string Gbk(const char* utf8) { return qarnis::text::Utf8ToGbk(utf8); }

// A stand-in main window with the two switches, as the announcement reads them.
class AnnouncerFixture : public ::testing::Test {
 protected:
  // The checkboxes and the edit are children of main, so resetting main in TearDown frees them as
  // well.
  void SetUp() override {
    main = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(main.get());
    popupSwitch = new QCheckBox(QStringLiteral("右下角弹窗"), main.get());
    popupSwitch->setObjectName(QStringLiteral("选择框_右下角弹窗"));
    soundSwitch = new QCheckBox(QStringLiteral("开启声音提醒"), main.get());
    soundSwitch->setObjectName(QStringLiteral("选择框_开启声音提示"));
    edit = new QLineEdit(main.get());
    layout->addWidget(popupSwitch);
    layout->addWidget(soundSwitch);
    layout->addWidget(edit);
    // The announcer is given the switches and a reference to sound; sound is declared before main,
    // so it is still alive while main and its children are destroyed.
    announcer = new Announcer(main.get(), popupSwitch, soundSwitch, sound);
  }
  void TearDown() override { main.reset(); }

  void Switches(bool popup, bool soundOn) {
    popupSwitch->setChecked(popup);
    soundSwitch->setChecked(soundOn);
  }
  // Stands in for the 2000 ms wait: fires the deferred timer's handler only when the timer is armed.
  bool Tick() {
    // Returning false when the timer is idle lets a test assert that a second tick has nothing
    // left to do, as at 124.
    if (!announcer->DeferredTimer()->isActive()) return false;
    announcer->OnDeferredTimer();
    return true;
  }

  qarnis::testing::RecordingSoundPlayer sound;
  std::unique_ptr<QWidget> main;
  QCheckBox* popupSwitch = nullptr;
  QCheckBox* soundSwitch = nullptr;
  QLineEdit* edit = nullptr;
  Announcer* announcer = nullptr;
};

// One case per switch setting: the sound switch alone decides the chime, and the popup switch
// alone decides whether a word is kept and a pop-up opens.
TEST_F(AnnouncerFixture, TheSwitchesGovernSoundAndPopup) {
  struct Case {
    bool popup;
    bool sound;
    int played;
    bool popupOpens;
  };
  const std::vector<Case> cases = {
      {false, false, 0, false}, {false, true, 1, false}, {true, false, 0, true}, {true, true, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "popup " << c.popup << ", sound " << c.sound);
    Switches(c.popup, c.sound);
    // The fixture is shared across the cases, so the chime count is reset before each one.
    sound.played = 0;
    announcer->AnnounceNews(kPush);
    EXPECT_EQ(sound.played, c.played);
    // The word is stored only when the popup switch is on; otherwise the pending text stays empty
    // and the tick has nothing to arm.
    EXPECT_EQ(announcer->PendingPopupText(), c.popup ? kPush : QString());
    EXPECT_EQ(Tick(), c.popupOpens);
    ASSERT_EQ(announcer->CurrentPopup() != nullptr, c.popupOpens);
    EXPECT_FALSE(announcer->DeferredTimer()->isActive()) << "the tick stops its timer";
    EXPECT_EQ(announcer->CurrentNoticeWindow(), nullptr);
    if (c.popupOpens) {
      EXPECT_EQ(announcer->CurrentPopup()->Message(), QStringLiteral("有新消息推送，请查看！"));
      EXPECT_TRUE(announcer->PendingPopupText().isEmpty()) << "each pop-up empties the word";
      announcer->CurrentPopup()->close();
      // Closing deletes the pop-up later, from the event loop; waiting until CurrentPopup is null
      // makes the next case start with no pop-up up.
      QTRY_VERIFY_WITH_TIMEOUT(announcer->CurrentPopup() == nullptr, 10000);
    }
  }
}

// The timer is looked up by object name among main's children, which shows that the main window
// owns it.
TEST_F(AnnouncerFixture, DeferredTimerIsATwoSecondSingleShotOnTheMainWindow) {
  Switches(true, false);
  QTimer* timer = main->findChild<QTimer*>(QStringLiteral("时钟_左下弹窗"));
  ASSERT_EQ(timer, announcer->DeferredTimer());
  EXPECT_FALSE(timer->isActive()) << "idle at start";
  EXPECT_TRUE(timer->isSingleShot());
  announcer->AnnounceNews(kPush);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 2000);

  // The real timer, once: the pop-up opens on its own after the delay.
  QSignalSpy shown(announcer, &Announcer::PopupShown);
  // Waiting with the event loop running lets the real 2000 ms timer fire; the 20 s limit leaves
  // room for a slow machine.
  ASSERT_TRUE(shown.wait(20000));
  ASSERT_NE(announcer->CurrentPopup(), nullptr);
  EXPECT_TRUE(announcer->CurrentPopup()->isVisible());
  EXPECT_FALSE(timer->isActive());
}

// Both announcements chime, giving 2, but only one word is pending at a time, so the later one
// replaces the earlier and a single tick shows it.
TEST_F(AnnouncerFixture, TwoAnnouncementsWithinTheDelayShowTheLaterWord) {
  Switches(true, true);
  announcer->AnnounceNews(kPush);
  announcer->AnnounceNews(kNotice);
  EXPECT_EQ(sound.played, 2);
  ASSERT_TRUE(Tick());
  EXPECT_FALSE(Tick()) << "one pop-up, not two";
  ASSERT_NE(announcer->CurrentPopup(), nullptr);
  EXPECT_EQ(announcer->CurrentPopup()->Message(), QStringLiteral("有新的公告，请查看！"));
}

// With both switches off a server notice still arms the timer and opens its window; its CRLF line
// break reaches the window as a single LF.
TEST_F(AnnouncerFixture, AServerNoticeOpensItsWindowWhateverTheSwitchesSay) {
  Switches(false, false);
  announcer->ServerNotice(Gbk("今晚22点停机维护\r\n请提前退出"));
  EXPECT_EQ(sound.played, 0) << "a notice is not chimed";
  ASSERT_TRUE(Tick());
  ServerNoticeWindow* window = announcer->CurrentNoticeWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Text(), QStringLiteral("今晚22点停机维护\n请提前退出"));
  EXPECT_TRUE(announcer->ServerNoticeText().empty()) << "emptied once the window has it";
  EXPECT_EQ(announcer->CurrentPopup(), nullptr);
}

// One tick serves the notice first and leaves the pending word in place. An empty ServerNotice
// then re-arms the timer, and because that tick has no notice to show it opens the pop-up with the
// waiting word.
TEST_F(AnnouncerFixture, ANoticeAndAnAnnouncementWithinTheDelay) {
  Switches(true, false);
  announcer->ServerNotice(Gbk("服务器公告"));
  announcer->AnnounceNews(kPush);
  ASSERT_TRUE(Tick());
  ASSERT_NE(announcer->CurrentNoticeWindow(), nullptr) << "the notice comes first";
  EXPECT_EQ(announcer->CurrentPopup(), nullptr);
  EXPECT_EQ(announcer->PendingPopupText(), kPush) << "the word waits for the next pop-up";

  // Next arming: an empty server notice (nothing to show) leaves the tick to the pop-up.
  announcer->ServerNotice(std::string());
  ASSERT_TRUE(Tick());
  ASSERT_NE(announcer->CurrentPopup(), nullptr);
  EXPECT_EQ(announcer->CurrentPopup()->Message(), QStringLiteral("有新消息推送，请查看！"));
}

// Even with both switches off, an empty notice arms the timer and the tick opens a pop-up with an
// empty word, so the template alone remains: 有，请查看！.
TEST_F(AnnouncerFixture, AnEmptyServerNoticeOpensThePopupInstead) {
  Switches(false, false);
  announcer->ServerNotice(std::string());
  ASSERT_TRUE(Tick());
  EXPECT_EQ(announcer->CurrentNoticeWindow(), nullptr);
  ASSERT_NE(announcer->CurrentPopup(), nullptr);
  EXPECT_EQ(announcer->CurrentPopup()->Message(), QStringLiteral("有，请查看！"));
}

TEST_F(AnnouncerFixture, ATickWhileAPopupIsUpReusesIt) {
  Switches(true, false);
  announcer->AnnounceNews(kPush);
  ASSERT_TRUE(Tick());
  PopupWindow* first = announcer->CurrentPopup();
  ASSERT_NE(first, nullptr);
  // Slide the pop-up to its stop, capped at 50 ticks, then run 105 close ticks; each tick past the
  // 99th lowers opacity by 10, so it ends at 195.
  for (int i = 0; i < 50 && first->SlideTimer()->isActive(); ++i) first->OnSlideTick();
  for (int i = 0; i < 105; ++i) first->OnCloseTick();
  ASSERT_LT(first->Opacity(), 255);

  announcer->AnnounceNews(kNotice);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(announcer->CurrentPopup(), first) << "never two pop-ups on top of each other";
  EXPECT_EQ(first->Message(), QStringLiteral("有新的公告，请查看！"));
  EXPECT_EQ(first->Opacity(), 255);
  EXPECT_EQ(first->CloseTicks(), 0);
  // All top-level PopupWindows are counted, to catch a second pop-up that the announcer no longer
  // tracks.
  int popups = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    popups += qobject_cast<PopupWindow*>(w) != nullptr ? 1 : 0;
  EXPECT_EQ(popups, 1);
}

// An AnnounceMessage text is shown verbatim, without the 有…，请查看！ wrapping, and it follows the same
// switch rules as AnnounceNews.
TEST_F(AnnouncerFixture, AGoalMessageIsShownAsItIsAndRenewsAPopupThatIsUp) {
  const QString goal = QStringLiteral("进球！曼联 2:1 切尔西");
  struct Case {
    bool popup;
    bool sound;
  } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "popup " << c.popup << ", sound " << c.sound);
    Switches(c.popup, c.sound);
    sound.played = 0;
    announcer->AnnounceMessage(goal);
    EXPECT_EQ(sound.played, c.sound ? 1 : 0);
    ASSERT_EQ(Tick(), c.popup);
    if (c.popup) {
      ASSERT_NE(announcer->CurrentPopup(), nullptr);
      EXPECT_EQ(announcer->CurrentPopup()->Message(), goal);
      announcer->CurrentPopup()->close();
      QTRY_VERIFY_WITH_TIMEOUT(announcer->CurrentPopup() == nullptr, 10000);
    }
  }

  // The later announcement wins, whichever kind it is; a pop-up that is up takes it and stands again.
  Switches(true, false);
  // A goal message right after a news word replaces the pending word, so the goal is shown.
  announcer->AnnounceNews(kPush);
  announcer->AnnounceMessage(goal);
  ASSERT_TRUE(Tick());
  PopupWindow* popup = announcer->CurrentPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->Message(), goal);
  // 105 close ticks fade the pop-up to 195 before the renewal, which must then restore 255 and
  // reset the count to 0.
  for (int i = 0; i < 105; ++i) popup->OnCloseTick();
  const QString second = QStringLiteral("进球！曼联 3:1 切尔西");
  announcer->AnnounceMessage(second);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(announcer->CurrentPopup(), popup);
  EXPECT_EQ(popup->Message(), second);
  EXPECT_EQ(popup->Opacity(), 255);
  EXPECT_EQ(popup->CloseTicks(), 0);
  // A news word after a goal message wins again; the label's size goes back to 24 px, so a shrink
  // applied for a goal does not remain.
  announcer->AnnounceMessage(goal);
  announcer->AnnounceNews(kNotice);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(popup->Message(), QStringLiteral("有新的公告，请查看！"));
  auto* label = popup->findChild<QLabel*>(QStringLiteral("透明标签1"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->font().pixelSize(), 24);
}

// A goal message too long for the label at 24 px is shown at a smaller size and split into lines.
TEST_F(AnnouncerFixture, ALongGoalMessageShrinksToFitTheLabel) {
  Switches(true, false);
  const QString longGoal = QStringLiteral("进球！哥德堡大力士U21预备队 12:10 乔科平所达U21预备队联合");
  announcer->AnnounceMessage(longGoal);
  ASSERT_TRUE(Tick());
  ASSERT_NE(announcer->CurrentPopup(), nullptr);
  auto* label = announcer->CurrentPopup()->findChild<QLabel*>(QStringLiteral("透明标签1"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(announcer->CurrentPopup()->Message(), longGoal);
  EXPECT_LT(label->font().pixelSize(), 24);
  // Broken after "进球！" and at the blanks around the score, never inside a team's name.
  const QStringList lines = label->text().split(QLatin1Char('\n'));
  // Joining the lines with spaces gives back the message with a blank after ！. The breaks
  // therefore fall only at the existing blanks and just after the mark, and nothing is lost.
  EXPECT_EQ(lines.join(QLatin1Char(' ')),
            QString(longGoal).replace(QStringLiteral("！"), QStringLiteral("！ ")));
  const QFontMetrics metrics(label->font());
  for (const QString& line : lines)
    EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.toStdString();
  // Every line fits the label's width, and all the lines together fit its height at the reduced
  // size.
  EXPECT_LE(lines.size() * metrics.lineSpacing(), label->height());
}

// While the notice window is open, later notices go into the same window; of two notices before
// one tick, only the last text is shown.
TEST_F(AnnouncerFixture, ASecondNoticeWhileTheWindowIsOpenReplacesItsText) {
  announcer->ServerNotice(Gbk("第一条"));
  ASSERT_TRUE(Tick());
  ServerNoticeWindow* window = announcer->CurrentNoticeWindow();
  ASSERT_NE(window, nullptr);
  announcer->ServerNotice(Gbk("第二条"));
  announcer->ServerNotice(Gbk("第三条"));
  ASSERT_TRUE(Tick());
  EXPECT_EQ(announcer->CurrentNoticeWindow(), window);
  EXPECT_EQ(window->Text(), QStringLiteral("第三条"));
}

// The pop-up must not take activation or keyboard focus away from what the user was typing in.
TEST_F(AnnouncerFixture, ThePopupLeavesTheKeyboardWithTheMainWindow) {
  Switches(true, false);
  main->show();
  main->activateWindow();
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get(), 10000));
  announcer->AnnounceNews(kPush);
  ASSERT_TRUE(Tick());
  ASSERT_NE(announcer->CurrentPopup(), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(announcer->CurrentPopup(), 10000));
  // The platform may hand activation to the new window first; it has to come back to the main window.
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), main.get(), 10000);
  EXPECT_EQ(QApplication::focusWidget(), edit);
}

// A QPointer becomes null when its object is deleted, so both being null after main.reset() shows
// that the pop-up and the notice window are destroyed with main.
TEST_F(AnnouncerFixture, WindowsDoNotOutliveTheMainWindow) {
  Switches(true, false);
  announcer->AnnounceNews(kPush);
  ASSERT_TRUE(Tick());
  announcer->ServerNotice(Gbk("公告"));
  ASSERT_TRUE(Tick());
  QPointer<PopupWindow> popup = announcer->CurrentPopup();
  QPointer<ServerNoticeWindow> notice = announcer->CurrentNoticeWindow();
  ASSERT_TRUE(popup && notice);
  main.reset();
  EXPECT_TRUE(popup.isNull());
  EXPECT_TRUE(notice.isNull());
}

// Stands in for the desktop's notification service.
struct RecordingDisplay final : qarnis::notify::NewsDisplay {
  // Records each message, so a test can compare what was shown, and in what order, with the
  // expected list.
  void Show(const QString& message) override { shown.append(message); }
  QStringList shown;
};

// With a display set, announcements that pass the popup switch go to it instead of to a pop-up,
// and the chime still follows the sound switch.
TEST_F(AnnouncerFixture, ASetDisplayTakesEveryAnnouncementTheSwitchesLetThrough) {
  RecordingDisplay display;
  announcer->SetDisplay(&display);
  QSignalSpy announced(announcer, &Announcer::Announced);
  const QString goal = QStringLiteral("进球！曼联 2:1 切尔西");
  struct Case {
    bool popup;
    bool sound;
  };
  for (const Case& c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "popup " << c.popup << ", sound " << c.sound);
    Switches(c.popup, c.sound);
    display.shown.clear();
    sound.played = 0;
    announcer->AnnounceNews(kNotice);
    EXPECT_EQ(Tick(), c.popup);
    announcer->AnnounceMessage(goal);
    EXPECT_EQ(Tick(), c.popup);
    const QStringList expected =
        c.popup ? QStringList{QStringLiteral("有新的公告，请查看！"), goal} : QStringList{};
    EXPECT_EQ(display.shown, expected);
    EXPECT_EQ(sound.played, c.sound ? 2 : 0) << "the chime is the client's, whichever display shows";
    EXPECT_EQ(announcer->CurrentPopup(), nullptr) << "no pop-up beside the other display";
  }
  // Four switch cases with two announcements each give 8 Announced signals, emitted even when the
  // popup switch is off.
  EXPECT_EQ(announced.count(), 8) << "every announcement counts, shown or not";

  announcer->ServerNotice(Gbk("服务器公告"));
  ASSERT_TRUE(Tick());
  EXPECT_EQ(announced.count(), 8) << "a server notice opens its window; it is no announcement";
  ASSERT_NE(announcer->CurrentNoticeWindow(), nullptr);

  // Clearing the display sends announcements back to the announcer's own pop-up.
  announcer->SetDisplay(nullptr);
  Switches(true, false);
  announcer->AnnounceNews(kPush);
  ASSERT_TRUE(Tick());
  ASSERT_NE(announcer->CurrentPopup(), nullptr) << "back to the own pop-up";
  // The display keeps the 2 messages from the last case, because nothing has been sent to it since
  // it was unset.
  EXPECT_EQ(display.shown.size(), 2);
}

// The notice window is a top-level child of main, transient for main's native window, and centred
// on it.
TEST_F(AnnouncerFixture, TheNoticeWindowBelongsToTheMainWindowAndOpensOverIt) {
  main->setGeometry(200, 150, 900, 600);
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get(), 10000));
  announcer->ServerNotice(Gbk("服务器公告"));
  ASSERT_TRUE(Tick());
  ServerNoticeWindow* window = announcer->CurrentNoticeWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parentWidget(), main.get()) << "a transient of the main window";
  EXPECT_TRUE(window->isWindow());
  ASSERT_NE(window->windowHandle(), nullptr);
  EXPECT_EQ(window->windowHandle()->transientParent(), main->windowHandle());
  // The centres of the two frames may differ by up to 4 px in Manhattan distance, allowing for
  // halving odd widths and heights.
  EXPECT_LE((window->frameGeometry().center() - main->frameGeometry().center()).manhattanLength(), 4)
      << "centred, give or take the rounding of two odd sizes";
}

}  // namespace
