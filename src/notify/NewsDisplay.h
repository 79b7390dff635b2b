#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

namespace qarnis::notify {

class PopupWindow;

// How an announcement reaches the user once the announcer has decided to show it: the client's own pop-up,
// or the desktop's notification service.
class NewsDisplay {
 public:
  virtual ~NewsDisplay() = default;
  // `message` is the whole text to show ("有新的公告，请查看！", a goal, ...).
  virtual void Show(const QString& message) = 0;
};

// The client's own pop-up. Never two at once: a pop-up still up takes the new message and stands again.
class PopupDisplay final : public QObject, public NewsDisplay {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The pop-up is top-level and unparented, so it would outlive its owner otherwise.
  ~PopupDisplay() override;

  void Show(const QString& message) override;
  PopupWindow* Current() const;

 signals:
  void Shown(qarnis::notify::PopupWindow* popup);

 private:
  QPointer<PopupWindow> popup_;
};

}  // namespace qarnis::notify
