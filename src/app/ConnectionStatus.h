#pragma once
// The connection at a glance, in the right corner of the menu bar where it covers no control: connected and
// to which server, connecting, lost with the seconds to the next try, or not connected, with a button that
// tries again at once.
#include <QSize>
#include <QString>
#include <QWidget>

#include "app/ConnectionKeeper.h"

class QLabel;
class QToolButton;

namespace qarnis::app {

// The state's text. `seconds` counts down to the next try; `neverConnected` tells a failed start from a
// lost connection.
QString ConnectionStatusText(ConnectionState state, const QString& host, bool neverConnected,
                             bool autoLoginPending, int seconds);

class ConnectionStatus : public QWidget {
  Q_OBJECT
 public:
  ConnectionStatus(ConnectionKeeper& keeper, QWidget* parent);
  QString Text() const;
  QToolButton* RetryButton() const { return retry_; }
  // A short warning beside the state while the data folder refuses writes; an empty folder takes it away.
  void SetWriteProblem(const QString& folder);
  QLabel* WriteProblem() const { return writeProblem_; }

 private:
  void Refresh();
  // The menu bar places its corner only when the corner is shown: a new size is placed by showing it again.
  void Relayout();
  // The label keeps the width of its widest text for the host, so a countdown never moves the corner.
  void SizeFor(const QString& host);

  ConnectionKeeper& keeper_;
  QLabel* writeProblem_;
  QLabel* label_;
  QToolButton* retry_;
  QString sizedFor_;
  QSize laidOut_;
};

}  // namespace qarnis::app
