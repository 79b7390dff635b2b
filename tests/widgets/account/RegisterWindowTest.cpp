/*
 * Drives the registration window through a fixture that builds it over FakeAccountServices and an
 * AccountRequestFields and shows it before each test. Tests find controls by object name through
 * Edit, Submit and Waiting, type into the boxes with Fill and read them back with Boxes. The
 * checks cover the layout, the GBK byte limits of the boxes, the order of the checks made on
 * submit, the request that goes out and the fields it stores, the lost-link path, and the
 * sixty-second countdown after a refusal. The countdown is ticked by hand with CountdownTick, and
 * once by the window's own timer.
 */
#include "account/RegisterWindow.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "AccountTestText.h"
#include "FakeAccountServices.h"
#include "QtWaitUntil.h"
#include "link/Messages.h"
#include "ui/GbkLimitedEdit.h"

namespace qarnis::testing {
namespace {

using ui::GbkLimitedEdit;

const QString kIncomplete = QStringLiteral("您的信息填写不齐全，请补全信息在提交注册信息。");
const QString kMismatch = QStringLiteral("您2次输入的密码不相同，请重新输入");
const QString kBadEmail = QStringLiteral("您填写的邮箱有误，请重新填写");
const QString kBadMobile = QStringLiteral("您填写的手机有误，请重新填写");
const QString kShortPassword = QStringLiteral("密码必须大于8位，最大不可以超过18位。");
const QString kNoServer =
    QStringLiteral("无法连接服务器，请换个服务器来连接或者稍后尝试，如有问题请加客服QQ询问。");

const QString kPw = QStringLiteral("pass1234");
const QString kMobile = QStringLiteral("13800138000");

class RegisterWindowTest : public ::testing::Test {
 protected:
  // services and fields are declared before window, so both exist when the window's constructor
  // receives them and outlive it. Reordering the members would break this.
  RegisterWindowTest() : window(services, fields) {
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  GbkLimitedEdit* Edit(int n) const {
    // Returns null when no box has that number. Fill and Boxes use the result without checking it.
    return window.findChild<GbkLimitedEdit*>(QStringLiteral("编辑框%1").arg(n));
  }
  QPushButton* Submit() const { return window.findChild<QPushButton*>(QStringLiteral("按钮_提交")); }
  QLabel* Waiting() const { return window.findChild<QLabel*>(QStringLiteral("标签6")); }

  // Box i+1 gets texts[i] after being cleared. Boxes past texts.size() keep their text, as in
  // BoxLimitsCountGbkBytes, where only boxes 1 and 2 are filled.
  void Fill(const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i) {
      Edit(i + 1)->clear();
      TypeText(Edit(i + 1), texts[i]);
    }
  }
  // Collects all five boxes in order, so RunInOrder can compare every box after a submit.
  QStringList Boxes() const {
    QStringList out;
    for (int i = 1; i <= 5; ++i) out.append(Edit(i)->text());
    return out;
  }

  FakeAccountServices services;
  account::AccountRequestFields fields;
  account::RegisterWindow window;
};

TEST_F(RegisterWindowTest, HasItsControlsInPlace) {
  EXPECT_EQ(window.size(), QSize(231, 375));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Qarnis注册帐号"));

  struct Control {
    QString name;
    QRect place;
    QString text;
  };
  const std::vector<Control> labels = {
      {QStringLiteral("标签1"), {37, 3, 208, 18}, QStringLiteral("以下信息必须填写，邮箱和")},
      {QStringLiteral("标签2"), {8, 23, 192, 18}, QStringLiteral("手机是用于修改密码的验证。")},
      {QStringLiteral("标签_帐号"), {27, 112, 30, 13}, QStringLiteral("帐号：")},
      {QStringLiteral("标签_密码"), {27, 149, 30, 13}, QStringLiteral("密码：")},
      {QStringLiteral("标签_确认密码"), {3, 188, 54, 13}, QStringLiteral("确认密码：")},
      {QStringLiteral("标签_邮箱"), {27, 231, 30, 13}, QStringLiteral("邮箱：")},
      {QStringLiteral("标签5"), {0, 256, 224, 13}, QStringLiteral("请填写真实邮箱，我们会给您发注册信息。")},
      {QStringLiteral("标签_手机号码"), {3, 280, 54, 13}, QStringLiteral("手机号码：")},
      {QStringLiteral("标签6"), {1, 89, 223, 256}, QStringLiteral("请稍等..")},
  };
  // Each label's name is streamed into the failure, so a failure shows which label is wrong.
  for (const Control& c : labels) {
    auto* label = window.findChild<QLabel*>(c.name);
    ASSERT_NE(label, nullptr) << c.name.toStdString();
    EXPECT_EQ(label->geometry(), c.place) << c.name.toStdString();
    EXPECT_EQ(label->text(), c.text) << c.name.toStdString();
  }
  // The waiting label starts hidden. SendsTheRequest... shows it appearing once a request goes
  // out.
  EXPECT_FALSE(Waiting()->isVisible());

  struct EditSpec {
    int number;
    QRect place;
    int limit;
    bool masked;
    bool digits;
  };
  // limit is counted in GBK bytes (see BoxLimitsCountGbkBytes). Only boxes 2 and 3 are masked, and
  // only box 5 takes digits and minus only.
  const std::vector<EditSpec> edits = {{1, {64, 106, 148, 23}, 18, false, false},
                                       {2, {64, 144, 148, 23}, 18, true, false},
                                       {3, {64, 183, 148, 23}, 18, true, false},
                                       {4, {64, 225, 148, 23}, 38, false, false},
                                       {5, {64, 274, 148, 23}, 11, false, true}};
  for (const EditSpec& e : edits) {
    GbkLimitedEdit* edit = Edit(e.number);
    ASSERT_NE(edit, nullptr) << e.number;
    EXPECT_EQ(edit->geometry(), e.place) << e.number;
    EXPECT_EQ(edit->ByteLimit(), e.limit) << e.number;
    EXPECT_EQ(edit->echoMode() == QLineEdit::Password, e.masked) << e.number;
    EXPECT_EQ(edit->DigitsAndMinusOnly(), e.digits) << e.number;
  }
  ASSERT_NE(Submit(), nullptr);
  EXPECT_EQ(Submit()->geometry(), QRect(64, 305, 80, 32));
  EXPECT_EQ(Submit()->text(), QStringLiteral("提交"));
  EXPECT_TRUE(Submit()->isEnabled());
  // A fresh window holds a full count of 60 and no running timer.
  EXPECT_EQ(window.Countdown(), 60);
  EXPECT_FALSE(window.CountdownRunning());
}

TEST_F(RegisterWindowTest, BoxLimitsCountGbkBytes) {
  // Box 1 gets ten CJK characters at two GBK bytes each, so its 18-byte limit keeps nine of them.
  // Box 2 gets nineteen ASCII letters and keeps eighteen.
  Fill({QStringLiteral("一二三四五六七八九十"), QStringLiteral("abcdefghijklmnopqrs")});
  Edit(5)->clear();
  // Box 5 drops the 'a', leaving "1380013-80001" (13 characters). Its limit of 11 then keeps
  // "1380013-800".
  TypeText(Edit(5), QStringLiteral("138a0013-80001"));
  EXPECT_EQ(Edit(1)->text(), QStringLiteral("一二三四五六七八九"));
  EXPECT_EQ(Edit(2)->text(), QStringLiteral("abcdefghijklmnopqr"));
  EXPECT_EQ(Edit(5)->text(), QStringLiteral("1380013-800"));
}

// An empty message means the request should go out. passwordsEmptied means boxes 2 and 3 are
// expected blank after the submit.
struct CheckCase {
  const char* name;
  std::vector<const char*> boxes;  // 编辑框1 .. 编辑框5, UTF-8
  QString message;                 // empty: the request goes out
  bool passwordsEmptied;
};

class RegisterChecks : public RegisterWindowTest, public ::testing::WithParamInterface<CheckCase> {};

// Fills all five boxes and submits once. Then either exactly one message shows, or one request
// goes out after one keep-alive check. Either way the boxes end as filled, apart from cleared
// passwords.
TEST_P(RegisterChecks, RunInOrder) {
  const CheckCase& c = GetParam();
  QStringList boxes;
  for (const char* box : c.boxes) boxes.append(QString::fromUtf8(box));
  Fill(boxes);
  QTest::mouseClick(Submit(), Qt::LeftButton);

  if (c.message.isEmpty()) {
    // The join puts any unexpected messages into the failure output.
    EXPECT_TRUE(services.Texts().isEmpty()) << services.Texts().join(QLatin1Char('/')).toStdString();
    ASSERT_EQ(services.sent.size(), 1u);
    EXPECT_EQ(services.keepAliveChecks, 1);
  } else {
    EXPECT_EQ(services.Texts(), QStringList{c.message});
    EXPECT_TRUE(services.sent.empty());
    // A form that fails a check never reaches the keep-alive check, so validation comes before any
    // use of the link.
    EXPECT_EQ(services.keepAliveChecks, 0);
  }
  QStringList expected = boxes;
  // On a mismatch only the password and repeat boxes are cleared. Account, email and mobile keep
  // what was typed.
  if (c.passwordsEmptied) expected[1] = expected[2] = QString();
  EXPECT_EQ(Boxes(), expected);
  EXPECT_TRUE(Submit()->isEnabled());
}

// The cases pin down the order of the checks. Empty account with mismatched passwords gives
// kIncomplete, so completeness comes first. A mismatch with a bad email and a one-digit mobile
// gives kMismatch, so the mismatch comes next. MobileBeforePassword gives kBadMobile despite a
// five-byte password, so the mobile check precedes the length check. Password length counts GBK
// bytes: seven fails and eight passes, and four CJK characters make eight. The mobile must be
// eleven characters of digits or minus, and spaces count as filled.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterChecks,
    ::testing::Values(
        CheckCase{"AccountEmptyBeforeMismatch",
                  {"", "pass1234", "other123", "a@b", "13800138000"},
                  kIncomplete,
                  false},
        CheckCase{"PasswordEmpty", {"alice", "", "pass1234", "a@b", "13800138000"}, kIncomplete, false},
        CheckCase{"RepeatEmpty", {"alice", "pass1234", "", "a@b", "13800138000"}, kIncomplete, false},
        CheckCase{"EmailEmpty", {"alice", "pass1234", "other123", "", "13800138000"}, kIncomplete, false},
        CheckCase{"MobileEmpty", {"alice", "pass1234", "other123", "a@b", ""}, kIncomplete, false},
        CheckCase{"SpacesCountAsText", {" ", "        ", "        ", " @", "13800138000"}, QString(), false},
        CheckCase{"MismatchEmptiesOnlyThePasswords",
                  {"alice", "pass1234", "pass12345", "bad", "1"},
                  kMismatch,
                  true},
        CheckCase{
            "EmailWithoutAt", {"alice", "pass1234", "pass1234", "alice.example", "1"}, kBadEmail, false},
        CheckCase{"AtInsideAChineseCharacterIsNoAt",
                  {"alice", "pass1234", "pass1234", "丂", "13800138000"},
                  kBadEmail,
                  false},
        CheckCase{"AtAlonePasses", {"alice", "pass1234", "pass1234", "@", "13800138000"}, QString(), false},
        CheckCase{"TenDigitsFail", {"alice", "pass1234", "pass1234", "a@b", "1380013800"}, kBadMobile, false},
        CheckCase{"ElevenOfDigitsAndMinusPass",
                  {"alice", "pass1234", "pass1234", "a@b", "0755-123456"},
                  QString(),
                  false},
        CheckCase{"MobileBeforePassword", {"alice", "short", "short", "a@b", "1"}, kBadMobile, false},
        CheckCase{"SevenBytePasswordFails",
                  {"alice", "pass123", "pass123", "a@b", "13800138000"},
                  kShortPassword,
                  false},
        CheckCase{"EightBytePasswordPasses",
                  {"alice", "pass1234", "pass1234", "a@b", "13800138000"},
                  QString(),
                  false},
        CheckCase{"FourChineseCharactersAreEightBytes",
                  {"alice", "密码密码", "密码密码", "a@b", "13800138000"},
                  QString(),
                  false}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(RegisterWindowTest, SendsTheRequestFromTheStoredFieldsAndShowsTheWaitingText) {
  Fill({QStringLiteral("张三"), kPw, kPw, QStringLiteral("z@例子.cn"), QStringLiteral("138-0013800")});
  QTest::mouseClick(Submit(), Qt::LeftButton);

  ASSERT_EQ(services.sent.size(), 1u);
  // The fields follow the tag and FieldSep, separated by "|||||". Account and email are in GBK,
  // while the password and mobile are ASCII.
  EXPECT_EQ(services.sent[0], "QARNZhuCeDeZhangHao" + std::string(link::FieldSep) + Gbk("张三") +
                                  "|||||pass1234|||||" + Gbk("z@例子.cn") + "|||||138-0013800");
  EXPECT_EQ(fields.account, Gbk("张三"));
  EXPECT_EQ(fields.password, "pass1234");
  EXPECT_EQ(fields.email, Gbk("z@例子.cn"));
  EXPECT_EQ(fields.mobile, "138-0013800");
  EXPECT_TRUE(Waiting()->isVisible());
  // Sending alone leaves the button enabled with its caption. Only BeginRefusalCountdown disables
  // it.
  EXPECT_TRUE(Submit()->isEnabled());
  EXPECT_EQ(Submit()->text(), QStringLiteral("提交"));
  EXPECT_TRUE(services.Texts().isEmpty());
}

TEST_F(RegisterWindowTest, ALostLinkShowsBothMessagesAndSendsNothing) {
  // Makes the fake's keep-alive check report the link as down.
  services.aliveAfterCheck = false;
  // Preset so the test can see that a lost link leaves the stored fields untouched.
  fields.account = "before";
  Fill({QStringLiteral("alice"), kPw, kPw, QStringLiteral("a@b"), kMobile});
  QTest::mouseClick(Submit(), Qt::LeftButton);

  // Both messages show, in this order: the keep-alive failure first, then kNoServer.
  EXPECT_EQ(services.Texts(), (QStringList{kKeepAliveFailed, kNoServer}));
  EXPECT_TRUE(services.sent.empty());
  EXPECT_EQ(fields.account, "before");
  EXPECT_FALSE(Waiting()->isVisible());
}

TEST_F(RegisterWindowTest, RefusalCountsDownFromSixtyOnTheButton) {
  Fill({QStringLiteral("alice"), kPw, kPw, QStringLiteral("a@b"), kMobile});
  QTest::mouseClick(Submit(), Qt::LeftButton);
  // Called by hand after a sent request. It hides the waiting label, disables the button and
  // starts the timer.
  window.BeginRefusalCountdown();

  EXPECT_FALSE(Waiting()->isVisible());
  EXPECT_FALSE(Submit()->isEnabled());
  EXPECT_EQ(Submit()->text(), QStringLiteral("提交"));  // for the first second
  EXPECT_TRUE(window.CountdownRunning());
  // The timer named 时钟1 ticks once a second, so the sixty ticks below stand for a minute.
  EXPECT_EQ(window.findChild<QTimer*>(QStringLiteral("时钟1"))->interval(), 1000);

  QStringList captions;
  // Ticks by hand: 59 ticks take the caption from "59" down to "1", with the button disabled
  // throughout.
  for (int i = 0; i < 59; ++i) {
    window.CountdownTick();
    captions.append(Submit()->text());
    EXPECT_FALSE(Submit()->isEnabled());
  }
  EXPECT_EQ(captions.first(), QStringLiteral("59"));
  EXPECT_EQ(captions.last(), QStringLiteral("1"));
  EXPECT_TRUE(window.CountdownRunning());

  // The sixtieth tick restores the caption, enables the button, stops the timer and resets the
  // count to 60. That is why a second countdown below starts over at "59".
  window.CountdownTick();
  EXPECT_EQ(Submit()->text(), QStringLiteral("提交"));
  EXPECT_TRUE(Submit()->isEnabled());
  EXPECT_FALSE(window.CountdownRunning());
  EXPECT_EQ(window.Countdown(), 60);

  window.BeginRefusalCountdown();
  window.CountdownTick();
  EXPECT_EQ(Submit()->text(), QStringLiteral("59"));
}

TEST_F(RegisterWindowTest, TheTimerDrivesTheCountdown) {
  window.BeginRefusalCountdown();
  // Nothing here calls CountdownTick, so only the window's own timer can change the caption to
  // "59".
  EXPECT_TRUE(
      QtWaitUntil([this] { return Submit()->text() == QStringLiteral("59"); }, "the first countdown tick"));
}

}  // namespace
}  // namespace qarnis::testing
