/*
 * Builds the main window's client area from fixed pixel positions, then adapts it to the skin and
 * the screen. BuildMainWindowControls creates the central widget, the header and the two tab
 * pages. It records in a MainWindowControls each control the window later wires; every other
 * widget is only parented to its page or group. FitTabsToPages grows the tab control so 1010x700
 * pages fit beside its tab row and frame. FitToScreen measures the window's current size against
 * the screen and, only when it does not fit, moves the client area into a scroll area.
 */
#include "app/MainWindowLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <algorithm>

#include "app/HeaderBanner.h"
#include "ui/GbkLimitedEdit.h"
#include "ui/SharpPixmap.h"

namespace qarnis::app {
namespace {

// Sets the object name and a fixed geometry in parent coordinates, then returns the same pointer
// typed as W, so a widget can be created, placed and stored in one expression.
template <class W>
W* Place(W* widget, const char* name, int x, int y, int width, int height) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(x, y, width, height);
  return widget;
}

// A label whose size follows its text, placed by its top-left corner.
QLabel* PlaceLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* label = new QLabel(parent);
  // Plain text keeps markup-like characters in the text from being rendered, and adjustSize below
  // then measures exactly that text, so only the top-left corner is fixed by the caller.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setObjectName(QString::fromUtf8(name));
  label->adjustSize();
  label->move(x, y);
  return label;
}

// A label on a group box's top edge: its own background hides the border behind its text, as a title does.
QLabel* PlaceCaption(QWidget* parent, const char* name, const QString& text, int x, int y) {
  QLabel* label = PlaceLabel(parent, name, text, x, y);
  label->setAutoFillBackground(true);
  return label;
}

QGroupBox* PlaceGroup(QWidget* parent, const char* name, const QString& title, int x, int y, int w, int h) {
  return Place(new QGroupBox(title, parent), name, x, y, w, h);
}

QPixmap LogoPicture() {
  // A filled disc of diameter 64 inset by 3 and a white disc of diameter 36 share the centre
  // (35,35); the five-point polygon is then drawn around that same centre in the outer colour.
  QPixmap pixmap = ui::SharpPixmap({70, 70});
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(24, 96, 168));
  p.setPen(Qt::NoPen);
  p.drawEllipse(3, 3, 64, 64);
  p.setBrush(Qt::white);
  p.drawEllipse(17, 17, 36, 36);
  p.setBrush(QColor(24, 96, 168));
  const QPointF pentagon[5] = {{35, 24}, {45, 31}, {41, 43}, {29, 43}, {25, 31}};
  p.drawPolygon(pentagon, 5);
  return pixmap;
}

QPixmap HeaderPicture() {
  // Sized to match the 718x88 header label below. A diagonal gradient fills it, then a translucent
  // circle of radius 30 and a vertical line are drawn at x=359, the horizontal middle (718/2).
  QPixmap pixmap = ui::SharpPixmap({718, 88});
  QPainter p(&pixmap);
  QLinearGradient sky(0, 0, 718, 88);
  sky.setColorAt(0, QColor(18, 52, 96));
  sky.setColorAt(1, QColor(30, 110, 70));
  p.fillRect(QRect(0, 0, 718, 88), sky);
  p.setPen(QPen(QColor(255, 255, 255, 60), 2));
  p.drawEllipse(QPoint(359, 44), 30, 30);
  p.drawLine(359, 0, 359, 88);
  return pixmap;
}

// The disclaimer, the header picture and the banner above the tabs.
void BuildHeader(QWidget* client, MainWindowControls& c) {
  auto* disclaimer = PlaceGroup(client, "分组框_声明", QStringLiteral("声明"), 0, 2, 280, 87);
  auto* logo = Place(new QLabel(disclaimer), "图片框1", 3, 12, 70, 70);
  logo->setPixmap(LogoPicture());
  PlaceLabel(disclaimer, "标签1", QStringLiteral("声明：本软件资讯仅供体育爱好者"), 94, 15);
  PlaceLabel(disclaimer, "标签2", QStringLiteral("浏览、购买中国足彩参考之用。任何"), 81, 33);
  PlaceLabel(disclaimer, "标签3", QStringLiteral("人不得用于非法用途，否则责任自负。"), 76, 51);

  c.bannerSource = new BannerSource(client);
  c.bannerSource->move(126, 68);
  auto* header = Place(new QLabel(client), "图片框2", 291, 0, 718, 88);
  header->setPixmap(HeaderPicture());
  c.bannerDisplay = new BannerDisplay(client);
  c.bannerDisplay->move(296, 4);
  // The header label was created after the banner source and above it in sibling order; raising
  // the display and then the source puts both over every sibling created before them.
  c.bannerDisplay->raise();
  c.bannerSource->raise();
}

void BuildTipsPage(QWidget* page, MainWindowControls& c) {
  auto* noticesGroup = PlaceGroup(page, "分组框1", QStringLiteral("公告"), 1, 21, 567, 102);
  c.noticesList = Place(new QTreeWidget(noticesGroup), "超级列表框4", 3, 15, 561, 83);

  auto* settingsGroup = PlaceGroup(page, "分组框_相关设置", QStringLiteral("相关设置"), 570, 21, 130, 102);
  c.connectButton =
      Place(new QPushButton(QStringLiteral("连接"), settingsGroup), "按钮_连接服务器", 84, 18, 40, 24);
  // Created disabled; nothing in the layout enables it, that is left to the code that wires the
  // controls.
  c.connectButton->setEnabled(false);
  c.serverChoice = Place(new QComboBox(settingsGroup), "组合框_服务器选择", 7, 20, 71, 20);
  c.serverChoice->addItems({QStringLiteral("服务器①"), QStringLiteral("服务器②"), QStringLiteral("服务器③")});
  // The box is narrow: a smaller left inset leaves the whole entry clear of the arrow.
  c.serverChoice->setStyleSheet(QStringLiteral("QComboBox { padding: 0px 0px 0px 2px; }"));
  c.popupSwitch =
      Place(new QCheckBox(QStringLiteral("右下角弹窗"), settingsGroup), "选择框_右下角弹窗", 19, 53, 80, 13);
  c.soundSwitch = Place(new QCheckBox(QStringLiteral("开启声音提醒"), settingsGroup), "选择框_开启声音提示",
                        19, 78, 95, 13);

  auto* loginGroup = PlaceGroup(page, "分组框_账号申请登录", QStringLiteral("账号登录"), 701, 21, 306, 102);
  auto* accountLabel = PlaceLabel(loginGroup, "标签_帐号", QStringLiteral("帐号："), 4, 25);
  c.accountEdit = Place(new QLineEdit(loginGroup), "编辑框_账号", 36, 18, 136, 23);
  auto* passwordLabel = PlaceLabel(loginGroup, "标签_帐号1", QStringLiteral("密码："), 4, 57);
  c.passwordEdit = Place(new QLineEdit(loginGroup), "编辑框_密码", 36, 53, 136, 23);
  ui::MaskWithStars(c.passwordEdit);  // as in the registration and password windows; sent and stored as typed
  // A label's text may reach past x=36, where its edit starts, and the edits were created later;
  // raising the labels keeps their text drawn over the edits.
  accountLabel->raise();
  passwordLabel->raise();
  c.rememberBox =
      Place(new QCheckBox(QStringLiteral("记住帐号"), loginGroup), "选择框_记住帐号", 174, 25, 68, 13);
  c.loginButton = Place(new QPushButton(QStringLiteral("登录"), loginGroup), "按钮_登录", 176, 50, 60, 25);
  const QString linkStyle = QStringLiteral(
      "QPushButton { border: none; background: transparent; color: #1a5fb4;"
      " text-decoration: underline; }");
  c.registerButton =
      Place(new QPushButton(QStringLiteral("注册帐号"), loginGroup), "超级按钮_注册帐号", 245, 13, 56, 15);
  c.passwordButton =
      Place(new QPushButton(QStringLiteral("修改密码"), loginGroup), "超级按钮_修改密码", 245, 36, 56, 15);
  // Flat, borderless, underlined and showing a pointing cursor, the two buttons look like links
  // but still emit clicked like any button.
  for (QPushButton* b : {c.registerButton, c.passwordButton}) {
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(linkStyle);
  }
  auto* weibo = Place(new QLabel(loginGroup), "超级链接框1", 172, 84, 54, 13);
  weibo->setText(QStringLiteral("<a href=\"https://qarnis.example.com/weibo\">微博地址</a>"));
  auto* blog = Place(new QLabel(loginGroup), "超级链接框2", 228, 84, 54, 13);
  blog->setText(QStringLiteral("<a href=\"https://qarnis.example.com/blog\">博客地址</a>"));
  // With external links enabled, a click opens the href in the system browser instead of only
  // emitting linkActivated.
  for (QLabel* l : {weibo, blog}) l->setOpenExternalLinks(true);

  auto* latestGroup = PlaceGroup(page, "分组框2", QString(), 1, 125, 1008, 196);
  // The group has no title of its own; the caption is a child of the page at the group's top y, so
  // it covers the border where a title would stand.
  PlaceCaption(page, "标签5", QStringLiteral("最新推介"), 480, 125);
  c.recommendationsList = Place(new QTreeWidget(latestGroup), "超级列表框3", 3, 14, 1002, 178);

  auto* historyGroup = PlaceGroup(page, "分组框_全部比赛场次2", QString(), 1, 325, 1008, 355);
  c.historyGrid = Place(new QTableView(historyGroup), "高级表格_球赛历史", 5, 15, 999, 336);

  // The statistics share the caption line of the history group; 标签7 and 标签_赢 take the same place.
  c.statRecent = PlaceCaption(page, "标签7", QStringLiteral("最近50场历史记录"), 454, 325);
  c.statTotal = PlaceCaption(page, "标签6", QString(), 347, 325);
  c.statWin = PlaceCaption(page, "标签_赢", QString(), 455, 325);
  c.statHalfWin = PlaceCaption(page, "标签_赢半", QString(), 505, 325);
  c.statPush = PlaceCaption(page, "标签_走", QString(), 560, 325);
  c.statLoss = PlaceCaption(page, "标签_输", QString(), 605, 325);
  c.statHalfLoss = PlaceCaption(page, "标签_输半", QString(), 650, 325);
  c.statRateCaption = PlaceCaption(page, "标签_命中率", QStringLiteral("命中率："), 695, 325);
  c.statRate = PlaceCaption(page, "标签_命中率的率", QString(), 739, 325);
  // Hidden until the full history fills them; the tips controller sizes them to their texts then.
  for (QLabel* l : {c.statTotal, c.statWin, c.statHalfWin, c.statPush, c.statLoss, c.statHalfLoss,
                    c.statRateCaption, c.statRate})
    l->hide();

  // Disabled, so the notice can be neither edited nor focused; at y=680 and 19 high it ends at
  // 699, inside the 700-high page that FitTabsToPages keeps whole.
  auto* legal = Place(new QLineEdit(page), "编辑框2", 2, 680, 1006, 19);
  legal->setText(QStringLiteral(
      "本软件资讯仅供足球爱好者交流参考，不提供任何投注服务；请遵守所在地法律法规，理性看待比赛结果。"));
  legal->setEnabled(false);
}

void BuildLivePage(QWidget* page, MainWindowControls& c) {
  auto* group = PlaceGroup(page, "分组框_全部比赛场次", QStringLiteral("全部比赛场次"), 1, 22, 1008, 668);
  PlaceCaption(page, "标签4", QStringLiteral("全部比赛场次"), 470, 22);
  c.liveList = Place(new QTableView(group), "超级列表框1", 5, 15, 999, 651);
  c.bannerText = Place(new QLineEdit(group), "编辑框1", 447, 42, 80, 20);
  c.bannerText->hide();
}

}  // namespace

MainWindowControls BuildMainWindowControls(QMainWindow& window) {
  MainWindowControls c;
  auto* client = new QWidget(&window);
  client->setObjectName(QStringLiteral("MainWindowClient"));
  window.setCentralWidget(client);
  BuildHeader(client, c);
  // y=96 places the tabs below the header, whose picture ends at y=88 and disclaimer group at
  // y=89.
  c.tabs = Place(new QTabWidget(client), "选择夹1", 1, 96, 1010, 704);
  // The pages start without a parent; addTab reparents them to the tab control, which then owns
  // them. They are filled only after being added.
  auto* tipsPage = new QWidget;
  auto* livePage = new QWidget;
  c.tabs->addTab(tipsPage, QStringLiteral("  今日推介  "));
  c.tabs->addTab(livePage, QStringLiteral("  即时比分  "));
  BuildTipsPage(tipsPage, c);
  BuildLivePage(livePage, c);
  return c;
}

void FitTabsToPages(QTabWidget* tabs) {
  // The pages are 700 high, down to the notice line at the bottom; the window's 850 leave room for the tab
  // row and frame on top of that.
  const QSize page(1010, 700);
  for (int i = 0; i < tabs->count(); ++i) tabs->widget(i)->setMinimumSize(page);
  // The page minimum sizes raise the tab control's minimumSizeHint by its tab row and frame.
  // Polishing first applies the style's metrics, and expandedTo lets the control grow but never
  // shrink.
  tabs->ensurePolished();
  tabs->resize(tabs->size().expandedTo(tabs->minimumSizeHint()));
}

QSize ClientLayoutSize(const QMainWindow& window) {
  // Example: with a menu bar hint of 22 pixels, the client area is 1018x828.
  return {kMainWindowSize.width(), kMainWindowSize.height() - window.menuBar()->sizeHint().height()};
}

void FitToScreen(QMainWindow& window) {
  const QScreen* screen = window.screen();
  // Without a screen there is nothing to measure against, so the window keeps its size and layout.
  if (screen == nullptr) return;
  // Room for the window manager's title bar and borders, which are not known before the window shows.
  constexpr int kFrameWidth = 16;
  constexpr int kFrameHeight = 48;
  const QRect available = screen->availableGeometry();
  const int menuHeight = window.menuBar()->sizeHint().height();
  // The content size comes from the window's size at the time of the call, so it follows any
  // resize made before it; 1018x850 with a 22-pixel menu gives 1018x828.
  const QSize content(window.width(), window.height() - menuHeight);
  const QSize room(available.width() - kFrameWidth, available.height() - kFrameHeight - menuHeight);
  // When everything fits, no scroll area is created and the client area stays the central widget.
  if (content.width() <= room.width() && content.height() <= room.height()) return;

  const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  bool vertical = content.height() > room.height();
  bool horizontal = content.width() > room.width();
  // A bar in one direction takes room from the other.
  if (vertical && !horizontal) horizontal = content.width() + bar > room.width();
  if (horizontal && !vertical) vertical = content.height() + bar > room.height();
  const QSize view(std::min(content.width() + (vertical ? bar : 0), room.width()),
                   std::min(content.height() + (horizontal ? bar : 0), room.height()));

  QWidget* client = window.takeCentralWidget();
  // takeCentralWidget hands the client back without deleting it. Its minimum at the laid-out size
  // stops the resizable scroll area from squeezing it, while widgetResizable still lets it grow
  // with a larger window.
  client->setMinimumSize(content);
  client->resize(content);
  auto* scroll = new QScrollArea(&window);
  scroll->setObjectName(QStringLiteral("MainWindowScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(client);
  window.setCentralWidget(scroll);
  // The menu height is added back because the view only covers the area below the menu bar.
  window.resize(view.width(), view.height() + menuHeight);
}

}  // namespace qarnis::app
