#include "app/ConnectionKeeper.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QNetworkInformation>
#include <QPushButton>
#include <QWidget>
#include <cmath>
#include <mutex>

#include "app/ReplyHandOff.h"
#include "link/Messages.h"
#include "link/ServerLink.h"
#include "settings/SettingsKeys.h"
#include "ui/GbkQt.h"
#include "ui/MessageService.h"

namespace qarnis::app {
namespace {

constexpr int kKeepAliveMs = 60000;
const QString kConnectFailed = QStringLiteral("连接服务器失败，请更换服务器进行尝试。");
const QString kConnectSucceeded = QStringLiteral("服务器连接成功。");

bool IsLoginOutcome(const std::string& text) {
  const link::ReplyFields f = link::CutReply(text);
  if (!f.HadSeparator()) return false;
  const std::string& k = f.Keyword();
  return k == link::keyword::LoginAccepted || k == link::keyword::LoginRefused ||
         k == link::keyword::AccountFrozen;
}

}  // namespace

// Lets the link's threads post to the keeper without ever reaching it after it is gone.
struct ConnectionKeeper::Mailbox {
  std::mutex mutex;
  QObject* target;
  explicit Mailbox(QObject* t) : target(t) {}
  void Post(std::function<void()> work) {
    std::lock_guard lock(mutex);
    if (target != nullptr) QMetaObject::invokeMethod(target, std::move(work), Qt::QueuedConnection);
  }
  void Close() {
    std::lock_guard lock(mutex);
    target = nullptr;
  }
};

ConnectionKeeper::ConnectionKeeper(link::ServerLink* link, ReplyHandOff& handOff, ConnectionControls controls,
                                   ConnectionHooks hooks, const settings::SettingsStore& settings,
                                   ui::MessageService& messages, QWidget* window, int port,
                                   ConnectionTiming timing)
    : QObject(window),
      link_(link),
      handOff_(handOff),
      controls_(controls),
      hooks_(std::move(hooks)),
      settings_(settings),
      messages_(messages),
      window_(window),
      port_(port),
      timing_(timing),
      mailbox_(std::make_shared<Mailbox>(this)),
      schedule_(timing.schedule),
      loginSchedule_(timing.schedule),
      resumeWatch_(
          timing.resumeJump,
          timing.wallClock ? timing.wallClock : [] { return std::chrono::system_clock::now(); },
          [] { return std::chrono::steady_clock::now(); }) {
  autoReconnect_ = settings_.ReadKey(settings::key::kAutoReconnect) != settings::kOff;
  retryTimer_.setSingleShot(true);
  connect(&retryTimer_, &QTimer::timeout, this, [this] {
    if (state_ == ConnectionState::Lost) BeginAttempt(AttemptKind::Automatic, lostHost_);
  });
  loginRetryTimer_.setSingleShot(true);
  connect(&loginRetryTimer_, &QTimer::timeout, this, &ConnectionKeeper::SendAutoLogin);
  countdown_.setInterval(1000);
  connect(&countdown_, &QTimer::timeout, this, [this] {
    if (!retryTimer_.isActive() && !loginRetryTimer_.isActive()) countdown_.stop();
    emit CountdownChanged(SecondsToNextTry());
  });
  // A machine back from suspend, or a network that comes back, is worth a try at once.
  resumeTimer_.setInterval(static_cast<int>(timing_.resumeCheck.count()));
  connect(&resumeTimer_, &QTimer::timeout, this, &ConnectionKeeper::OnResumeCheck);
  resumeTimer_.start();
  if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability r) {
              if (r == QNetworkInformation::Reachability::Online) OnNetworkReachable();
            });
  }
}

ConnectionKeeper::~ConnectionKeeper() {
  ShutDown();
  mailbox_->Close();
}

QString ConnectionKeeper::HostWithPort(const std::string& host) const {
  return ui::ToQ(host) + QLatin1Char(':') + QString::number(port_);
}

QString ConnectionKeeper::Host() const { return stateHost_.empty() ? QString() : HostWithPort(stateHost_); }

int ConnectionKeeper::SecondsToNextTry() const {
  const QTimer* timer = retryTimer_.isActive() ? &retryTimer_ : &loginRetryTimer_;
  if (!timer->isActive()) return 0;
  return static_cast<int>(std::ceil(std::max(0, timer->remainingTime()) / 1000.0));
}

// --- the described flows -----------------------------------------------------------------------------------

void ConnectionKeeper::StartUp(const std::string& host) {
  currentServerHost_ = host;
  BeginAttempt(AttemptKind::StartUp, host);
}

void ConnectionKeeper::FinishStartUp(bool connected) {
  if (connected) {
    controls_.connect->setEnabled(false);
    controls_.keepAlive->start(kKeepAliveMs);
    schedule_.Connected();
    SetState(ConnectionState::Connected, connectedHost_);
    return;
  }
  controls_.connect->setEnabled(true);
  lostHost_ = currentServerHost_;
  neverConnected_ = true;
  if (autoReconnect_) {
    // The message still comes, but the attempts do not wait for it to be dismissed: nobody may be there.
    ScheduleAttempt();
  } else {
    SetState(ConnectionState::NotConnected, currentServerHost_);
  }
  messages_.Show(window_, kConnectFailed);
}

void ConnectionKeeper::OnConnectClicked() {
  if (hooks_.setReconnectMark) hooks_.setReconnectMark(1);
  if (shutDown_ || (attemptRunning_ && attemptKind_ != AttemptKind::Automatic)) return;
  // The user's choice goes first: an automatic attempt under way is dropped, whatever it reached.
  if (attemptRunning_) {
    handOff_.Cancel();
    if (link_ != nullptr) link_->Close();
    JoinAttempt();
    ++generation_;
    attemptRunning_ = false;
  }
  StopTimers();
  // A connection made by hand is logged in by hand.
  if (autoLoginPending_) EndAutoLogin();
  const std::string host = currentServerHost_;
  BeginAttempt(AttemptKind::Button, host);
  if (attemptRunning_) {
    QEventLoop loop;
    connect(this, &ConnectionKeeper::AttemptEnded, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  // A loop that could not run (the program is ending) leaves the attempt to be waited for here.
  if (attemptRunning_) {
    JoinAttempt();
    OnAttemptDone(generation_, attemptConnected_);
  }
  if (shutDown_) return;
  if (buttonResult_) {
    controls_.connect->setEnabled(false);
    controls_.login->setEnabled(true);
    controls_.keepAlive->start(kKeepAliveMs);
    schedule_.Connected();
    neverConnected_ = false;
    lostHost_.clear();
    SetState(ConnectionState::Connected, connectedHost_);
    messages_.Show(window_, kConnectSucceeded);
    return;
  }
  controls_.connect->setEnabled(true);
  controls_.keepAlive->stop();
  // A lost server is still tried on its schedule; the chosen one failed only this once.
  if (autoReconnect_ && !lostHost_.empty()) {
    ScheduleAttempt();
  } else {
    SetState(ConnectionState::NotConnected, host);
  }
  messages_.Show(window_, kConnectFailed);
}

void ConnectionKeeper::ChooseServer(const std::string& host) {
  currentServerHost_ = host;
  UpdateLinkHint();
}

void ConnectionKeeper::KeepAliveCheck() {
  if (link_ != nullptr && link_->Send(link::KeepAliveRequest())) {
    linkAlive_ = true;
    controls_.connect->setEnabled(false);
    return;
  }
  linkAlive_ = false;
  if (autoReconnect_) {
    controls_.keepAlive->stop();
    if (state_ == ConnectionState::Connected) ConnectionLost();
    return;
  }
  ForgetConnection();
  controls_.connect->setEnabled(true);
  controls_.account->setEnabled(true);
  controls_.password->setEnabled(true);
  controls_.keepAlive->stop();
  if (state_ != ConnectionState::Connecting) SetState(ConnectionState::NotConnected, currentServerHost_);
  UpdateLinkHint();
  messages_.Show(window_, kConnectFailed);
}

// --- attempts ----------------------------------------------------------------------------------------------

void ConnectionKeeper::BeginAttempt(AttemptKind kind, const std::string& host) {
  if (link_ == nullptr || shutDown_ || attemptRunning_) return;
  JoinAttempt();
  retryTimer_.stop();
  ++generation_;
  attemptKind_ = kind;
  attemptRunning_ = true;
  handOff_.Reopen();
  // One attempt at a time, as when the attempt held the window.
  controls_.connect->setEnabled(false);
  SetState(ConnectionState::Connecting, host);

  link::ServerLink* link = link_;
  ReplyHandOff* handOff = &handOff_;
  std::shared_ptr<Mailbox> mailbox = mailbox_;
  ConnectionKeeper* self = this;
  const unsigned long long generation = generation_;
  auto callback = [link, handOff, mailbox, self, generation](const link::LinkEvent& event) {
    if (!event.hasData) {
      // Closed here, so the link is free for the next attempt by the time the window thread hears of it.
      link->Close();
      mailbox->Post([self, generation] { self->OnClosingEvent(generation); });
      return;
    }
    std::string text;
    if (!link->Read(&event, text)) return;
    handOff->Run([self, generation, text = std::move(text)] { self->OnReply(generation, text); });
  };
  const int port = port_;
  std::atomic<bool>* result = &attemptConnected_;
  attempt_ = std::thread([link, mailbox, self, generation, port, host, callback, result] {
    const bool connected = link->Connect(port, host, callback);
    result->store(connected);
    mailbox->Post([self, generation, connected] { self->OnAttemptDone(generation, connected); });
  });
}

void ConnectionKeeper::OnAttemptDone(unsigned long long generation, bool connected) {
  if (generation != generation_ || !attemptRunning_) return;
  JoinAttempt();
  attemptRunning_ = false;
  if (shutDown_) return;
  if (connected) connectedHost_ = stateHost_;
  switch (attemptKind_) {
    case AttemptKind::StartUp:
      FinishStartUp(connected);
      break;
    case AttemptKind::Button:
      buttonResult_ = connected;
      break;
    case AttemptKind::Automatic:
      FinishAutomatic(connected);
      break;
  }
  emit AttemptEnded();
}

void ConnectionKeeper::FinishAutomatic(bool connected) {
  if (!connected) {
    controls_.connect->setEnabled(true);
    if (autoReconnect_) {
      ScheduleAttempt();
    } else {
      SetState(ConnectionState::NotConnected, lostHost_);
    }
    return;
  }
  // As after the connect button: the first-login data that follow replace the lists instead of adding.
  if (hooks_.setReconnectMark) hooks_.setReconnectMark(1);
  schedule_.Connected();
  neverConnected_ = false;
  controls_.connect->setEnabled(false);
  controls_.keepAlive->start(kKeepAliveMs);
  SetState(ConnectionState::Connected, connectedHost_);
  if (autoLoginPending_) {
    loginSchedule_.Reset();
    SendAutoLogin();
  } else {
    controls_.login->setEnabled(true);
  }
}

void ConnectionKeeper::JoinAttempt() {
  if (attempt_.joinable()) attempt_.join();
}

void ConnectionKeeper::RetryNow() {
  if (shutDown_ || attemptRunning_) return;
  if (state_ != ConnectionState::Lost && state_ != ConnectionState::NotConnected) return;
  if (lostHost_.empty()) lostHost_ = currentServerHost_;
  BeginAttempt(AttemptKind::Automatic, lostHost_);
}

void ConnectionKeeper::ScheduleAttempt() {
  const auto delay = schedule_.NextDelay();
  retryTimer_.start(static_cast<int>(delay.count()));
  countdown_.start();
  SetState(ConnectionState::Lost, lostHost_);
}

// --- a lost connection -------------------------------------------------------------------------------------

void ConnectionKeeper::OnClosingEvent(unsigned long long generation) {
  if (generation != generation_ || state_ != ConnectionState::Connected || shutDown_) return;
  if (autoReconnect_) {
    ConnectionLost();
    return;
  }
  // As described, nothing shows until the next keep-alive; only the state says the link is gone.
  ForgetConnection();
  SetState(ConnectionState::NotConnected, currentServerHost_);
}

void ConnectionKeeper::ForgetConnection() {
  if (!connectedHost_.empty()) lostHost_ = connectedHost_;
  if (lostHost_.empty()) lostHost_ = currentServerHost_;
  connectedHost_.clear();
  loggedIn_ = false;
}

void ConnectionKeeper::ConnectionLost() {
  const bool wasLoggedIn = loggedIn_;
  ForgetConnection();
  loginRetryTimer_.stop();
  controls_.keepAlive->stop();
  controls_.connect->setEnabled(true);
  // No welcome over a dead link. An accepted login is made again once connected, with the controls locked
  // meanwhile; without one the boxes are free, as a failed keep-alive leaves them.
  if (wasLoggedIn || autoLoginPending_) {
    if (hooks_.clearBanner) hooks_.clearBanner();
    autoLoginPending_ = !account_.empty();
  }
  if (!autoLoginPending_) {
    controls_.account->setEnabled(true);
    controls_.password->setEnabled(true);
  }
  neverConnected_ = false;
  schedule_.Lost();
  ScheduleAttempt();
}

// --- the automatic login -----------------------------------------------------------------------------------

void ConnectionKeeper::LoginCompleted(const std::string& account, const std::string& password) {
  account_ = account;
  password_ = password;
  loggedIn_ = true;
  autoLoginPending_ = false;
  loginCompletedNow_ = true;
  loginRetryTimer_.stop();
  EmitState();
}

void ConnectionKeeper::SendAutoLogin() {
  if (!autoLoginPending_ || state_ != ConnectionState::Connected || link_ == nullptr) return;
  controls_.account->setEnabled(false);
  controls_.password->setEnabled(false);
  controls_.login->setEnabled(false);
  link_->Send(link::LoginRequest(account_, password_));
  EmitState();
}

void ConnectionKeeper::ScheduleLoginRetry() {
  loginRetryTimer_.start(static_cast<int>(loginSchedule_.NextDelay().count()));
  countdown_.start();
  EmitState();
}

void ConnectionKeeper::EndAutoLogin() {
  autoLoginPending_ = false;
  loginRetryTimer_.stop();
  account_.clear();
  password_.clear();
  controls_.account->setEnabled(true);
  controls_.password->setEnabled(true);
  if (state_ == ConnectionState::Connected) controls_.login->setEnabled(true);
  EmitState();
}

void ConnectionKeeper::OnReply(unsigned long long generation, const std::string& text) {
  if (generation != generation_ || shutDown_) return;
  const bool waitingForLogin = autoLoginPending_;
  // The old connection still holds the account on the server: asked again later, without a box.
  if (waitingForLogin && text == link::keyword::AlreadyLoggedIn) {
    ScheduleLoginRetry();
    return;
  }
  const bool outcome = waitingForLogin && IsLoginOutcome(text);
  loginCompletedNow_ = false;
  if (hooks_.dispatchReply) hooks_.dispatchReply(text);
  // Refused (a changed password, a frozen account) or not completed (an update is offered): the user takes
  // over, after the message the handling showed.
  if (outcome && generation == generation_ && !loginCompletedNow_ && autoLoginPending_) EndAutoLogin();
}

// --- the switch, the resume and the network
// ------------------------------------------------------------------

void ConnectionKeeper::SetAutoReconnect(bool on) {
  if (on == autoReconnect_) return;
  autoReconnect_ = on;
  settings_.WriteKey(settings::key::kAutoReconnect, on ? settings::kOn : settings::kOff);
  if (switchAction_ != nullptr) switchAction_->setChecked(on);
  if (!on) {
    if (autoLoginPending_) EndAutoLogin();
    if (state_ == ConnectionState::Lost) {
      retryTimer_.stop();
      countdown_.stop();
      SetState(ConnectionState::NotConnected, lostHost_);
    }
    return;
  }
  // Switched on after a connection was lost or failed: the way back starts now.
  if (state_ == ConnectionState::NotConnected && !lostHost_.empty()) ScheduleAttempt();
}

QAction* ConnectionKeeper::AddSwitchTo(QMenu* menu) {
  switchAction_ = menu->addAction(QStringLiteral("断线自动重连"));
  switchAction_->setObjectName(QStringLiteral("断线自动重连"));
  switchAction_->setCheckable(true);
  switchAction_->setChecked(autoReconnect_);
  connect(switchAction_, &QAction::toggled, this, &ConnectionKeeper::SetAutoReconnect);
  return switchAction_;
}

void ConnectionKeeper::OnResumeCheck() {
  if (!resumeWatch_.Jumped()) return;
  if (state_ == ConnectionState::Lost) {
    RetryNow();
  } else if (state_ == ConnectionState::Connected && link_ != nullptr) {
    // A connection from before the suspend is likely gone on the server's side; traffic finds out soon.
    link_->Send(link::KeepAliveRequest());
  }
}

void ConnectionKeeper::OnNetworkReachable() {
  if (state_ == ConnectionState::Lost) RetryNow();
}

// --- state
// ---------------------------------------------------------------------------------------------------

void ConnectionKeeper::StopTimers() {
  retryTimer_.stop();
  loginRetryTimer_.stop();
  countdown_.stop();
}

void ConnectionKeeper::ShutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  StopTimers();
  resumeTimer_.stop();
  // A reply waiting for the window thread is let go first, or closing the link would wait for it.
  handOff_.Cancel();
  // Also ends an attempt still waiting for an answer, so the join below is short.
  if (link_ != nullptr) link_->Close();
  JoinAttempt();
  attemptRunning_ = false;
  emit AttemptEnded();
}

void ConnectionKeeper::SetState(ConnectionState state, const std::string& host) {
  state_ = state;
  stateHost_ = host;
  if (state != ConnectionState::Lost && !loginRetryTimer_.isActive()) countdown_.stop();
  UpdateLinkHint();
  EmitState();
}

void ConnectionKeeper::EmitState() { emit StateChanged(state_, Host(), loggedIn_); }

void ConnectionKeeper::UpdateLinkHint() {
  controls_.connect->setToolTip(
      connectedHost_.empty() ? QStringLiteral("未连接；按下连接 %1").arg(HostWithPort(currentServerHost_))
                             : QStringLiteral("已连接 %1").arg(HostWithPort(connectedHost_)));
}

}  // namespace qarnis::app
