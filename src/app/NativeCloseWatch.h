#pragma once
// While a modal window is open, Qt drops the window manager's close request for the windows it blocks, so
// the main window's close button would do nothing. This watch sees that request (and the main window being
// destroyed from outside) on X11 and closes the main window itself. Elsewhere it does nothing.
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <cstdint>

class QWidget;

namespace qarnis::app {

class NativeCloseWatch final : public QAbstractNativeEventFilter {
 public:
  explicit NativeCloseWatch(QWidget* mainWindow);
  ~NativeCloseWatch() override;
  NativeCloseWatch(const NativeCloseWatch&) = delete;
  NativeCloseWatch& operator=(const NativeCloseWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void CloseMainWindowLater();

  QPointer<QWidget> mainWindow_;
  std::uint32_t protocolsAtom_ = 0;
  std::uint32_t deleteAtom_ = 0;
  bool installed_ = false;
};

}  // namespace qarnis::app
