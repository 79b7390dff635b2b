/*
 * Turns pushes and server notices into a chime, a pop-up or the notice window, all behind one
 * single-shot timer. AnnounceNews and AnnounceMessage raise Announced, play the chime at once if
 * the sound switch is checked, and, if the pop-up switch is checked, store their text and restart
 * the timer. ServerNotice stores its text and restarts the same timer, whatever the switches say.
 * On the tick, a stored notice opens or updates the notice window; otherwise the stored pop-up
 * text goes to the set display or the own pop-up.
 */
#include "notify/Announcer.h"

#include <QCheckBox>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "notify/NewsDisplay.h"
#include "notify/PopupWindow.h"
#include "notify/ServerNoticeWindow.h"
#include "notify/SoundPlayer.h"

namespace qarnis::notify {
namespace {

// The same two seconds serve as the timer's interval and as the argument of every start().
constexpr int kDeferMs = 2000;

// Centred over the main window, where the user looks, and inside its screen. On Wayland the compositor
// places it instead, by its parent.
void PlaceOverMainWindow(QWidget* window) {
  const QWidget* main = window->parentWidget();
  // Leaves the window where the system put it when there is no visible main window on a screen to
  // centre over.
  if (main == nullptr || !main->isVisible() || main->screen() == nullptr) return;
  QRect place(QPoint(), window->size());
  place.moveCenter(main->frameGeometry().center());
  const QRect area = main->screen()->availableGeometry();
  // The max keeps the range valid when the window is wider than the area, which pins it to the
  // left edge. Example: area 0..1919, window 400 wide, centre at 1900 gives left 1700, clamped to
  // 1920 - 400 = 1520.
  place.moveLeft(
      std::clamp(place.left(), area.left(), std::max(area.left(), area.right() + 1 - place.width())));
  place.moveTop(
      std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() + 1 - place.height())));
  window->move(place.topLeft());
}

}  // namespace

Announcer::Announcer(QWidget* mainWindow, QCheckBox* popupSwitch, QCheckBox* soundSwitch, SoundPlayer& sound)
    : QObject(mainWindow),
      mainWindow_(mainWindow),
      popupSwitch_(popupSwitch),
      soundSwitch_(soundSwitch),
      sound_(sound),
      deferredTimer_(new QTimer(this)),
      ownPopup_(new PopupDisplay(this)) {
  deferredTimer_->setObjectName(QStringLiteral("时钟_左下弹窗"));
  deferredTimer_->setSingleShot(true);
  deferredTimer_->setInterval(kDeferMs);
  connect(deferredTimer_, &QTimer::timeout, this, &Announcer::OnDeferredTimer);
  connect(ownPopup_, &PopupDisplay::Shown, this, &Announcer::PopupShown);
}

Announcer::~Announcer() { delete noticeWindow_.data(); }

void Announcer::SetDisplay(NewsDisplay* display) { display_ = display; }

PopupWindow* Announcer::CurrentPopup() const { return ownPopup_->Current(); }

ServerNoticeWindow* Announcer::CurrentNoticeWindow() const { return noticeWindow_.data(); }

void Announcer::AnnounceNews(const QString& word) {
  emit Announced();
  // The switches are QPointers, so a deleted check box reads as null and means off.
  if (soundSwitch_ != nullptr && soundSwitch_->isChecked()) sound_.PlayNotification();
  if (popupSwitch_ != nullptr && popupSwitch_->isChecked()) {
    pendingPopupText_ = word;
    // Clearing the message makes ShowPopup build the text from the word.
    pendingPopupMessage_.clear();
    // start() restarts a running timer, so a burst of announcements gives one pop-up with the
    // latest text, two seconds after the last one.
    deferredTimer_->start(kDeferMs);
  }
}

void Announcer::AnnounceMessage(const QString& message) {
  emit Announced();
  if (soundSwitch_ != nullptr && soundSwitch_->isChecked()) sound_.PlayNotification();
  if (popupSwitch_ != nullptr && popupSwitch_->isChecked()) {
    pendingPopupMessage_ = message;
    deferredTimer_->start(kDeferMs);
  }
}

void Announcer::ServerNotice(const std::string& gbkText) {
  serverNoticeText_ = gbkText;
  deferredTimer_->start(kDeferMs);
}

QTimer* Announcer::DeferredTimer() { return deferredTimer_; }

void Announcer::OnDeferredTimer() {
  deferredTimer_->stop();
  // A notice takes the tick; pop-up text stored at the same time stays stored and is not shown on
  // this tick.
  if (!serverNoticeText_.empty()) {
    ShowNoticeWindow();
  } else {
    ShowPopup();
  }
}

void Announcer::ShowPopup() {
  // A whole message wins over the word: word "新的公告" with no message shows "有新的公告，请查看！".
  const QString message =
      pendingPopupMessage_.isEmpty() ? PopupWindow::WordMessage(pendingPopupText_) : pendingPopupMessage_;
  pendingPopupText_.clear();
  pendingPopupMessage_.clear();
  (display_ != nullptr ? display_ : ownPopup_)->Show(message);
}

void Announcer::ShowNoticeWindow() {
  if (noticeWindow_ != nullptr) {
    noticeWindow_->SetText(serverNoticeText_);
    noticeWindow_->raise();
  } else {
    // Parented to the main window so it belongs to it; the QPointer turns null once the window is
    // gone.
    noticeWindow_ = new ServerNoticeWindow(serverNoticeText_, mainWindow_);
    PlaceOverMainWindow(noticeWindow_);
    noticeWindow_->show();
  }
  serverNoticeText_.clear();
  emit NoticeWindowShown(noticeWindow_.data());
}

}  // namespace qarnis::notify
