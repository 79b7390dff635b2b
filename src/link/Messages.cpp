/*
 * Builds request texts by joining a keyword and its sub-fields, picks the password change form by
 * mode, and cuts server replies into fields whose absent entries read as an empty string.
 */
#include "link/Messages.h"

#include "text/GbkText.h"

namespace qarnis::link {
namespace {

// Keyword, FieldSep, then the sub-fields with SubSep only between them; an empty list still ends
// in FieldSep. Example: Login with "a" and "b" gives the keyword, FieldSep, then "a|||||b".
std::string Join(std::string_view keyword, std::initializer_list<std::string_view> subFields) {
  std::string out(keyword);
  out += FieldSep;
  bool first = true;
  for (std::string_view sub : subFields) {
    if (!first) out += SubSep;
    out += sub;
    first = false;
  }
  return out;
}

}  // namespace

std::string LoginRequest(std::string_view account, std::string_view password) {
  return Join(keyword::Login, {account, password});
}

// Keep-alive is the bare keyword, without FieldSep.
std::string KeepAliveRequest() { return std::string(keyword::KeepAlive); }

std::string RegistrationRequest(std::string_view account, std::string_view password, std::string_view email,
                                std::string_view mobile) {
  return Join(keyword::Registration, {account, password, email, mobile});
}

std::string PasswordChangeByEmailAndMobile(std::string_view account, std::string_view email,
                                           std::string_view newPassword, std::string_view mobile) {
  return Join(keyword::PasswordChange, {account, email, newPassword, mobile});
}

std::string PasswordChangeByEmail(std::string_view account, std::string_view email,
                                  std::string_view newPassword) {
  return Join(keyword::PasswordChange, {account, email, newPassword});
}

std::string PasswordChangeByMobile(std::string_view account, std::string_view mobile,
                                   std::string_view newPassword) {
  return Join(keyword::PasswordChange, {account, mobile, newPassword});
}

std::string PasswordChangeRequest(PasswordChangeMode mode, std::string_view account, std::string_view email,
                                  std::string_view mobile, std::string_view newPassword) {
  switch (mode) {
    case PasswordChangeMode::EmailAndMobile:
      return PasswordChangeByEmailAndMobile(account, email, newPassword, mobile);
    case PasswordChangeMode::EmailOnly:
      return PasswordChangeByEmail(account, email, newPassword);
    case PasswordChangeMode::MobileOnly:
      return PasswordChangeByMobile(account, mobile, newPassword);
    case PasswordChangeMode::None:
      break;
  }
  // None reaches here and gives an empty text, as does any value cast into the enum outside its
  // four members.
  return {};
}

const std::string& ReplyFields::Field(std::size_t index) const {
  // One static empty string keeps the returned reference valid after the call for any out-of-range
  // index.
  static const std::string kEmpty;
  return index < fields_.size() ? fields_[index] : kEmpty;
}

ReplyFields CutReply(std::string_view text) {
  // Without FieldSep the whole text is field 0 and HadSeparator is false; an empty text gives no
  // fields at all, so Keyword then reads empty.
  if (!text::Contains(text, FieldSep)) {
    std::vector<std::string> whole;
    if (!text.empty()) whole.emplace_back(text);
    return ReplyFields(std::move(whole), false);
  }
  return ReplyFields(text::Split(text, FieldSep), true);
}

}  // namespace qarnis::link
