#include "app/SingleInstance.h"

#include <unistd.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace qarnis::app {
namespace {

constexpr int kAnswerMs = 800;
constexpr qsizetype kMaxRequest = 512;
const QByteArray kRaise = "raise";
const QByteArray kDone = "ok\n";

// A token is what the desktop hands out: printable ASCII without blanks. Anything else is dropped.
QByteArray CleanToken(const QByteArray& token) {
  if (token.size() > 256) return {};
  for (char c : token)
    if (c <= ' ' || c > '~') return {};
  return token;
}

}  // namespace

SingleInstance::SingleInstance(QString folder) {
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  const QString name = QStringLiteral("qarnis-%1").arg(::getuid());
  socketPath_ = QDir(folder).filePath(name + QStringLiteral(".socket"));
  lock_ = std::make_unique<QLockFile>(QDir(folder).filePath(name + QStringLiteral(".lock")));
  // Only a dead owner makes the lock stale, however old it is.
  lock_->setStaleLockTime(0);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
}

SingleInstance::~SingleInstance() { server_.close(); }

SingleInstance::Start SingleInstance::Claim() {
  if (!lock_->tryLock(0)) {
    // A folder where no lock can be made at all decides nothing: the client runs as before.
    if (lock_->error() != QLockFile::LockFailedError) return Start::First;
    return AskRunning() ? Start::AskedToRaise : Start::NoAnswer;
  }
  // The lock is ours, so a socket still there was left by a client that is gone.
  QLocalServer::removeServer(socketPath_);
  server_.listen(socketPath_);
  return Start::First;
}

bool SingleInstance::AskRunning() {
  // The running client may hold the lock and not listen yet, for the blink of its start.
  const QDeadlineTimer deadline(kAnswerMs);
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
      ::usleep(20000);
      continue;
    }
    QByteArray request = kRaise;
    const QByteArray token = CleanToken(qgetenv("XDG_ACTIVATION_TOKEN"));
    if (!token.isEmpty()) request += ' ' + token;
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
    QByteArray answer;
    while (answer.size() < kDone.size() &&
           socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
      answer += socket.readAll();
    return answer == kDone;
  }
  return false;
}

void SingleInstance::OnNewConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // Anything but one short "raise" line, with or without a token, is no request of ours.
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(kMaxRequest).trimmed();
      const qsizetype blank = line.indexOf(' ');
      const QByteArray verb = blank < 0 ? line : line.left(blank);
      if (verb != kRaise) {
        socket->abort();
        return;
      }
      emit RaiseRequested(QString::fromLatin1(CleanToken(blank < 0 ? QByteArray() : line.mid(blank + 1))));
      socket->write(kDone);
      socket->disconnectFromServer();
    });
    // Nothing useful within a moment: let it go.
    QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
  }
}

void SingleInstance::RaiseOnRequest(QWidget* window) {
  connect(this, &SingleInstance::RaiseRequested, window, [window](const QString& token) {
    // The Wayland platform takes the focus change the desktop granted the later start from here.
    if (!token.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", token.toLatin1());
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
  });
}

std::unique_ptr<SingleInstance> ClaimSingleInstance(int& exitStatus) {
  auto instance = std::make_unique<SingleInstance>();
  switch (instance->Claim()) {
    case SingleInstance::Start::First:
      return instance;
    case SingleInstance::Start::AskedToRaise:
      exitStatus = 0;
      return nullptr;
    case SingleInstance::Start::NoAnswer:
      break;
  }
  std::fputs("qarnis: another Qarnis of this user runs but did not answer; not starting a second one\n",
             stderr);
  exitStatus = 1;
  return nullptr;
}

}  // namespace qarnis::app
