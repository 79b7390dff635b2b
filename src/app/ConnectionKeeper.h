#pragma once
// The connection to the tips server between one connect and the next: the start-up connection in the
// background, the connect button, the keep-alive, and, while the switch "断线自动重连" is on, the way back
// after a lost connection (new attempts on a growing schedule, then the last accepted login again). It is the
// one place that decides when to try again. With the switch off the connection behaves as it always has.
#include <QAction>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "link/ClockJumpWatch.h"
#include "link/ReconnectSchedule.h"
#include "settings/SettingsStore.h"

class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace qarnis::link {
class ServerLink;
}
namespace qarnis::ui {
class MessageService;
}

namespace qarnis::app {

class ReplyHandOff;

enum class ConnectionState {
  NotConnected,  // nothing under way: the user connects
  Connecting,    // an attempt is running
  Connected,
  Lost,  // the next attempt is scheduled
};

// The main window's controls that follow the connection; they stay owned by the window.
struct ConnectionControls {
  QPushButton* connect = nullptr;  // 按钮_连接服务器
  QPushButton* login = nullptr;    // 按钮_登录
  QLineEdit* account = nullptr;    // 编辑框_账号
  QLineEdit* password = nullptr;   // 编辑框_密码
  QTimer* keepAlive = nullptr;     // 时钟_向服务器报道
};

struct ConnectionHooks {
  std::function<void(int)> setReconnectMark;
  // Takes the welcome off the banner, leaving it as before the first login.
  std::function<void()> clearBanner;
  // Hands a received text to the reply dispatcher; runs on the window thread.
  std::function<void(const std::string& text)> dispatchReply;
};

// What tests shorten.
struct ConnectionTiming {
  link::ReconnectPolicy schedule;
  std::chrono::milliseconds resumeCheck{5000};
  std::chrono::milliseconds resumeJump{10000};  // the wall clock this far ahead of the monotonic one
  link::ClockJumpWatch::WallClock wallClock;    // empty: the machine's
};

class ConnectionKeeper : public QObject {
  Q_OBJECT
 public:
  ConnectionKeeper(link::ServerLink* link, ReplyHandOff& handOff, ConnectionControls controls,
                   ConnectionHooks hooks, const settings::SettingsStore& settings,
                   ui::MessageService& messages, QWidget* window, int port, ConnectionTiming timing = {});
  ~ConnectionKeeper() override;

  // The start-up connection to `host`: it runs in the background and the window goes on at once; the
  // connect button, the keep-alive and the failure message follow when it ends.
  void StartUp(const std::string& host);
  // The connect button: connects to the chosen server and says how it went. Returns when the attempt ended;
  // the window keeps painting meanwhile.
  void OnConnectClicked();
  // The host of the next press of the connect button.
  void ChooseServer(const std::string& host);
  // Sends "cs". A failure is shown as the lost link it is: a message with the switch off, a new attempt
  // with it on.
  void KeepAliveCheck();
  bool LinkAlive() const { return linkAlive_; }

  // Tries the lost (or chosen) server at once, whatever the schedule says.
  void RetryNow();
  bool AutoReconnect() const { return autoReconnect_; }
  void SetAutoReconnect(bool on);
  // The checkable entry "断线自动重连", added to `menu`.
  QAction* AddSwitchTo(QMenu* menu);

  // An accepted login was completed with these texts (GBK); they are kept in memory for the automatic login.
  void LoginCompleted(const std::string& account, const std::string& password);

  // Ends every timer and attempt and closes the link; nothing happens afterwards.
  void ShutDown();

  ConnectionState State() const { return state_; }
  // host:port of the connection, the attempt or the host to be tried again.
  QString Host() const;
  bool LoggedIn() const { return loggedIn_; }
  // True while the automatic login waits for an answer or for its next try.
  bool AutoLoginPending() const { return autoLoginPending_; }
  // True while Lost follows a start whose first attempt failed, so no connection was ever lost.
  bool NeverConnected() const { return neverConnected_; }
  // Seconds until the next attempt (Lost) or the next automatic login (Connected); 0 when none is due.
  int SecondsToNextTry() const;
  const std::string& CurrentServerHost() const { return currentServerHost_; }
  const std::string& ConnectedHost() const { return connectedHost_; }
  QString HostWithPort(const std::string& host) const;

 signals:
  // Every change of the state, of its host or of the login.
  void StateChanged(qarnis::app::ConnectionState state, const QString& host, bool loggedIn);
  // Each second while a try is scheduled.
  void CountdownChanged(int seconds);
  void AttemptEnded();

 private:
  enum class AttemptKind { StartUp, Button, Automatic };
  struct Mailbox;

  void BeginAttempt(AttemptKind kind, const std::string& host);
  void OnAttemptDone(unsigned long long generation, bool connected);
  void FinishStartUp(bool connected);
  void FinishAutomatic(bool connected);
  void OnClosingEvent(unsigned long long generation);
  void OnReply(unsigned long long generation, const std::string& text);
  // The connection is gone: its host becomes the one to try again.
  void ForgetConnection();
  void ConnectionLost();
  void ScheduleAttempt();
  void ScheduleLoginRetry();
  void SendAutoLogin();
  // The automatic login is given up: the user logs in by hand.
  void EndAutoLogin();
  void StopTimers();
  void JoinAttempt();
  void OnResumeCheck();
  void OnNetworkReachable();
  void SetState(ConnectionState state, const std::string& host);
  void EmitState();
  void UpdateLinkHint();

  link::ServerLink* link_;
  ReplyHandOff& handOff_;
  ConnectionControls controls_;
  ConnectionHooks hooks_;
  const settings::SettingsStore& settings_;
  ui::MessageService& messages_;
  QWidget* window_;
  int port_;
  ConnectionTiming timing_;
  std::shared_ptr<Mailbox> mailbox_;

  ConnectionState state_ = ConnectionState::NotConnected;
  std::string stateHost_;
  std::string currentServerHost_;
  std::string connectedHost_;  // empty while not connected
  std::string lostHost_;       // the host the automatic attempts go to
  bool autoReconnect_ = true;
  bool linkAlive_ = false;
  bool loggedIn_ = false;
  bool neverConnected_ = false;
  bool shutDown_ = false;

  // The credentials of the last completed login, for the automatic login only; never written anywhere.
  std::string account_;
  std::string password_;
  bool autoLoginPending_ = false;
  bool loginCompletedNow_ = false;

  unsigned long long generation_ = 0;  // of the attempt and of the connection it made
  std::thread attempt_;
  std::atomic<bool> attemptConnected_{false};  // the attempt's outcome, also before its report arrives
  bool attemptRunning_ = false;
  AttemptKind attemptKind_ = AttemptKind::StartUp;
  bool buttonResult_ = false;

  link::ReconnectSchedule schedule_;
  link::ReconnectSchedule loginSchedule_;  // the same rules for a login refused as still logged in
  link::ClockJumpWatch resumeWatch_;
  QTimer retryTimer_;
  QTimer loginRetryTimer_;
  QTimer countdown_;
  QTimer resumeTimer_;
  QAction* switchAction_ = nullptr;
};

}  // namespace qarnis::app
