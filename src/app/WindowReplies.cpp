/*
 * Passes each server reply to the part of the main window that handles it: the message service,
 * the login controller, the tips controller, the account windows or the announcer. Every method
 * here forwards to `window_` or to one of its controllers and does no work of its own beyond the
 * conversions shown.
 */
#include "app/WindowReplies.h"

#include "account/AccountWindows.h"
#include "account/LoginController.h"
#include "account/PasswordWindow.h"
#include "account/RegisterWindow.h"
#include "app/MainWindow.h"
#include "notify/Announcer.h"
#include "notify/PopupWindow.h"
#include "notify/ServerNoticeWindow.h"
#include "tips/TipsController.h"
#include "ui/MessageService.h"

namespace qarnis::app {

// The length is given explicitly, so the string_view need not be null-terminated; invalid UTF-8 is
// converted by Qt rather than rejected.
void WindowReplies::ShowReplyMessage(std::string_view utf8Text) {
  window_.Messages().ShowForReply(
      &window_, QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size())));
}

// The reply is stored on the window first, and the login controller is handed the stored copy, so
// both see the same text.
void WindowReplies::LoginReply(const std::string& wholeText) {
  window_.SetLastLoginReply(wholeText);
  window_.Login().HandleLoginResult(window_.LastLoginReply());
}

void WindowReplies::PauseLiveFeed() { window_.PauseLiveFeed(); }
// True only when the window's mark is exactly 1; every other value, including other non-zero ones,
// gives false.
bool WindowReplies::ReconnectMark() const { return window_.ReconnectMark() == 1; }
void WindowReplies::EmptyTipsHolders() { window_.Tips().EmptyHolders(); }
void WindowReplies::ResetTipsViews() { window_.Tips().ResetViews(); }

void WindowReplies::SetTipsHolders(const std::string& recommendations, const std::string& history,
                                   const std::string& notices) {
  window_.Tips().SetHolders(recommendations, history, notices);
}

void WindowReplies::FillFirstLoginData() { window_.Tips().FillFirstLoginData(); }
// These push handlers pass on only the second field, f[1], indexed without a size check, so the
// reply must carry at least two fields.
void WindowReplies::NoticePush(const link::ReplyFields& f) { window_.Tips().NoticePush(f[1]); }
void WindowReplies::DataPush(const link::ReplyFields& f) { window_.Tips().DataPush(f[1]); }
void WindowReplies::EmptyPush() { window_.Tips().EmptyPush(); }
void WindowReplies::HistoryPush(const link::ReplyFields& f) { window_.Tips().HistoryPush(f[1]); }
void WindowReplies::RegistrationTooFast() { window_.Accounts().RegistrationTooFast(); }
void WindowReplies::RegistrationAccountExists() { window_.Accounts().RegistrationAccountExists(); }
void WindowReplies::RegistrationAccepted() { window_.Accounts().RegistrationAccepted(); }
void WindowReplies::PasswordNoSuchAccount() { window_.Accounts().PasswordNoSuchAccount(); }
void WindowReplies::PasswordChanged() { window_.Accounts().PasswordChanged(); }
void WindowReplies::PasswordMismatch() { window_.Accounts().PasswordMismatch(); }
void WindowReplies::ServerNotice(const std::string& text) { window_.Announcements().ServerNotice(text); }

}  // namespace qarnis::app
