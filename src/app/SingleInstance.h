#pragma once
// One client per user. The first start holds a lock and listens on a local socket, both in the user's
// runtime folder; a later start finds it there, asks it to bring its window forward, and ends before it
// touches the link, the settings or the files. A lock left by a client that crashed is taken over.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace qarnis::app {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The lock and the socket go into `folder` (the user's runtime folder by default), named for the user.
  explicit SingleInstance(QString folder = QString());
  ~SingleInstance() override;

  enum class Start {
    First,         // this is the one client: it listens for later starts
    AskedToRaise,  // another client runs and confirmed it comes forward
    NoAnswer,      // another client holds the lock but did not answer
  };
  Start Claim();

  // Brings `window` forward whenever a later start asks for it.
  void RaiseOnRequest(QWidget* window);

  QString SocketPath() const { return socketPath_; }

 signals:
  // A later start asked; `activationToken` is its desktop's token for the focus change, or empty.
  void RaiseRequested(const QString& activationToken);

 private:
  void OnNewConnection();
  bool AskRunning();

  QString socketPath_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};

// Checked before anything else at start: nothing (the caller carries on as the one client), or the exit
// status of a start that found another client.
std::unique_ptr<SingleInstance> ClaimSingleInstance(int& exitStatus);

}  // namespace qarnis::app
