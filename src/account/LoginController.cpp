/*
 * Sends the login request from the main window's boxes and acts on the cut login reply. A refused
 * login shows a message. An accepted one either opens the update window when the stored version
 * differs, or finishes the login. Finishing the login may show the special account's full history,
 * then locks the boxes, optionally remembers the credentials and calls the completion hook. The
 * widgets are held as QPointers and checked again after each hook that may run for a while.
 */
#include "account/LoginController.h"

#include "link/Messages.h"
#include "settings/SettingsKeys.h"
#include "tips/HitRate.h"
#include "ui/GbkQt.h"

namespace qarnis::account {

LoginController::LoginController(const LoginWidgets& widgets, const settings::SettingsStore& settings,
                                 AccountServices& services, LoginHooks hooks, QObject* parent)
    : QObject(parent),
      account_(widgets.account),
      password_(widgets.password),
      login_(widgets.login),
      remember_(widgets.remember),
      settings_(settings),
      services_(services),
      hooks_(std::move(hooks)) {
  // Without a login button, nothing triggers OnLoginClicked except a direct call.
  if (login_) connect(login_, &QPushButton::clicked, this, &LoginController::OnLoginClicked);
}

// This is the account box's top-level window, or null once the box is gone.
QWidget* LoginController::MessageParent() const { return account_ ? account_->window() : nullptr; }

void LoginController::OnLoginClicked() {
  if (!account_ || !password_) return;
  if (account_->text().isEmpty() || password_->text().isEmpty()) {
    services_.Messages().Show(MessageParent(), QStringLiteral("请填写帐号和密码。"));
    return;
  }
  const std::string request = link::LoginRequest(ui::FromQ(account_->text()), ui::FromQ(password_->text()));
  // A failed send shows a message; no reply will come.
  if (!services_.Send(request)) {
    services_.Messages().Show(MessageParent(),
                              QStringLiteral("无法连接服务器，请更换连接的服务器或者稍后尝试。"));
  }
}

void LoginController::HandleLoginResult(const std::string& lastLoginReply) {
  const link::ReplyFields fields = link::CutReply(lastLoginReply);
  // Text without any field separator is not a reply and is ignored.
  if (!fields.HadSeparator()) return;

  if (fields.Keyword() == link::keyword::LoginRefused) {
    services_.Messages().ShowForReply(MessageParent(),
                                      QStringLiteral("帐号或密码错误，请检查您输入的帐号或密码是否正确。"));
    return;
  }
  if (fields.Keyword() != link::keyword::LoginAccepted) return;

  // The link is kept before the version check, so UpdateLink() has it for the update window.
  updateLink_ = fields[2];
  // When the stored version differs from field 1, the login stops at the update window and is
  // never completed.
  if (settings_.ReadKey(settings::key::kVersion) != fields[1]) {
    if (hooks_.openUpdateWindow) hooks_.openUpdateWindow(updateLink_);
    return;
  }
  if (!account_ || !password_) return;

  // A reply cut short before the history must not replace the stored history with nothing.
  if (ui::FromQ(account_->text()) == tips::kSpecialAccount && fields.Count() > 4 && hooks_.showFullHistory) {
    hooks_.showFullHistory(fields[4]);
    // The hook may outlast the boxes, so they are checked again before use.
    if (!account_ || !password_) return;
  }
  if (login_) login_->setEnabled(false);
  if (hooks_.setBannerText) hooks_.setBannerText(QStringLiteral("欢迎登录Qarnis"));
  // Nothing is written to the settings when the box is unticked or gone.
  if (remember_ && remember_->isChecked()) {
    settings_.WriteKey(settings::key::kAccount, ui::FromQ(account_->text()));
    settings_.WriteKey(settings::key::kPassword, ui::FromQ(password_->text()));
  }
  account_->setEnabled(false);
  password_->setEnabled(false);
  if (hooks_.loginCompleted) hooks_.loginCompleted(ui::FromQ(account_->text()), ui::FromQ(password_->text()));
}

}  // namespace qarnis::account
