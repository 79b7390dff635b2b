#pragma once
#include <string>

#include "link/Messages.h"

namespace qarnis::account {

// The four slots the registration and the password windows store into before they send; both windows share
// one instance, so a slot a password request does not use keeps what the last request left in it.
struct AccountRequestFields {
  std::string account;
  std::string password;
  std::string email;
  std::string mobile;
};

using link::PasswordChangeMode;

// State that outlives the account windows for the whole run.
struct AccountState {
  AccountRequestFields fields;
  PasswordChangeMode passwordChangeMode = PasswordChangeMode::None;  // the form that went out last
  // The account and new password of the password change request awaiting its answer; kept apart from the
  // shared slots, which a registration meanwhile would overwrite.
  std::string changingAccount;
  std::string changingPassword;
};

}  // namespace qarnis::account
