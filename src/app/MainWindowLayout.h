#pragma once
// The controls of the main window: where each one stands, its object name, its text and its picture. Building
// them wires nothing; MainWindow connects them to the controllers, the link and the settings.
#include <QSize>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;

namespace qarnis::app {

class BannerDisplay;
class BannerSource;

// The size every control below is placed for.
inline constexpr QSize kMainWindowSize(1018, 850);

// Every control the window's code works with; the group boxes, captions, pictures and fixed texts around them
// need no code after they are built and are left out.
struct MainWindowControls {
  QTabWidget* tabs = nullptr;

  // Header
  BannerSource* bannerSource = nullptr;    // the small canvas the banner text is written on
  BannerDisplay* bannerDisplay = nullptr;  // that canvas shown as dots

  // Page "今日推介"
  QTreeWidget* noticesList = nullptr;
  QPushButton* connectButton = nullptr;
  QComboBox* serverChoice = nullptr;
  QCheckBox* popupSwitch = nullptr;
  QCheckBox* soundSwitch = nullptr;
  QLineEdit* accountEdit = nullptr;
  QLineEdit* passwordEdit = nullptr;
  QCheckBox* rememberBox = nullptr;
  QPushButton* loginButton = nullptr;
  QPushButton* registerButton = nullptr;
  QPushButton* passwordButton = nullptr;
  QTreeWidget* recommendationsList = nullptr;
  QTableView* historyGrid = nullptr;
  // The caption line of the history group: "最近50场历史记录", or in its place the statistics of the full
  // history, left to right from the total to the hit rate. All but `statRecent` start hidden.
  QLabel* statRecent = nullptr;
  QLabel* statTotal = nullptr;
  QLabel* statWin = nullptr;
  QLabel* statHalfWin = nullptr;
  QLabel* statPush = nullptr;
  QLabel* statLoss = nullptr;
  QLabel* statHalfLoss = nullptr;
  QLabel* statRateCaption = nullptr;
  QLabel* statRate = nullptr;

  // Page "即时比分"
  QTableView* liveList = nullptr;
  QLineEdit* bannerText = nullptr;  // hidden; its text is what the banner shows
};

// Builds the window's client area (the header and the two tab pages with all their controls) and makes it the
// window's central widget. The menu bar is the caller's.
MainWindowControls BuildMainWindowControls(QMainWindow& window);

// Lets each page keep its controls' places down to its bottom line: the tab control grows by what its tab row
// and frame take. Call once the skin is applied, since the skin decides that room.
void FitTabsToPages(QTabWidget* tabs);

// The size of the client area (below the menu bar) the controls are placed for.
QSize ClientLayoutSize(const QMainWindow& window);

// On a screen too small for the window, the window shrinks to the screen and its client area scrolls; the
// client area never gets smaller than it is laid out, but grows with a window made larger.
void FitToScreen(QMainWindow& window);

}  // namespace qarnis::app
