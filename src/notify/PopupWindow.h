#pragma once
#include <QPointer>
#include <QWidget>

class QFontMetrics;
class QLabel;
class QTimer;

namespace qarnis::notify {

// The lines of `text` for a line `width` pixels wide: the text itself when it fits, otherwise broken after a
// clause mark (，。！？；：、) or at a blank, never inside a word or a name. Empty when no such breaking
// fits.
QStringList BreakForReader(const QString& text, const QFontMetrics& metrics, int width);

// The small "信息提示" window that slides up at the bottom-right corner of the primary screen's free area
// (above any panel), stands for about ten seconds and fades out. A notification rather than a window: no
// frame, above the others, no taskbar entry, never the keyboard focus. Deletes itself when closed.
// Where the platform places windows itself (Wayland) it neither moves nor fades; it stands and closes.
class PopupWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWidth = 260;
  static constexpr int kHeight = 160;
  static constexpr int kRise = 210;     // how far above the screen's bottom edge the window stops
  static constexpr int kSlideStep = 5;  // pixels per slide tick
  static constexpr int kSlideMs = 10;
  static constexpr int kCloseMs = 100;
  static constexpr int kStandTicks = 100;  // close ticks before the fade begins
  static constexpr int kFadeStep = 10;

  explicit PopupWindow(const QString& word, QWidget* parent = nullptr);

  // "有" + word + "，请查看！"
  static QString WordMessage(const QString& word);
  // Whether the platform lets a program place its windows and set their opacity (X11 does, Wayland not).
  static bool PlatformPlacesWindows();

  // Shows the window below the screen and starts the slide, without activating it.
  void Start();
  // Takes a new word while on screen: full opacity again and a fresh standing time; the slide goes on.
  void Renew(const QString& word);
  // The same with a whole message of its own instead of the wrapped word (a goal alert, say).
  void RenewMessage(const QString& message);
  // Shows `message`, broken only after a clause mark or at a blank, in a smaller font when it would not fit
  // the label at the usual size.
  void SetMessage(const QString& message);

  // Timer handlers, public so tests can step through the phases.
  void OnSlideTick();
  void OnCloseTick();

  QTimer* SlideTimer() const { return slideTimer_; }  // "时钟_窗口移动"
  QTimer* CloseTimer() const { return closeTimer_; }  // "时钟_定时关闭"
  QString Message() const { return messageText_; }
  int Opacity() const { return opacity_; }
  int CurrentTop() const { return currentTop_; }
  int TargetTop() const { return targetTop_; }
  int CloseTicks() const { return closeTicks_; }

  // The background picture of "图片框1", which covers the whole window.
  static QPixmap BackgroundPicture(QSize size = QSize(kWidth, kHeight));

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void MoveTo(int top);
  void ApplyOpacity();

  QPointer<QWidget> returnActivationTo_;
  QLabel* picture_;
  QLabel* message_;
  QString messageText_;
  QTimer* slideTimer_;
  QTimer* closeTimer_;
  int opacity_ = 255;
  int targetTop_ = 0;
  int currentTop_ = 0;
  int closeTicks_ = 0;
};

}  // namespace qarnis::notify
