#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <string>

#include "account/AccountServices.h"
#include "app/ConnectionKeeper.h"
#include "app/MainWindowLayout.h"
#include "settings/ClientEnvironment.h"
#include "settings/SettingsStore.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace qarnis::ui {
class MessageService;
}
namespace qarnis::notify {
class Announcer;
class SoundPlayer;
}  // namespace qarnis::notify
namespace qarnis::live {
class LiveFeedThread;
class LiveListExtras;
class LiveListModel;
}  // namespace qarnis::live
namespace qarnis::link {
class ServerLink;
}
namespace qarnis::tips {
class TipsController;
}
namespace qarnis::account {
class AccountWindows;
class LoginController;
}  // namespace qarnis::account

namespace qarnis::app {

class BannerDisplay;
class ConnectionStatus;
class NativeCloseWatch;
class BannerSource;
class LiveRowGate;
class ReplyHandOff;
class WindowReplies;

// What the main window is given: the environment (files, hosts) and the services tests replace.
struct WindowServices {
  settings::ClientEnvironment environment;
  ui::MessageService* messages = nullptr;
  notify::SoundPlayer* sound = nullptr;
  live::LiveFeedThread* liveFeed = nullptr;
  link::ServerLink* link = nullptr;
  bool startLiveFeed = true;
  ConnectionTiming connectionTiming;
  int recordRetryMs = 10000;  // how often records the data folder refused are tried again
};

class MainWindow : public QMainWindow, public account::AccountServices {
  Q_OBJECT
 public:
  explicit MainWindow(WindowServices services, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Sends "cs"; a failure is a lost link (ConnectionKeeper::KeepAliveCheck).
  void KeepAliveCheck() override;
  bool Send(const std::string& gbkText) override;
  bool LinkAlive() const override;
  ui::MessageService& Messages() override { return *services_.messages; }

  // The connect button's handler, also callable directly.
  void OnConnectClicked();
  void OnServerChosen(int index);
  const std::string& CurrentServerHost() const;
  // The host the link is connected to; empty while not connected.
  const std::string& ConnectedHost() const;
  ConnectionKeeper& Connection() { return *connection_; }
  ConnectionStatus* Status() const { return status_; }

  // Around a rebuilt tips view; once the window is shut down, a resume leaves the stopped feed alone.
  void PauseLiveFeed();
  void ResumeLiveFeed();

  tips::TipsController& Tips() { return *tips_; }
  account::LoginController& Login() { return *login_; }
  account::AccountWindows& Accounts() { return *accounts_; }
  notify::Announcer& Announcements() { return *announcer_; }
  live::LiveListModel& LiveList() { return *liveModel_; }
  live::LiveListExtras& LiveExtras() { return *liveExtras_; }
  const std::string& LastLoginReply() const { return lastLoginReply_; }
  void SetLastLoginReply(const std::string& text) { lastLoginReply_ = text; }

  settings::SettingsStore& Settings() { return settings_; }
  const settings::ClientEnvironment& Environment() const { return services_.environment; }

  // Clears the banner source and redraws the banner with `text`, also when the banner already shows it.
  void SetBannerText(const QString& text);
  BannerDisplay* Banner() const { return bannerDisplay_; }

  int ReconnectMark() const { return reconnectMark_; }

  // The boxes behind "关于我们" and "软件介绍"; each opens over the window and closes itself.
  void ShowAbout();
  void ShowIntroduction();
  // "战绩统计": the track record of the history file, from the menu bar or the history grid's menu.
  void ShowTrackRecord();

  // The menu "设置" after "关于我们" and "软件介绍", created when the first switch of the client's own is
  // added to it: automatic reconnection, desktop notifications, start with the session.
  QMenu* OptionsMenu();

 signals:
  // The link was connected, lost or pointed elsewhere (ConnectedHost, CurrentServerHost).
  void LinkStateChanged();

 protected:
  // Closing the main window ends the program, whatever other window is open.
  void closeEvent(QCloseEvent* event) override;

 private:
  // The wiring, in the order the constructor runs it, before the creation steps.
  void BuildMenu();
  void TakeControls(const MainWindowControls& controls);
  void ConnectSwitches();
  void CreateControllers(const MainWindowControls& controls);
  void AddKeysAndHints();

  // Saved credentials and the two alert switches, from the settings file.
  void ApplySettingsAtStart();
  QString HostWithPort(const std::string& host) const;
  void RedrawBanner();
  void OnRememberAccountClicked(bool ticked);
  void CreateConnection();
  // The banner as before the first login: no welcome over a dead link.
  void ClearBanner();
  void StartLiveFeed();
  // Pauses the live feed, releases a waiting reply, closes the link and stops the live thread; once only.
  void ShutDown();
  // ShutDown, then every other top-level window goes and every event loop, nested ones included, ends.
  void EndProgram();

  WindowServices services_;
  settings::SettingsStore settings_;
  std::unique_ptr<notify::SoundPlayer> ownSound_;
  int reconnectMark_ = 0;
  std::string lastLoginReply_;
  bool shutDown_ = false;

  std::unique_ptr<ReplyHandOff> handOff_;
  std::unique_ptr<WindowReplies> replies_;
  tips::TipsController* tips_ = nullptr;
  account::LoginController* login_ = nullptr;
  account::AccountWindows* accounts_ = nullptr;
  notify::Announcer* announcer_ = nullptr;
  live::LiveListModel* liveModel_ = nullptr;
  live::LiveListExtras* liveExtras_ = nullptr;
  std::shared_ptr<LiveRowGate> liveGate_;
  ConnectionKeeper* connection_ = nullptr;
  ConnectionStatus* status_ = nullptr;
  std::unique_ptr<NativeCloseWatch> closeWatch_;

  QTimer* keepAliveTimer_ = nullptr;  // sends the keep-alive every minute while connected
  QMenu* optionsMenu_ = nullptr;

  // The controls the window wires itself, out of those BuildMainWindowControls placed; the lists, the grid
  // and the statistics go to their controllers.
  QTabWidget* tabs_ = nullptr;
  BannerSource* bannerSource_ = nullptr;
  BannerDisplay* bannerDisplay_ = nullptr;
  QLineEdit* bannerText_ = nullptr;
  QPushButton* connectButton_ = nullptr;
  QComboBox* serverChoice_ = nullptr;
  QCheckBox* popupSwitch_ = nullptr;
  QCheckBox* soundSwitch_ = nullptr;
  QLineEdit* accountEdit_ = nullptr;
  QLineEdit* passwordEdit_ = nullptr;
  QCheckBox* rememberBox_ = nullptr;
  QPushButton* loginButton_ = nullptr;
};

}  // namespace qarnis::app
