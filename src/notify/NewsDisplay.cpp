/*
 * Keeps at most one own pop-up: a message renews the one still on screen or starts a new one, and
 * Shown reports it.
 */
#include "notify/NewsDisplay.h"

#include "notify/PopupWindow.h"

namespace qarnis::notify {

PopupDisplay::~PopupDisplay() { delete popup_.data(); }

PopupWindow* PopupDisplay::Current() const { return popup_.data(); }

void PopupDisplay::Show(const QString& message) {
  if (popup_ != nullptr) {
    popup_->RenewMessage(message);
  } else {
    popup_ = new PopupWindow(QString());
    popup_->SetMessage(message);
    popup_->Start();
  }
  emit Shown(popup_.data());
}

}  // namespace qarnis::notify
