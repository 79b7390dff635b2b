/*
 * Builds the main window and ties its parts together: the controls, the tips controller, the login
 * and account windows, the live list with its row gate, and the ConnectionKeeper with its status
 * corner. The constructor's steps depend on one another: the keeper created in CreateConnection
 * takes the hand-off and the replies made in CreateControllers, and the start-up connection begins
 * before the saved settings reach the check boxes. Shutting down goes through ShutDown, which runs
 * once whether reached from closing or from the destructor. Most link calls are forwarded to the
 * keeper.
 */
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "account/AccountWindows.h"
#include "account/LoginController.h"
#include "app/AboutBoxes.h"
#include "app/ConnectionStatus.h"
#include "app/DataFolderNotice.h"
#include "app/HeaderBanner.h"
#include "app/LiveRowGate.h"
#include "app/NativeCloseWatch.h"
#include "app/ReplyHandOff.h"
#include "app/WindowGrowth.h"
#include "app/WindowReplies.h"
#include "link/Messages.h"
#include "link/ServerLink.h"
#include "live/FetchLoop.h"
#include "live/LiveFeedThread.h"
#include "live/LiveListExtras.h"
#include "live/LiveListModel.h"
#include "notify/Announcer.h"
#include "notify/PopupWindow.h"
#include "notify/QtSoundPlayer.h"
#include "notify/ServerNoticeWindow.h"
#include "notify/UpdateWindow.h"
#include "settings/ClientVersion.h"
#include "settings/SettingsKeys.h"
#include "tips/TipsController.h"
#include "tips/TrackRecordWindow.h"
#include "ui/GbkQt.h"
#include "ui/MessageService.h"
#include "ui/Skin.h"

namespace qarnis::app {
namespace {}  // namespace

MainWindow::MainWindow(WindowServices services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)), settings_(services_.environment.settingsFile) {
  setObjectName(QStringLiteral("MainWindow"));
  resize(kMainWindowSize);
  BuildMenu();
  const MainWindowControls controls = BuildMainWindowControls(*this);
  TakeControls(controls);
  ConnectSwitches();
  // This must come before CreateConnection, which uses handOff_, replies_ and tips_.
  CreateControllers(controls);
  // This adds the reconnect switch through OptionsMenu, which needs the 战绩统计 entry already made by
  // BuildMenu.
  CreateConnection();
  AddKeysAndHints();

  // Creation steps, in their order.
  ui::ApplySkin(this);
  FitTabsToPages(tabs_);
  GrowListsWithWindow(centralWidget(), ClientLayoutSize(*this));
  move(0, 0);
  FitToScreen(*this);
  // Only a missing settings file gets sound and pop-ups switched on; an existing file keeps its
  // values, which ApplySettingsAtStart then reads into the check boxes.
  if (!settings_.FileExists()) {
    settings_.WriteKey(settings::key::kSound, settings::kOn);
    settings_.WriteKey(settings::key::kPopup, settings::kOn);
  }
  settings_.WriteKey(settings::key::kVersion, settings::kClientVersion);
  setWindowTitle(QStringLiteral("Qarnis-足球决策版") + QLatin1String(settings::kClientVersion));
  // The window does not wait for the server: the outcome follows when the attempt ends.
  connection_->StartUp(services_.environment.serverHosts[0]);
  ApplySettingsAtStart();
  tips_->ApplyHistoryGridLayout(51);
  reconnectMark_ = 0;
  if (services_.startLiveFeed) StartLiveFeed();
  closeWatch_ = std::make_unique<NativeCloseWatch>(this);
}

MainWindow::~MainWindow() { ShutDown(); }

void MainWindow::ShutDown() {
  // This flag makes the body run once, whether reached from EndProgram, from the destructor, or
  // from both.
  if (shutDown_) return;
  shutDown_ = true;
  // Both timers stop before anything else, so neither fires during the rest of the shutdown.
  keepAliveTimer_->stop();
  announcer_->DeferredTimer()->stop();
  // Ending: the live feed is held, queued replies are released, then the link goes and the thread stops.
  if (services_.liveFeed != nullptr) services_.liveFeed->Pause();
  handOff_->Cancel();
  connection_->ShutDown();
  if (services_.liveFeed != nullptr) services_.liveFeed->Stop();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  EndProgram();
}

void MainWindow::EndProgram() {
  ShutDown();
  // The notice window and the pop-up have no parent, and a modal window runs a loop of its own: neither may
  // keep the program alive once its main window is closed.
  for (QWidget* other : QApplication::topLevelWidgets()) {
    if (other != this && other->isVisible()) other->close();
  }
  // This makes the application's main event loop return 0 once control returns to it.
  QCoreApplication::exit(0);
}

// --- set-up ----------------------------------------------------------------------------------------------

void MainWindow::TakeControls(const MainWindowControls& controls) {
  tabs_ = controls.tabs;
  bannerSource_ = controls.bannerSource;
  bannerDisplay_ = controls.bannerDisplay;
  bannerText_ = controls.bannerText;
  connectButton_ = controls.connectButton;
  serverChoice_ = controls.serverChoice;
  popupSwitch_ = controls.popupSwitch;
  soundSwitch_ = controls.soundSwitch;
  accountEdit_ = controls.accountEdit;
  passwordEdit_ = controls.passwordEdit;
  rememberBox_ = controls.rememberBox;
  loginButton_ = controls.loginButton;
  // The window makes and parents this timer itself; the keeper gets it through ConnectionControls,
  // and ShutDown stops it.
  keepAliveTimer_ = new QTimer(this);
  keepAliveTimer_->setObjectName(QStringLiteral("时钟_向服务器报道"));
}

void MainWindow::ConnectSwitches() {
  // Unlike toggled, clicked is emitted only for the user's click, so the setChecked calls in
  // ApplySettingsAtStart do not write the settings back.
  connect(popupSwitch_, &QCheckBox::clicked, this, [this](bool ticked) {
    settings_.WriteKey(settings::key::kPopup, ticked ? settings::kOn : settings::kOff);
  });
  connect(soundSwitch_, &QCheckBox::clicked, this, [this](bool ticked) {
    settings_.WriteKey(settings::key::kSound, ticked ? settings::kOn : settings::kOff);
  });
  connect(rememberBox_, &QCheckBox::clicked, this, &MainWindow::OnRememberAccountClicked);
  // textChanged fires for setText as well as for typing, so SetBannerText's setText redraws the
  // banner through this connection.
  connect(bannerText_, &QLineEdit::textChanged, this, &MainWindow::RedrawBanner);
}

void MainWindow::CreateControllers(const MainWindowControls& controls) {
  // A sound player passed in is used as given; otherwise the window keeps its own in ownSound_, so
  // services_.sound stays valid while the window lives.
  if (services_.sound == nullptr) {
    ownSound_ = std::make_unique<notify::QtSoundPlayer>();
    services_.sound = ownSound_.get();
  }
  // The keeper created in CreateConnection takes this hand-off, and its dispatchReply hook uses
  // replies_.
  handOff_ = std::make_unique<ReplyHandOff>(this);
  replies_ = std::make_unique<WindowReplies>(*this);
  announcer_ = new notify::Announcer(this, popupSwitch_, soundSwitch_, *services_.sound);

  tips::TipsWidgets widgets;
  widgets.recommendations = controls.recommendationsList;
  widgets.notices = controls.noticesList;
  widgets.historyGrid = controls.historyGrid;
  widgets.total = controls.statTotal;
  widgets.recent = controls.statRecent;
  widgets.win = controls.statWin;
  widgets.halfWin = controls.statHalfWin;
  widgets.push = controls.statPush;
  widgets.loss = controls.statLoss;
  widgets.halfLoss = controls.statHalfLoss;
  widgets.rateCaption = controls.statRateCaption;
  widgets.rate = controls.statRate;
  tips::TipsHooks hooks;
  hooks.pauseLiveFeed = [this] { PauseLiveFeed(); };
  hooks.resumeLiveFeed = [this] { ResumeLiveFeed(); };
  hooks.announceNews = [this](const QString& word) { announcer_->AnnounceNews(word); };
  hooks.accountName = [this] { return ui::FromQ(accountEdit_->text()); };
  hooks.historyFile = services_.environment.historyFile;
  hooks.noticesFile = services_.environment.noticesFile;
  hooks.flushRetryMs = services_.recordRetryMs;
  tips_ = new tips::TipsController(widgets, hooks, this);
  tips::AddTrackRecordMenu(controls.historyGrid, [this] { ShowTrackRecord(); });

  account::LoginHooks loginHooks;
  // exec runs the update window modally, so the login controller's call returns only after the
  // window closes.
  loginHooks.openUpdateWindow = [this](const std::string& link) {
    notify::UpdateWindow window(link, this);
    window.exec();
  };
  loginHooks.showFullHistory = [this](const std::string& fullHistory) {
    tips_->ShowFullHistory(fullHistory);
  };
  loginHooks.setBannerText = [this](const QString& text) { SetBannerText(text); };
  // connection_ is read when the hook runs, not when the hook is made; the keeper itself is
  // created afterwards in CreateConnection.
  loginHooks.loginCompleted = [this](const std::string& account, const std::string& password) {
    connection_->LoginCompleted(account, password);
  };
  login_ = new account::LoginController({accountEdit_, passwordEdit_, loginButton_, rememberBox_}, settings_,
                                        *this, std::move(loginHooks), this);
  accounts_ =
      new account::AccountWindows(this, {accountEdit_, passwordEdit_, rememberBox_}, settings_, *this, this);
  connect(controls.registerButton, &QPushButton::clicked, accounts_,
          &account::AccountWindows::OpenRegisterWindow);
  connect(controls.passwordButton, &QPushButton::clicked, accounts_,
          &account::AccountWindows::OpenPasswordWindow);

  liveModel_ = new live::LiveListModel(this);
  live::SetUpLiveList(controls.liveList, liveModel_);
  live::ConnectHeaderSort(controls.liveList, liveModel_);
  liveExtras_ = new live::LiveListExtras(controls.liveList, liveModel_, services_.environment.followedFile,
                                         settings_, this);
  connect(liveModel_, &live::LiveListModel::GoalScored, announcer_, &notify::Announcer::AnnounceMessage);
}

void MainWindow::AddKeysAndHints() {
  // Enter in either login box presses "登录", but only while the button takes clicks.
  for (QLineEdit* edit : {accountEdit_, passwordEdit_}) {
    connect(edit, &QLineEdit::returnPressed, this, [this] {
      if (loginButton_->isEnabled()) loginButton_->click();
    });
  }
  // Quitting goes through the window's own close, so the usual shutdown runs.
  auto* quit = new QAction(this);
  quit->setObjectName(QStringLiteral("QuitAction"));
  // Spelled out: QKeySequence::Quit is unbound on some platforms.
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // ApplicationShortcut makes Ctrl+Q work from any of the program's windows, yet it still ends in
  // this window's close.
  quit->setShortcutContext(Qt::ApplicationShortcut);
  connect(quit, &QAction::triggered, this, &QWidget::close);
  addAction(quit);

  const auto& hosts = services_.environment.serverHosts;
  // Only entries that have both a box item and a host get a tooltip: with 3 items and 2 hosts,
  // items 0 and 1 are tagged and item 2 is not.
  for (int i = 0; i < serverChoice_->count() && i < static_cast<int>(hosts.size()); ++i)
    serverChoice_->setItemData(i, HostWithPort(hosts[static_cast<std::size_t>(i)]), Qt::ToolTipRole);
  auto showChoiceHost = [this](int index) {
    serverChoice_->setToolTip(serverChoice_->itemData(index, Qt::ToolTipRole).toString());
  };
  connect(serverChoice_, &QComboBox::currentIndexChanged, this, showChoiceHost);
  // This is called once by hand, since currentIndexChanged fires only on later changes.
  showChoiceHost(serverChoice_->currentIndex());
}

void MainWindow::ApplySettingsAtStart() {
  // The stored account and password are filled in only while the remember flag is set.
  if (settings_.ReadFlag(settings::key::kRememberAccount)) {
    accountEdit_->setText(ui::ToQ(settings_.ReadKey(settings::key::kAccount)));
    passwordEdit_->setText(ui::ToQ(settings_.ReadKey(settings::key::kPassword)));
    rememberBox_->setChecked(true);
  }
  popupSwitch_->setChecked(settings_.ReadFlag(settings::key::kPopup));
  soundSwitch_->setChecked(settings_.ReadFlag(settings::key::kSound));
}

void MainWindow::OnRememberAccountClicked(bool ticked) {
  // Ticking saves whatever the boxes hold at that moment, then the flag; unticking writes only the
  // flag.
  if (ticked) {
    settings_.WriteKey(settings::key::kAccount, ui::FromQ(accountEdit_->text()));
    settings_.WriteKey(settings::key::kPassword, ui::FromQ(passwordEdit_->text()));
    settings_.WriteKey(settings::key::kRememberAccount, settings::kOn);
  } else {
    settings_.WriteKey(settings::key::kRememberAccount, settings::kOff);
  }
}

// --- link ------------------------------------------------------------------------------------------------

void MainWindow::CreateConnection() {
  ConnectionHooks hooks;
  // The keeper reports its reconnect mark through this hook; the window only stores the number.
  hooks.setReconnectMark = [this](int mark) { reconnectMark_ = mark; };
  hooks.clearBanner = [this] { ClearBanner(); };
  hooks.dispatchReply = [replies = replies_.get()](const std::string& text) {
    link::DispatchReply(text, *replies);
  };
  connection_ = new ConnectionKeeper(
      services_.link, *handOff_, {connectButton_, loginButton_, accountEdit_, passwordEdit_, keepAliveTimer_},
      std::move(hooks), settings_, Messages(), this, services_.environment.tipsPort,
      services_.connectionTiming);
  // The first host is both the chosen server and the start-up target, so serverHosts must hold at
  // least one host.
  connection_->ChooseServer(services_.environment.serverHosts[0]);
  connection_->AddSwitchTo(OptionsMenu());
  // The corner fits in the menu bar as it is, so nothing below it moves.
  const int barHeight = menuBar()->sizeHint().height();
  status_ = new ConnectionStatus(*connection_, menuBar());
  status_->setMaximumHeight(barHeight);
  menuBar()->setCornerWidget(status_, Qt::TopRightCorner);

  // Unlike currentIndexChanged, activated fires only for the user's choice, so only that changes
  // the host of the next connect.
  connect(connectButton_, &QPushButton::clicked, this, &MainWindow::OnConnectClicked);
  connect(serverChoice_, &QComboBox::activated, this, &MainWindow::OnServerChosen);
  connect(keepAliveTimer_, &QTimer::timeout, this, &MainWindow::KeepAliveCheck);
  connect(connection_, &ConnectionKeeper::StateChanged, this, &MainWindow::LinkStateChanged);

  // A data folder that refuses writes is told once, in the corner and by a notice that blocks nothing.
  const QString folder =
      QFileInfo(QFile::decodeName(services_.environment.historyFile.c_str())).absolutePath();
  // The folder is the history file's directory, decoded with the platform's file-name encoding;
  // the notice and the corner both name it.
  auto* notice = new DataFolderNotice(this, folder);
  // Both follow the same flag. Waiting opens the notice and shows the corner warning; no longer
  // waiting closes the notice and passes an empty folder, which hides the warning.
  connect(tips_, &tips::TipsController::WritesWaitingChanged, this, [this, notice, folder](bool waiting) {
    notice->SetWaiting(waiting);
    status_->SetWriteProblem(waiting ? folder : QString());
  });
}

bool MainWindow::Send(const std::string& gbkText) {
  // Returns false when there is no link, as well as when the link's Send fails.
  return services_.link != nullptr && services_.link->Send(gbkText);
}

void MainWindow::KeepAliveCheck() { connection_->KeepAliveCheck(); }
bool MainWindow::LinkAlive() const { return connection_->LinkAlive(); }
void MainWindow::OnConnectClicked() { connection_->OnConnectClicked(); }
const std::string& MainWindow::CurrentServerHost() const { return connection_->CurrentServerHost(); }
const std::string& MainWindow::ConnectedHost() const { return connection_->ConnectedHost(); }

// An index with no matching host, such as a box item beyond serverHosts, leaves the chosen server
// unchanged.
void MainWindow::OnServerChosen(int index) {
  if (index >= 0 && index < static_cast<int>(services_.environment.serverHosts.size()))
    connection_->ChooseServer(services_.environment.serverHosts[static_cast<std::size_t>(index)]);
}

// A tipsPort of 8080 turns a host into "host:8080"; every host gets the same port.
QString MainWindow::HostWithPort(const std::string& host) const {
  return ui::ToQ(host) + QLatin1Char(':') + QString::number(services_.environment.tipsPort);
}

// --- live feed -------------------------------------------------------------------------------------------

void MainWindow::PauseLiveFeed() {
  if (services_.liveFeed != nullptr) services_.liveFeed->Pause();
}

void MainWindow::ResumeLiveFeed() {
  // A rebuild that ends after the window was closed (its settle runs the window's events) finds the feed
  // paused and stopped for good.
  if (shutDown_) return;
  // Held rows reach the model before the feed resumes, so the gate's queue is empty and the next
  // rows apply at once rather than queue behind them.
  if (liveGate_) liveGate_->ApplyHeld();
  if (services_.liveFeed != nullptr) services_.liveFeed->Resume();
}

void MainWindow::StartLiveFeed() {
  if (services_.liveFeed == nullptr) return;
  live::FetchSettings fetch;
  fetch.host = services_.environment.liveHost;
  // Rows pass the gate, which holds them while the feed is paused; ResumeLiveFeed applies them.
  liveGate_ = std::make_shared<LiveRowGate>(liveModel_, *services_.liveFeed);
  // HandOver uses weak_from_this, so the gate must be owned by a shared_ptr; this copy keeps it
  // alive as long as the fetch loop holds the lambda.
  auto handOver = [gate = liveGate_](live::LiveMatch&& match) { gate->HandOver(std::move(match)); };
  // A thread the system refuses leaves the live list empty; the rest of the client goes on without it.
  services_.liveFeed->Start(
      [fetch, handOver](live::LiveFeedThread& thread) { live::RunFetchLoop(thread, fetch, handOver); });
}

// --- menus and banner ------------------------------------------------------------------------------------

void MainWindow::BuildMenu() {
  // Each entry acts when clicked, straight from the menu bar.
  QAction* about = menuBar()->addAction(QStringLiteral("关于我们"));
  about->setObjectName(QStringLiteral("关于我们"));
  connect(about, &QAction::triggered, this, &MainWindow::ShowAbout);
  QAction* introduction = menuBar()->addAction(QStringLiteral("软件介绍"));
  introduction->setObjectName(QStringLiteral("软件介绍"));
  connect(introduction, &QAction::triggered, this, &MainWindow::ShowIntroduction);
  QAction* trackRecord = menuBar()->addAction(QStringLiteral("战绩统计"));
  trackRecord->setObjectName(QStringLiteral("战绩统计"));
  connect(trackRecord, &QAction::triggered, this, &MainWindow::ShowTrackRecord);
}

QMenu* MainWindow::OptionsMenu() {
  // The menu is created on the first call, which comes from CreateConnection adding the reconnect
  // switch.
  if (optionsMenu_ == nullptr) {
    optionsMenu_ = new QMenu(QStringLiteral("设置"), menuBar());
    optionsMenu_->setObjectName(QStringLiteral("设置"));
    // Made on first use, yet before "战绩统计", which is there from the start.
    menuBar()->insertMenu(menuBar()->findChild<QAction*>(QStringLiteral("战绩统计")), optionsMenu_);
  }
  return optionsMenu_;
}

void MainWindow::ShowAbout() {
  AboutFacts facts;
  // A non-empty ConnectedHost counts as connected; otherwise the box names the server the next
  // connect would use.
  facts.connected = !connection_->ConnectedHost().empty();
  facts.serverHost =
      HostWithPort(facts.connected ? connection_->ConnectedHost() : connection_->CurrentServerHost());
  facts.liveHost = ui::ToQ(services_.environment.liveHost);
  facts.settingsFile = QFile::decodeName(services_.environment.settingsFile.c_str());
  facts.historyFile = QFile::decodeName(services_.environment.historyFile.c_str());
  facts.noticesFile = QFile::decodeName(services_.environment.noticesFile.c_str());
  auto* box = new TextBox(QStringLiteral("关于我们"), AboutText(facts), 0, this);
  box->setObjectName(QStringLiteral("AboutBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Unlike exec, open shows the box window-modal and returns at once; WA_DeleteOnClose frees the
  // box when it closes.
  box->open();
}

void MainWindow::ShowTrackRecord() {
  tips::OpenTrackRecord(this, services_.environment.historyFile, *services_.messages);
}

void MainWindow::ShowIntroduction() {
  auto* box = new TextBox(QStringLiteral("软件介绍"), IntroductionText(), 460, this);
  box->setObjectName(QStringLiteral("IntroductionBox"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void MainWindow::RedrawBanner() {
  // WriteText paints over the source as it stands; Show copies the image and restarts the
  // row-by-row fill from the top.
  bannerSource_->WriteText(bannerText_->text());
  bannerDisplay_->Show(bannerSource_->Image());
}

void MainWindow::ClearBanner() {
  bannerSource_->Clear();
  // The blocker keeps clear() from emitting textChanged, which would redraw an empty text into the
  // banner just blanked.
  const QSignalBlocker quiet(bannerText_);
  bannerText_->clear();
  bannerDisplay_->Blank();
}

void MainWindow::SetBannerText(const QString& text) {
  bannerSource_->Clear();
  // The same text again changes nothing in the box, yet the cleared source must be written and shown anew.
  if (bannerText_->text() == text)
    RedrawBanner();
  else
    bannerText_->setText(text);
}

}  // namespace qarnis::app
