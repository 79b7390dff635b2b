/*
 * Turns the keeper's state into the corner's text, colour and retry button. The constructor wires
 * the keeper's StateChanged and CountdownChanged signals to Refresh. Refresh ignores the signals'
 * arguments and reads State, Host, NeverConnected, AutoLoginPending and SecondsToNextTry from the
 * keeper itself. It resizes the label when the host changes and ends in Relayout, which
 * SetWriteProblem also uses for the warning label.
 */
#include "app/ConnectionStatus.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

namespace qarnis::app {

QString ConnectionStatusText(ConnectionState state, const QString& host, bool neverConnected,
                             bool autoLoginPending, int seconds) {
  switch (state) {
    case ConnectionState::Connected:
      // The seconds show only while they are above zero. With a login pending, 3 seconds gives
      // "已连接 host，3 秒后重新登录" and 0 gives the "正在重新登录…" form instead; Lost always shows the count
      // and picks its wording by neverConnected.
      if (autoLoginPending && seconds > 0)
        return QStringLiteral("已连接 %1，%2 秒后重新登录").arg(host).arg(seconds);
      if (autoLoginPending) return QStringLiteral("已连接 %1，正在重新登录…").arg(host);
      return QStringLiteral("已连接 %1").arg(host);
    case ConnectionState::Connecting:
      return QStringLiteral("正在连接 %1…").arg(host);
    case ConnectionState::Lost:
      return neverConnected ? QStringLiteral("连接失败，%1 秒后重连").arg(seconds)
                            : QStringLiteral("连接已断开，%1 秒后重连").arg(seconds);
    case ConnectionState::NotConnected:
      break;
  }
  return QStringLiteral("未连接");
}

ConnectionStatus::ConnectionStatus(ConnectionKeeper& keeper, QWidget* parent)
    : QWidget(parent),
      keeper_(keeper),
      writeProblem_(new QLabel(this)),
      label_(new QLabel(this)),
      retry_(new QToolButton(this)) {
  setObjectName(QStringLiteral("ConnectionStatus"));
  label_->setObjectName(QStringLiteral("ConnectionStatusText"));
  label_->setTextFormat(Qt::PlainText);  // the host comes from the settings file
  label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  retry_->setObjectName(QStringLiteral("RetryNowButton"));
  retry_->setText(QStringLiteral("立即重连"));
  retry_->setAutoRaise(true);
  retry_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  retry_->setToolTip(QStringLiteral("不等倒计时，马上连接服务器"));
  writeProblem_->setObjectName(QStringLiteral("WriteProblemText"));
  writeProblem_->setTextFormat(Qt::PlainText);
  writeProblem_->setText(QStringLiteral("记录未能存盘"));
  QPalette warning = writeProblem_->palette();
  warning.setColor(QPalette::WindowText, QColor(190, 0, 0));
  writeProblem_->setPalette(warning);
  writeProblem_->hide();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 0, 6, 0);
  layout->setSpacing(6);
  layout->addWidget(writeProblem_);
  layout->addSpacing(12);
  layout->addWidget(label_);
  layout->addWidget(retry_);
  connect(retry_, &QToolButton::clicked, &keeper_, &ConnectionKeeper::RetryNow);
  connect(&keeper_, &ConnectionKeeper::StateChanged, this, &ConnectionStatus::Refresh);
  connect(&keeper_, &ConnectionKeeper::CountdownChanged, this, &ConnectionStatus::Refresh);
  Refresh();
}

QString ConnectionStatus::Text() const { return label_->text(); }

void ConnectionStatus::SizeFor(const QString& host) {
  sizedFor_ = host;
  const QFontMetrics metrics(label_->font());
  int widest = 0;
  // For each state, both flags are tried in all four combinations, with 60 as a two-digit
  // countdown, so the longest of these texts sets the minimum width.
  for (ConnectionState state : {ConnectionState::Connected, ConnectionState::Connecting,
                                ConnectionState::Lost, ConnectionState::NotConnected}) {
    for (bool flag : {false, true}) {
      widest = std::max(widest, metrics.horizontalAdvance(ConnectionStatusText(state, host, flag, flag, 60)));
      widest =
          std::max(widest, metrics.horizontalAdvance(ConnectionStatusText(state, host, flag, !flag, 60)));
    }
  }
  label_->setMinimumWidth(widest);
}

void ConnectionStatus::Refresh() {
  const ConnectionState state = keeper_.State();
  // An empty sizedFor_ means never sized, so the first Refresh always sizes; with an empty host
  // the sizing repeats on every Refresh.
  if (keeper_.Host() != sizedFor_ || sizedFor_.isEmpty()) SizeFor(keeper_.Host());
  label_->setText(ConnectionStatusText(state, keeper_.Host(), keeper_.NeverConnected(),
                                       keeper_.AutoLoginPending(), keeper_.SecondsToNextTry()));
  // Dark red is the default and remains only for NotConnected. Green means connected with no
  // automatic login pending; amber means something is under way: connecting, lost with a
  // countdown, or connected while the login is retried.
  QColor colour(150, 30, 30);
  if (state == ConnectionState::Connected && !keeper_.AutoLoginPending()) colour = QColor(20, 110, 40);
  if (state == ConnectionState::Connecting || state == ConnectionState::Lost ||
      (state == ConnectionState::Connected && keeper_.AutoLoginPending()))
    colour = QColor(170, 90, 0);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, colour);
  label_->setPalette(palette);
  // The button shows only where a new attempt by hand makes sense; showing or hiding it can change
  // the size hint that Relayout checks.
  retry_->setVisible(state == ConnectionState::Lost || state == ConnectionState::NotConnected);
  Relayout();
}

void ConnectionStatus::SetWriteProblem(const QString& folder) {
  writeProblem_->setToolTip(
      folder.isEmpty() ? QString() : QStringLiteral("无法写入 %1，收到的记录暂存在内存中").arg(folder));
  writeProblem_->setVisible(!folder.isEmpty());
  Relayout();
}

void ConnectionStatus::Relayout() {
  // Invalidating first lets sizeHint reflect a label or button just changed; the hide and show run
  // only when the hint differs and the widget is on screen.
  layout()->invalidate();
  if (sizeHint() != laidOut_) {
    laidOut_ = sizeHint();
    if (isVisible()) {
      hide();
      show();
    }
  }
}

}  // namespace qarnis::app
