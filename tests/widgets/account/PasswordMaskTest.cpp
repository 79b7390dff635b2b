// The password boxes of the registration and password windows show "*" for every character typed, in the
// skinned windows as the user sees them.
#include <gtest/gtest.h>
#include <QStyle>
#include <QTest>
#include <functional>
#include <memory>

#include "AccountTestText.h"
#include "FakeAccountServices.h"
#include "account/PasswordWindow.h"
#include "account/RegisterWindow.h"
#include "ui/GbkLimitedEdit.h"
#include "ui/Skin.h"

namespace qarnis::testing {
namespace {

using ui::GbkLimitedEdit;

// Each case opens a fresh window over the skinned main window and types the same text into every
// masked box. It then checks that the masked boxes hide the text and that the plain boxes keep
// normal echo.
TEST(PasswordMaskTest, PasswordBoxesShowAStarForEveryCharacter) {
  // Opened over a skinned main window, as the client opens them.
  QWidget mainWindow;
  // The skin goes on the parent before any window opens, so each window is checked under the skin
  // the user sees.
  ui::ApplySkin(&mainWindow);
  FakeAccountServices services;
  account::AccountRequestFields fields;
  account::AccountState state;
  // open builds a new window on each pass. masked and plain list the object names of the boxes
  // expected in Password and in Normal echo mode.
  struct Case {
    const char* window;
    std::function<std::unique_ptr<QWidget>()> open;
    std::vector<const char*> masked;
    std::vector<const char*> plain;
  };
  const std::vector<Case> cases = {
      {"registration",
       [&] { return std::make_unique<account::RegisterWindow>(services, fields, &mainWindow); },
       {"编辑框2", "编辑框3"},
       {"编辑框1", "编辑框4"}},
      {"password change",
       [&] { return std::make_unique<account::PasswordWindow>(services, state, &mainWindow); },
       {"编辑框3", "编辑框4"},
       {"编辑框1", "编辑框2"}},
  };
  // This is six characters, one of them CJK, so the display must show six stars: one per
  // character, not one per byte.
  const QString typed = QStringLiteral("ab12中x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    std::unique_ptr<QWidget> window = c.open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (const char* name : c.masked) {
      SCOPED_TRACE(name);
      auto* edit = window->findChild<GbkLimitedEdit*>(QString::fromUtf8(name));
      ASSERT_NE(edit, nullptr);
      TypeText(edit, typed);
      // This is fatal because a box that dropped a character would make the star count below
      // meaningless.
      ASSERT_EQ(edit->text(), typed);
      EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
      EXPECT_EQ(edit->displayText(), QString(typed.size(), QLatin1Char('*')));
      // displayText draws on this style hint, so the hint itself is pinned to '*' under the
      // skinned style.
      EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), '*');
    }
    for (const char* name : c.plain) {
      SCOPED_TRACE(name);
      auto* edit = window->findChild<GbkLimitedEdit*>(QString::fromUtf8(name));
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    }
  }
}

}  // namespace
}  // namespace qarnis::testing
