#include "notify/PopupWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include "notify/X11WindowKind.h"
#include "ui/SharpPixmap.h"
#include "ui/Skin.h"

namespace qarnis::notify {
namespace {

// The free part of the primary screen: panels and docks keep their room.
QRect AvailableArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Full-width marks only: after ASCII ones a blank follows where a line may end, and "2:1" stays whole.
bool EndsClause(QChar c) {
  static const QString kMarks = QStringLiteral("，。！？；：、");
  return kMarks.contains(c);
}

}  // namespace

QStringList BreakForReader(const QString& text, const QFontMetrics& metrics, int width) {
  QStringList lines;
  QString rest = text;
  while (metrics.horizontalAdvance(rest) > width) {
    // The latest place that leaves a first line that fits: after a clause mark, or at a blank.
    int cut = -1;
    for (int i = 1; i < rest.size(); ++i) {
      const bool afterMark = EndsClause(rest.at(i - 1)) && !EndsClause(rest.at(i));
      const bool atBlank = rest.at(i).isSpace();
      if (!afterMark && !atBlank) continue;
      if (metrics.horizontalAdvance(rest.left(i).trimmed()) > width) break;
      cut = i;
    }
    if (cut <= 0) return {};
    lines.append(rest.left(cut).trimmed());
    rest = rest.mid(cut).trimmed();
  }
  lines.append(rest);
  return lines;
}

PopupWindow::PopupWindow(const QString& word, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  ui::ApplySkin(this);
  setObjectName(QStringLiteral("PopupWindow"));
  setWindowTitle(QStringLiteral("信息提示"));
  setFixedSize(kWidth, kHeight);
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);

  // Without a frame the window is all client area, so the picture covers all of it.
  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("图片框1"));
  picture_->setGeometry(0, 0, kWidth, kHeight);
  picture_->setPixmap(BackgroundPicture());

  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("透明标签1"));
  message_->setGeometry(5, 15, 243, 74);
  message_->setAttribute(Qt::WA_TranslucentBackground);
  message_->setStyleSheet(QStringLiteral("QLabel { background: transparent; color: #17324f; }"));
  message_->setFont(ui::UiFont(24));
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignCenter);

  slideTimer_ = new QTimer(picture_);
  slideTimer_->setObjectName(QStringLiteral("时钟_窗口移动"));
  slideTimer_->setInterval(kSlideMs);
  closeTimer_ = new QTimer(picture_);
  closeTimer_->setObjectName(QStringLiteral("时钟_定时关闭"));
  closeTimer_->setInterval(kCloseMs);
  connect(slideTimer_, &QTimer::timeout, this, &PopupWindow::OnSlideTick);
  connect(closeTimer_, &QTimer::timeout, this, &PopupWindow::OnCloseTick);

  SetMessage(WordMessage(word));
  ApplyOpacity();
  const QRect area = AvailableArea();
  targetTop_ = area.top() + area.height() - kRise;
  currentTop_ = area.top() + area.height();
  MoveTo(currentTop_);
}

bool PopupWindow::PlatformPlacesWindows() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void PopupWindow::Start() {
  returnActivationTo_ = QApplication::activeWindow();
  MarkAsNotification(this);
  show();
  slideTimer_->start();
}

QString PopupWindow::WordMessage(const QString& word) {
  return QStringLiteral("有") + word + QStringLiteral("，请查看！");
}

void PopupWindow::SetMessage(const QString& message) {
  constexpr int kMessagePx = 24;
  constexpr int kSmallestPx = 12;
  messageText_ = message;
  // Team names can be long; the message shrinks rather than being cut at the label's border, and its lines
  // end where a reader pauses. Only a name too long for the smallest size is wrapped inside.
  const QRect room = message_->contentsRect();
  for (int px = kMessagePx; px >= kSmallestPx; --px) {
    const QFont font = ui::UiFont(px);
    const QFontMetrics metrics(font);
    const QStringList lines = BreakForReader(message, metrics, room.width());
    if (!lines.isEmpty() && lines.size() * metrics.lineSpacing() <= room.height()) {
      message_->setWordWrap(false);
      message_->setFont(font);
      message_->setText(lines.join(QLatin1Char('\n')));
      return;
    }
  }
  message_->setWordWrap(true);
  message_->setFont(ui::UiFont(kSmallestPx));
  message_->setText(message);
}

void PopupWindow::Renew(const QString& word) { RenewMessage(WordMessage(word)); }

void PopupWindow::RenewMessage(const QString& message) {
  SetMessage(message);
  opacity_ = 255;
  ApplyOpacity();
  closeTicks_ = 0;
}

void PopupWindow::MoveTo(int top) {
  if (!PlatformPlacesWindows()) return;  // the compositor places the window; a move would be ignored
  const QRect area = AvailableArea();
  move(area.left() + area.width() - kWidth, top);
}

void PopupWindow::ApplyOpacity() {
  // Wayland has no window opacity; Qt would warn on every step of the fade.
  if (PlatformPlacesWindows()) setWindowOpacity(opacity_ / 255.0);
}

void PopupWindow::OnSlideTick() {
  // "At or past" rather than "equal", so no start position can make the window climb off the screen.
  if (currentTop_ <= targetTop_) {
    currentTop_ = targetTop_;
    MoveTo(currentTop_);
    slideTimer_->stop();
    closeTimer_->start();
    return;
  }
  currentTop_ -= kSlideStep;
  MoveTo(currentTop_);
}

void PopupWindow::OnCloseTick() {
  ++closeTicks_;
  if (closeTicks_ < kStandTicks) return;
  opacity_ -= kFadeStep;
  if (opacity_ > 0) {
    ApplyOpacity();
    return;
  }
  close();
}

bool PopupWindow::event(QEvent* event) {
  // Some window managers (and the offscreen platform) activate every new window whatever its hints say;
  // the user was typing elsewhere, so the activation goes straight back.
  if (event->type() == QEvent::WindowActivate && returnActivationTo_ != nullptr &&
      returnActivationTo_ != this && returnActivationTo_->isVisible()) {
    returnActivationTo_->activateWindow();
  }
  return QWidget::event(event);
}

void PopupWindow::closeEvent(QCloseEvent* event) {
  // Faded or closed early by the user: either way the next pop-up stands its full time.
  closeTicks_ = 0;
  slideTimer_->stop();
  closeTimer_->stop();
  QWidget::closeEvent(event);
}

void PopupWindow::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  close();
}

QPixmap PopupWindow::BackgroundPicture(QSize size) {
  const int w = size.width();
  const int h = size.height();
  QPixmap picture = ui::SharpPixmap(size);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);

  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0.0, QColor(0xf4, 0xf8, 0xfd));
  sky.setColorAt(0.55, QColor(0xdc, 0xe9, 0xf7));
  sky.setColorAt(1.0, QColor(0xc3, 0xd8, 0xef));
  painter.fillRect(QRect(0, 0, w, h), sky);

  // A faint pitch line along the bottom ties the picture to the football theme.
  const qreal pitch = h - 20;
  painter.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
  painter.drawLine(QPointF(0, pitch), QPointF(w, pitch));
  painter.drawEllipse(QPointF(w / 2.0, pitch), 26, 9);

  // The small bell in the lower-left corner.
  const QPointF bell(22, h - 22);
  QPainterPath body;
  body.moveTo(bell.x() - 9, bell.y() + 6);
  body.cubicTo(bell.x() - 8, bell.y() - 2, bell.x() - 7, bell.y() - 11, bell.x(), bell.y() - 11);
  body.cubicTo(bell.x() + 7, bell.y() - 11, bell.x() + 8, bell.y() - 2, bell.x() + 9, bell.y() + 6);
  body.closeSubpath();
  painter.setPen(QPen(QColor(0x2f, 0x6d, 0xb5), 1.2));
  painter.setBrush(QColor(0xf6, 0xc3, 0x4a));
  painter.drawPath(body);
  painter.setBrush(QColor(0x2f, 0x6d, 0xb5));
  painter.drawEllipse(QPointF(bell.x(), bell.y() + 8), 2.2, 2.2);
  painter.drawEllipse(QPointF(bell.x(), bell.y() - 12.5), 1.6, 1.6);

  // Without a frame of the window manager's, the picture draws the edge that sets it off the desktop.
  painter.setPen(QPen(QColor(0x6f, 0x8f, 0xb3), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
  return picture;
}

}  // namespace qarnis::notify
