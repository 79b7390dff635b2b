/*
 * Tests PopupWindow, the frameless tool window that slides up from just below the screen's
 * available area and then stands before fading and deleting itself. The slide and close timers are
 * driven by calling OnSlideTick and OnCloseTick directly, so positions and opacity follow exact
 * tick counts. Start must be called before any slide tick, and Renew restores the window that is
 * already up. Further tests cover the look, the window flags, the word-to-message wrapping,
 * BreakForReader's line breaking, and the background picture.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "notify/PopupWindow.h"
#include "ui/Skin.h"

namespace {

using qarnis::notify::PopupWindow;

// The pop-up keeps to the free part of the screen; the offscreen platform has no panels, so this is all of
// it.
QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Owns the pop-up through a guard, since it deletes itself when it closes.
class PopupFixture : public ::testing::Test {
 protected:
  // The pop-up is created on the heap and watched through a QPointer, because closing deletes it
  // and the guard then reads null.
  void SetUp() override {
    popup = new PopupWindow(QStringLiteral("新消息推送"));
    popup->Start();
  }
  // If the pop-up has already deleted itself, data() is null and the delete does nothing.
  void TearDown() override { delete popup.data(); }

  // The cap of 1000 ticks only bounds the loop if the slide never ends; it normally stops after 43
  // ticks.
  void SlideToTheStop() {
    for (int i = 0; i < 1000 && popup->SlideTimer()->isActive(); ++i) popup->OnSlideTick();
  }
  void CloseTicks(int count) {
    for (int i = 0; i < count; ++i) popup->OnCloseTick();
  }

  QPointer<PopupWindow> popup;
};

using PopupGeometry = PopupFixture;

// Left is the right edge minus the 260 px width, and the start is the bottom edge. Each tick
// climbs 5 px, so after 42 ticks the window is 210 px up. The 43rd tick finds the target reached,
// stops sliding and starts the 100 ms close timer.
TEST_F(PopupGeometry, StartsBelowTheScreenAndClimbsFiveAtATimeToTheStop) {
  const QRect screen = Screen();
  const int left = screen.left() + screen.width() - 260;
  const int bottom = screen.top() + screen.height();
  EXPECT_EQ(popup->pos(), QPoint(left, bottom)) << "just below the bottom edge";
  EXPECT_TRUE(popup->SlideTimer()->isActive());
  EXPECT_EQ(popup->SlideTimer()->interval(), 10);
  EXPECT_FALSE(popup->CloseTimer()->isActive());

  for (int step = 1; step <= 42; ++step) {
    popup->OnSlideTick();
    ASSERT_EQ(popup->pos(), QPoint(left, bottom - 5 * step)) << "step " << step;
    ASSERT_TRUE(popup->SlideTimer()->isActive()) << "step " << step;
  }
  popup->OnSlideTick();  // at the stop: the slide ends and the standing time begins
  EXPECT_EQ(popup->pos(), QPoint(left, bottom - 210));
  EXPECT_EQ(popup->CurrentTop(), popup->TargetTop());
  EXPECT_FALSE(popup->SlideTimer()->isActive());
  EXPECT_TRUE(popup->CloseTimer()->isActive());
  EXPECT_EQ(popup->CloseTimer()->interval(), 100);
}

// On a 1920 by 1080 screen the stop is 1920 - 260 = 1660 across and 1080 - 210 = 870 down.
TEST_F(PopupGeometry, EndsAt1660x870OnAFullHdScreen) {
  if (Screen().size() != QSize(1920, 1080)) GTEST_SKIP() << "runs as widgets_notify_fullhd";
  SlideToTheStop();
  EXPECT_EQ(popup->pos(), QPoint(1660, 870));
  EXPECT_EQ(popup->frameGeometry().topLeft(), QPoint(1660, 870));
}

using PopupFade = PopupFixture;

// Opacity stays 255 for 99 ticks and then drops by 10 per tick, 255 - 10 × (ticks - 99), so 100
// gives 245, 112 gives 125 and 124 gives 5; the 125th tick closes the window.
TEST_F(PopupFade, StandsNinetyNineTicksFadesInStepsOfTenAndClosesAtTheHundredTwentyFifth) {
  SlideToTheStop();
  struct Step {
    int ticksSoFar;
    int opacity;
  };
  const std::vector<Step> steps = {{1, 255},   {99, 255}, {100, 245}, {101, 235},
                                   {112, 125}, {123, 15}, {124, 5}};
  int done = 0;
  for (const Step& s : steps) {
    // The steps hold running totals, so only the difference from the previous step is ticked.
    CloseTicks(s.ticksSoFar - done);
    done = s.ticksSoFar;
    ASSERT_TRUE(popup->isVisible()) << "after " << done << " ticks";
    EXPECT_EQ(popup->CloseTicks(), done);
    EXPECT_EQ(popup->Opacity(), s.opacity) << "after " << done << " ticks";
    // windowOpacity is a fraction of 1, so it is compared within half of one 1/255 step.
    EXPECT_NEAR(popup->windowOpacity(), s.opacity / 255.0, 0.5 / 255) << "after " << done << " ticks";
  }
  popup->OnCloseTick();  // the 125th
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(popup->CloseTicks(), 0) << "the next pop-up must stand its full time";
  EXPECT_FALSE(popup->CloseTimer()->isActive());
  QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 10000);  // deletes itself once closed
}

// Both the close button and a click on the message label must stop both timers and zero the count
// before the window deletes itself.
TEST_F(PopupFade, ClosingEarlyStopsTheTimersAndResetsTheCount) {
  struct Case {
    const char* how;
    bool click;
  };
  for (const Case& c : {Case{"close button", false}, Case{"click on the window", true}}) {
    SCOPED_TRACE(c.how);
    SlideToTheStop();
    CloseTicks(50);
    ASSERT_EQ(popup->CloseTicks(), 50);
    if (c.click) {
      QTest::mouseClick(popup->findChild<QLabel*>(QStringLiteral("透明标签1")), Qt::LeftButton);
    } else {
      popup->close();
    }
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->CloseTicks(), 0);
    EXPECT_FALSE(popup->CloseTimer()->isActive());
    EXPECT_FALSE(popup->SlideTimer()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(popup.isNull(), 10000);
    // A fresh pop-up replaces the deleted one, for the next case and for TearDown.
    popup = new PopupWindow(QStringLiteral("新的公告"));
    popup->Start();
  }
}

// 110 ticks fade the window to 255 - 10 × 11 = 145. Renew sets the new word and full opacity and
// starts a new standing time, so 99 more ticks still leave 255.
TEST_F(PopupFade, RenewRestoresFullOpacityAndAFreshStandingTime) {
  SlideToTheStop();
  CloseTicks(110);
  ASSERT_EQ(popup->Opacity(), 145);
  popup->Renew(QStringLiteral("新的公告"));
  EXPECT_EQ(popup->Message(), QStringLiteral("有新的公告，请查看！"));
  EXPECT_EQ(popup->Opacity(), 255);
  EXPECT_EQ(popup->CloseTicks(), 0);
  EXPECT_TRUE(popup->CloseTimer()->isActive());
  CloseTicks(99);
  EXPECT_EQ(popup->Opacity(), 255);
}

using PopupLook = PopupFixture;

TEST_F(PopupLook, TitleSizeControlsAndMessage) {
  EXPECT_EQ(popup->windowTitle(), QStringLiteral("信息提示"));
  EXPECT_EQ(popup->size(), QSize(260, 160));
  EXPECT_EQ(popup->Message(), QStringLiteral("有新消息推送，请查看！"));
  EXPECT_FALSE(popup->styleSheet().isEmpty()) << "the skin is applied";

  auto* picture = popup->findChild<QLabel*>(QStringLiteral("图片框1"));
  ASSERT_NE(picture, nullptr);
  // The picture label fills the whole 260 by 160 window.
  EXPECT_EQ(picture->geometry(), popup->rect()) << "no empty strip beside or below the picture";
  EXPECT_EQ(picture->pixmap().deviceIndependentSize().toSize(), QSize(260, 160));
  auto* message = popup->findChild<QLabel*>(QStringLiteral("透明标签1"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->geometry(), QRect(5, 15, 243, 74));
  EXPECT_EQ(message->textFormat(), Qt::PlainText);
  EXPECT_EQ(message->font().family(), QStringLiteral("微软雅黑"));
  EXPECT_EQ(message->font().pixelSize(), 24);
  // Both timers are looked up under the picture label, which shows that they are its children.
  for (const char* name : {"时钟_窗口移动", "时钟_定时关闭"}) {
    auto* timer = picture->findChild<QTimer*>(QString::fromUtf8(name));
    EXPECT_NE(timer, nullptr) << name << " lives inside the picture";
  }
}

TEST_F(PopupLook, IsANotificationNotAWindow) {
  const Qt::WindowFlags flags = popup->windowFlags();
  EXPECT_EQ(popup->windowType(), Qt::Tool) << "no taskbar entry";
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint)) << "no title bar or border";
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(popup->focusPolicy(), Qt::NoFocus);
}

// The label's lines as shown: each fits the label, and together they fit its height.
void ExpectLinesFit(const QLabel* label, const QString& message) {
  const QFontMetrics metrics(label->font());
  const QStringList lines = label->text().split(QLatin1Char('\n'));
  for (const QString& line : lines)
    EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
  // The height check multiplies the line count by the font's line spacing.
  EXPECT_LE(lines.size() * metrics.lineSpacing(), label->contentsRect().height()) << message.toStdString();
  EXPECT_FALSE(label->wordWrap()) << "the lines end where they were broken, nowhere else";
}

// Each word, including the empty one, fits at 24 px. If the message is split, it is split into
// exactly two lines, with 请查看！ on the second.
TEST(PopupMessage, DescribedTextsFitAtTheirSizeAndBreakOnlyAfterTheComma) {
  for (const char* word : {"新消息推送", "新的公告", ""}) {
    SCOPED_TRACE(word);
    PopupWindow popup(QString::fromUtf8(word));
    const auto* label = popup.findChild<QLabel*>(QStringLiteral("透明标签1"));
    ASSERT_NE(label, nullptr);
    const QString message = PopupWindow::WordMessage(QString::fromUtf8(word));
    EXPECT_EQ(label->font().pixelSize(), 24) << "the described size, not a smaller one";
    ExpectLinesFit(label, message);
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.join(QString()), message) << "nothing lost or added";
    if (lines.size() > 1) {
      ASSERT_EQ(lines.size(), 2);
      EXPECT_EQ(lines.at(1), QStringLiteral("请查看！")) << label->text().toStdString();
    }
  }
}

// Widths are measured with the same font as the label, so each case gives exactly the room of its
// named text whatever the font's metrics.
TEST(PopupMessage, BreakForReaderBreaksAfterClauseMarksAndAtBlanksOnly) {
  const QFontMetrics m(qarnis::ui::UiFont(24));
  auto width = [&m](const char* text) { return m.horizontalAdvance(QString::fromUtf8(text)); };
  struct Case {
    const char* text;
    int width;
    std::vector<const char*> lines;  // empty: no reader's break fits
  };
  // A break may follow a clause mark such as ，or ！ or fall at a blank. If no such break fits, the
  // result is an empty list, and a line made only of marks never counts as a fit.
  const std::vector<Case> cases = {
      {"有新的公告，请查看！", width("有新的公告，请查看！"), {"有新的公告，请查看！"}},
      {"有新的公告，请查看！", width("有新的公告，请查看"), {"有新的公告，", "请查看！"}},
      {"进球！曼联 2:1 切尔西", width("进球！曼联 2:1"), {"进球！曼联 2:1", "切尔西"}},
      {"进球！曼联 2:1 切尔西", width("进球！曼联"), {"进球！曼联", "2:1 切尔西"}},
      {"进球！曼联 2:1 切尔西", width("进球！"), {"进球！", "曼联", "2:1", "切尔西"}},
      {"比分 2:1", width("比分 2:"), {"比分", "2:1"}},
      {"哥德堡大力士U21预备队", width("哥德堡大力士"), {}},
      {"请查看！！", width("请查看"), {}},  // never a line of marks alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " in " << c.width << " px");
    QStringList expected;
    for (const char* line : c.lines) expected.append(QString::fromUtf8(line));
    EXPECT_EQ(qarnis::notify::BreakForReader(QString::fromUtf8(c.text), m, c.width), expected);
  }
}

TEST(PopupPicture, IsAGradientNotAFlatFill) {
  // Two pixel pairs are compared: top against bottom for the gradient, and two points on one row
  // for the icon.
  const QImage image = PopupWindow::BackgroundPicture().toImage();
  ASSERT_EQ(image.size(), QSize(260, 160));
  EXPECT_NE(image.pixel(130, 5), image.pixel(130, 120)) << "top and bottom differ";
  EXPECT_NE(image.pixel(22, 133), image.pixel(60, 133)) << "the icon stands out";
}

}  // namespace
