/*
 * Tests AccountWindows over FakeAccountServices. Each test opens the registration or password
 * window under a ModalDriver. The driver fills the boxes by object name, clicks submit, then calls
 * the reply handler the client would call. The checks cover the texts shown and which window was
 * visible when each appeared. They also cover the login boxes, the remembered keys in the settings
 * file, and the password-change mode and fields kept across windows. Parameterised suites run each
 * registration refusal, each reply arriving with no window open, and each mismatch form.
 */
#include "account/AccountWindows.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "AccountTestText.h"
#include "FakeAccountServices.h"
#include "ModalDriver.h"
#include "TempFolder.h"
#include "account/PasswordWindow.h"
#include "account/RegisterWindow.h"
#include "settings/SettingsStore.h"

namespace qarnis::testing {
namespace {

using account::PasswordChangeMode;

// These are the exact texts the replies must show. Tests compare whole message lists against them,
// so any change of wording fails.
const QString kTooFast = QStringLiteral("您的IP注册繁忙，请稍后再尝试。");
const QString kExists = QStringLiteral("您注册的账号已经存在，请换个账号注册，如需帮助请联系管理员。");
const QString kRegistered = QStringLiteral("恭喜，您的账号已经注册成功。");
const QString kNoAccount = QStringLiteral("账号填写错误，请重检查输入的账号是否错误。");
const QString kChanged = QStringLiteral("密码修改完毕，下次登录请用新的密码登录。");
const QString kBothWrong = QStringLiteral("邮箱和手机号码都填写错误，请检查邮箱和手机是否输入错误。");
const QString kEmailWrong = QStringLiteral("邮箱填写错误，请检查邮箱是否输入错误。");
const QString kMobileWrong = QStringLiteral("手机号码填写错误，请检查手机号码是否输入错误。");

// The box is cleared before typing so a value never adds to an earlier one. A missing box ends
// only this helper, not the calling test.
void FillBox(QWidget* window, const QString& name, const QString& text) {
  auto* edit = window->findChild<QLineEdit*>(name);
  ASSERT_NE(edit, nullptr) << name.toStdString();
  edit->clear();
  TypeText(edit, text);
}

QPushButton* SubmitOf(QWidget* window) {
  return window->findChild<QPushButton*>(QStringLiteral("按钮_提交"));
}

void FillRegistration(QWidget* window) {
  FillBox(window, QStringLiteral("编辑框1"), QStringLiteral("新用户"));
  FillBox(window, QStringLiteral("编辑框2"), QStringLiteral("pass1234"));
  FillBox(window, QStringLiteral("编辑框3"), QStringLiteral("pass1234"));
  FillBox(window, QStringLiteral("编辑框4"), QStringLiteral("new@user.cn"));
  FillBox(window, QStringLiteral("编辑框5"), QStringLiteral("13800138000"));
}

// Fills the password window for one form: 1 e-mail and mobile, 2 e-mail only, 3 mobile only.
void FillPasswordChange(QWidget* window, int form) {
  FillBox(window, QStringLiteral("编辑框1"), QStringLiteral("alice"));
  FillBox(window, QStringLiteral("编辑框2"), form != 3 ? QStringLiteral("a@b.cn") : QString());
  FillBox(window, QStringLiteral("编辑框5"), form != 2 ? QStringLiteral("13800138000") : QString());
  FillBox(window, QStringLiteral("编辑框3"), QStringLiteral("newpass1"));
  FillBox(window, QStringLiteral("编辑框4"), QStringLiteral("newpass1"));
}

// The login boxes start as olduser and oldpass1 so each test can tell whether a reply copied
// anything into them.
class AccountWindowsTest : public ::testing::Test {
 protected:
  AccountWindowsTest()
      : store(folder.File("Winsetb.ini")),
        account(new QLineEdit(QStringLiteral("olduser"), &main)),
        password(new QLineEdit(QStringLiteral("oldpass1"), &main)),
        remember(new QCheckBox(&main)),
        windows(&main, {account, password, remember}, store, services) {
    main.resize(400, 300);
    main.show();
    // Each shown message is tagged with the window visible at that moment, register checked first.
    // This tells whether a window closed before or after its message.
    services.messages.probe = [this] {
      if (windows.OpenRegister() != nullptr && windows.OpenRegister()->isVisible())
        return QStringLiteral("register");
      if (windows.OpenPassword() != nullptr && windows.OpenPassword()->isVisible())
        return QStringLiteral("password");
      return QStringLiteral("none");
    };
  }

  TempFolder folder;
  settings::SettingsStore store;
  FakeAccountServices services;
  QWidget main;
  QLineEdit* account;
  QLineEdit* password;
  QCheckBox* remember;
  account::AccountWindows windows;
};

TEST_F(AccountWindowsTest, AcceptedRegistrationFillsTheLoginBoxesClosesAndThenTellsTheUser) {
  // The acceptance is handled inside the open window, yet the probe records none: the window is
  // closed before the message appears.
  ModalDriver driver([this](QWidget* window) {
    EXPECT_EQ(window->size(), QSize(231, 375));
    FillRegistration(window);
    QTest::mouseClick(SubmitOf(window), Qt::LeftButton);
    ASSERT_EQ(services.sent.size(), 1u);
    windows.RegistrationAccepted();
  });
  windows.OpenRegisterWindow();

  ASSERT_TRUE(driver.Acted());
  EXPECT_FALSE(driver.ClosedByDriver());
  EXPECT_EQ(driver.SeenClass(), QStringLiteral("qarnis::account::RegisterWindow"));
  EXPECT_EQ(windows.OpenRegister(), nullptr);
  EXPECT_EQ(services.Texts(), QStringList{kRegistered});
  EXPECT_EQ(services.messages.recorder.forReply, QList<bool>{true});
  EXPECT_EQ(services.messages.probed, QStringList{QStringLiteral("none")});
  // The registration values are copied into the login boxes and the remember box, and stored: DQZH
  // and ZDTXZM in Gbk form, DQMM as typed.
  EXPECT_EQ(account->text(), QStringLiteral("新用户"));
  EXPECT_EQ(password->text(), QStringLiteral("pass1234"));
  EXPECT_TRUE(remember->isChecked());
  EXPECT_EQ(store.ReadKey("DQZH"), Gbk("新用户"));
  EXPECT_EQ(store.ReadKey("DQMM"), "pass1234");
  EXPECT_EQ(store.ReadKey("ZDTXZM"), Gbk("真"));
}

// Each case names a reply handler by member pointer with the one message it must show, so one test
// body covers every refusal.
struct RefusalCase {
  const char* name;
  void (account::AccountWindows::*reply)();
  QString message;
};

class RegistrationRefusal : public AccountWindowsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RegistrationRefusal, StartsTheCountdownAndTellsWhy) {
  const RefusalCase& c = GetParam();
  ModalDriver driver([&](QWidget* window) {
    FillRegistration(window);
    QTest::mouseClick(SubmitOf(window), Qt::LeftButton);
    // The label shows after submit and hides on a refusal. The window stays open with submit
    // disabled and the countdown running, so the driver must reject it.
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("标签6"))->isVisible());
    (windows.*c.reply)();
    EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("标签6"))->isVisible());
    EXPECT_FALSE(SubmitOf(window)->isEnabled());
    EXPECT_TRUE(windows.OpenRegister()->CountdownRunning());
    static_cast<QDialog*>(window)->reject();
  });
  windows.OpenRegisterWindow();

  ASSERT_TRUE(driver.Acted());
  EXPECT_EQ(services.Texts(), QStringList{c.message});
  // The message came while the registration window was still visible, and nothing was copied into
  // the boxes or stored.
  EXPECT_EQ(services.messages.probed, QStringList{QStringLiteral("register")});
  EXPECT_EQ(account->text(), QStringLiteral("olduser"));
  EXPECT_EQ(store.ReadKey("DQZH"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationRefusal,
    ::testing::Values(RefusalCase{"TooFast", &account::AccountWindows::RegistrationTooFast, kTooFast},
                      RefusalCase{"AccountExists", &account::AccountWindows::RegistrationAccountExists,
                                  kExists}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

struct ClosedCase {
  const char* name;
  void (account::AccountWindows::*reply)();
  QStringList messages;
};

class ReplyWithoutWindow : public AccountWindowsTest, public ::testing::WithParamInterface<ClosedCase> {};

// No window was ever opened, so each handler only shows its text and the settings file is never
// created. A mismatch shows nothing because no request has yet set a password-change mode.
TEST_P(ReplyWithoutWindow, ShowsTheMessageAndChangesNothing) {
  const ClosedCase& c = GetParam();
  (windows.*c.reply)();
  EXPECT_EQ(services.Texts(), c.messages);
  EXPECT_EQ(account->text(), QStringLiteral("olduser"));
  EXPECT_EQ(password->text(), QStringLiteral("oldpass1"));
  EXPECT_FALSE(remember->isChecked());
  EXPECT_FALSE(store.FileExists());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplyWithoutWindow,
    ::testing::Values(
        ClosedCase{"TooFast", &account::AccountWindows::RegistrationTooFast, {kTooFast}},
        ClosedCase{"AccountExists", &account::AccountWindows::RegistrationAccountExists, {kExists}},
        ClosedCase{"AcceptedCopiesNothing", &account::AccountWindows::RegistrationAccepted, {kRegistered}},
        ClosedCase{"NoSuchAccount", &account::AccountWindows::PasswordNoSuchAccount, {kNoAccount}},
        ClosedCase{"Changed", &account::AccountWindows::PasswordChanged, {kChanged}},
        ClosedCase{"MismatchBeforeAnyRequest", &account::AccountWindows::PasswordMismatch, {}}),
    [](const ::testing::TestParamInfo<ClosedCase>& info) { return std::string(info.param.name); });

// Unlike the accepted registration, this message is shown while the password window is still
// visible, and the window closes afterwards.
TEST_F(AccountWindowsTest, ChangedPasswordClosesTheWindowAfterItsMessageAndLeavesTheLoginBoxes) {
  ModalDriver driver([this](QWidget* window) {
    EXPECT_EQ(window->size(), QSize(232, 328));
    FillPasswordChange(window, 1);
    QTest::mouseClick(SubmitOf(window), Qt::LeftButton);
    windows.PasswordChanged();
  });
  windows.OpenPasswordWindow();

  ASSERT_TRUE(driver.Acted());
  EXPECT_FALSE(driver.ClosedByDriver());
  EXPECT_EQ(services.Texts(), QStringList{kChanged});
  EXPECT_EQ(services.messages.probed, QStringList{QStringLiteral("password")});
  EXPECT_EQ(windows.OpenPassword(), nullptr);
  EXPECT_EQ(password->text(), QStringLiteral("oldpass1"));
  EXPECT_FALSE(store.FileExists());
}

// Only the first case changes DQMM. It needs ZDTXZM as 真, a stored account equal to the typed one
// with case counting, and a request already sent. The keys are rewritten each round so no case
// carries over.
TEST_F(AccountWindowsTest, AChangedPasswordOfTheRememberedAccountBecomesTheRememberedOne) {
  struct Case {
    const char* name;
    const char* remember;  // ZDTXZM, UTF-8
    const char* account;   // DQZH
    bool send;             // the request goes out before the answer comes
    const char* password;  // DQMM afterwards
  } cases[] = {
      {"RememberedAccount", "真", "alice", true, "newpass1"},
      {"NotRemembered", "假", "alice", true, "oldpass1"},
      {"AnotherAccountRemembered", "真", "bob", true, "oldpass1"},
      {"SameNameOtherCase", "真", "Alice", true, "oldpass1"},
      {"AnswerWithoutARequest", "真", "alice", false, "oldpass1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.WriteKey("ZDTXZM", Gbk(c.remember));
    store.WriteKey("DQZH", c.account);
    store.WriteKey("DQMM", "oldpass1");
    ModalDriver driver([this, &c](QWidget* window) {
      FillPasswordChange(window, 2);
      if (c.send) QTest::mouseClick(SubmitOf(window), Qt::LeftButton);
      windows.PasswordChanged();
    });
    windows.OpenPasswordWindow();
    ASSERT_TRUE(driver.Acted());
    EXPECT_EQ(store.ReadKey("DQMM"), c.password);
    EXPECT_EQ(store.ReadKey("DQZH"), c.account);
    EXPECT_EQ(password->text(), QStringLiteral("oldpass1")) << "the login box keeps its text";
  }
  // An answer that comes twice changes nothing more.
  store.WriteKey("ZDTXZM", Gbk("真"));
  store.WriteKey("DQZH", "alice");
  store.WriteKey("DQMM", "typed-at-login");
  windows.PasswordChanged();
  EXPECT_EQ(store.ReadKey("DQMM"), "typed-at-login");
}

struct MismatchCase {
  const char* name;
  int form;
  QString message;
};

class PasswordMismatchByMode : public AccountWindowsTest,
                               public ::testing::WithParamInterface<MismatchCase> {};

// Each form has its own mismatch text and leaves submit disabled. A following no-such-account
// reply still shows its text, both while the window is visible.
TEST_P(PasswordMismatchByMode, NamesWhatWasWrongThenCountsDown) {
  const MismatchCase& c = GetParam();
  ModalDriver driver([&](QWidget* window) {
    FillPasswordChange(window, c.form);
    QTest::mouseClick(SubmitOf(window), Qt::LeftButton);
    windows.PasswordMismatch();
    EXPECT_FALSE(SubmitOf(window)->isEnabled());
    EXPECT_TRUE(windows.OpenPassword()->CountdownRunning());
    windows.PasswordNoSuchAccount();
    static_cast<QDialog*>(window)->reject();
  });
  windows.OpenPasswordWindow();

  ASSERT_TRUE(driver.Acted());
  // The form numbers match the enum: EmailAndMobile 1, EmailOnly 2, MobileOnly 3.
  EXPECT_EQ(static_cast<int>(windows.State().passwordChangeMode), c.form);
  EXPECT_EQ(services.Texts(), (QStringList{c.message, kNoAccount}));
  EXPECT_EQ(services.messages.probed, (QStringList{QStringLiteral("password"), QStringLiteral("password")}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordMismatchByMode,
                         ::testing::Values(MismatchCase{"EmailAndMobile", 1, kBothWrong},
                                           MismatchCase{"EmailOnly", 2, kEmailWrong},
                                           MismatchCase{"MobileOnly", 3, kMobileWrong}),
                         [](const ::testing::TestParamInfo<MismatchCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(AccountWindowsTest, ReopenedWindowStartsFreshButTheModeStays) {
  ModalDriver first([](QWidget* window) {
    FillPasswordChange(window, 3);
    QTest::mouseClick(SubmitOf(window), Qt::LeftButton);
    static_cast<QDialog*>(window)->reject();
  });
  windows.OpenPasswordWindow();
  ASSERT_TRUE(first.Acted());
  // The mode outlives the closed window.
  EXPECT_EQ(windows.State().passwordChangeMode, PasswordChangeMode::MobileOnly);

  ModalDriver second([this](QWidget* window) {
    // The reopened window starts fresh: empty boxes, a countdown of 10 and submit enabled.
    for (auto* edit : window->findChildren<QLineEdit*>()) EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(windows.OpenPassword()->Countdown(), 10);
    EXPECT_TRUE(SubmitOf(window)->isEnabled());
    static_cast<QDialog*>(window)->reject();
  });
  windows.OpenPasswordWindow();
  ASSERT_TRUE(second.Acted());

  // With no window open, a mismatch still names the mobile number from the kept mode.
  windows.PasswordMismatch();
  EXPECT_EQ(services.Texts(), QStringList{kMobileWrong});
}

TEST_F(AccountWindowsTest, TheRegistrationSlotsArePassedOnToThePasswordRequest) {
  ModalDriver registration([this](QWidget* window) {
    FillRegistration(window);
    QTest::mouseClick(SubmitOf(window), Qt::LeftButton);
    windows.RegistrationAccountExists();
    static_cast<QDialog*>(window)->reject();
  });
  windows.OpenRegisterWindow();
  ModalDriver change([](QWidget* window) {
    FillPasswordChange(window, 2);
    QTest::mouseClick(SubmitOf(window), Qt::LeftButton);
    static_cast<QDialog*>(window)->reject();
  });
  windows.OpenPasswordWindow();

  ASSERT_TRUE(registration.Acted());
  ASSERT_TRUE(change.Acted());
  EXPECT_EQ(windows.State().fields.account, "alice");
  EXPECT_EQ(windows.State().fields.password, "newpass1");
  EXPECT_EQ(windows.State().fields.email, "a@b.cn");
  EXPECT_EQ(windows.State().fields.mobile, "13800138000");
  // One request per window; the refusal and the closing send nothing more.
  ASSERT_EQ(services.sent.size(), 2u);
}

}  // namespace
}  // namespace qarnis::testing
