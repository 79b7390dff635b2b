#include "live/LiveListExtras.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QTableView>
#include <utility>

#include "live/LineChartWindow.h"
#include "live/LiveListModel.h"
#include "text/GbkText.h"
#include "ui/GbkQt.h"

namespace qarnis::live {
namespace {

// Hidden leagues are stored as one value: names joined by the client's usual sub-field separator.
constexpr std::string_view kLeagueSep = "|||||";
// The settings file is read through a 10240-byte buffer; the value stays well inside it.
constexpr std::size_t kMaxHiddenValueBytes = 8000;

// The league menu stays open while leagues are ticked and unticked with the mouse, so several can be
// chosen in one go; "全部" and the keyboard close it as usual.
class LeagueMenu : public QMenu {
 public:
  using QMenu::QMenu;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    pressedHere_ = rect().contains(event->position().toPoint());
    QMenu::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The menu opens under the pointer on the press in the header; that button's release lands on whatever
    // league lies there and must not change the filter. Only a click made in the menu acts.
    if (!std::exchange(pressedHere_, false)) return;
    QAction* action = actionAt(event->position().toPoint());
    if (action != nullptr && action->isCheckable() && action->isEnabled()) {
      action->trigger();
      return;
    }
    QMenu::mouseReleaseEvent(event);
  }

 private:
  bool pressedHere_ = false;
};

}  // namespace

LiveListProxy::LiveListProxy(LiveListModel* model, QObject* parent)
    : QSortFilterProxyModel(parent), model_(model) {
  // Rebuilt only when the filter, the pinning or the followed set changes: a cycle's cell updates pass
  // straight through, and rows that arrive are appended, as the list does without the proxy.
  setDynamicSortFilter(false);
  setSourceModel(model);
  connect(model, &LiveListModel::FollowedChanged, this, [this] {
    if (pin_) ScheduleRefresh();
  });
}

void LiveListProxy::SetHiddenLeagues(std::set<std::string> gbkLeagues) {
  hidden_ = std::move(gbkLeagues);
  Refresh();
}

void LiveListProxy::SetPinFollowed(bool pin) {
  pin_ = pin;
  Refresh();
}

void LiveListProxy::ScheduleRefresh() {
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        refreshQueued_ = false;
        Refresh();
      },
      Qt::QueuedConnection);
}

void LiveListProxy::Refresh() {
  if (pin_) {
    sort(0, Qt::AscendingOrder);
    invalidate();
  } else {
    sort(-1);
    invalidateFilter();
  }
}

bool LiveListProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  if (hidden_.empty()) return true;
  return hidden_.count(model_->Rows().Row(static_cast<std::size_t>(sourceRow))[kLiveLeagueColumn]) == 0;
}

bool LiveListProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const bool leftFollowed = model_->IsFollowed(left.row());
  const bool rightFollowed = model_->IsFollowed(right.row());
  if (leftFollowed != rightFollowed) return leftFollowed;
  return left.row() < right.row();
}

LiveListExtras::LiveListExtras(QTableView* view, LiveListModel* model, const std::string& followedFile,
                               const settings::SettingsStore& settings, QObject* parent)
    : QObject(parent),
      view_(view),
      model_(model),
      settings_(settings),
      followed_(std::make_unique<FollowedMatches>(followedFile)),
      proxy_(new LiveListProxy(model, this)) {
  followed_->Load();
  model_->SetFollowed(followed_.get());

  std::set<std::string> hidden;
  for (std::string& league : text::Split(settings_.ReadKey(kHiddenLeaguesKey), kLeagueSep))
    if (!league.empty()) hidden.insert(std::move(league));
  proxy_->SetHiddenLeagues(std::move(hidden));
  proxy_->SetPinFollowed(settings_.ReadFlag(kPinKey));

  SetUpLiveList(view_, model_, proxy_);
  ConnectHeaderSort(view_, model_);
  view_->installEventFilter(this);
  view_->viewport()->installEventFilter(this);
  QHeaderView* header = view_->horizontalHeader();
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](const QPoint& pos) {
    if (header->logicalIndexAt(pos) == static_cast<int>(kLiveLeagueColumn))
      ShowLeagueMenu(header->viewport()->mapToGlobal(pos));
  });
}

LiveListExtras::~LiveListExtras() {
  if (model_ != nullptr && model_->Followed() == followed_.get()) model_->SetFollowed(nullptr);
  followed_->Flush();
}

bool LiveListExtras::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ContextMenu || (watched != view_ && watched != view_->viewport()))
    return QObject::eventFilter(watched, event);
  auto* menuEvent = static_cast<QContextMenuEvent*>(event);
  QModelIndex at;
  QPoint globalPos = menuEvent->globalPos();
  if (menuEvent->reason() == QContextMenuEvent::Mouse) {
    const QPoint inViewport = view_->viewport()->mapFromGlobal(menuEvent->globalPos());
    at = view_->indexAt(inViewport);
  } else {
    // The menu key acts on the current row and opens the menu beside it.
    at = view_->currentIndex();
    if (at.isValid()) globalPos = view_->viewport()->mapToGlobal(view_->visualRect(at).center());
  }
  if (at.isValid()) {
    view_->setCurrentIndex(at);
    ShowRowMenu(at.row(), globalPos);
  }
  return true;
}

QMenu* LiveListExtras::ShowRowMenu(int viewRow, const QPoint& globalPos) {
  const QModelIndex source = proxy_->mapToSource(proxy_->index(viewRow, 0));
  if (!source.isValid()) return nullptr;
  auto* menu = new QMenu(view_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("LiveRowMenu"));
  const bool followed = model_->IsFollowed(source.row());
  // The row is found again by its match id when the action runs: the list may have moved meanwhile.
  const std::string id = model_->Rows().Row(static_cast<std::size_t>(source.row()))[kLiveIdColumn];
  QAction* follow = menu->addAction(followed ? QStringLiteral("取消关注") : QStringLiteral("关注本场"));
  connect(follow, &QAction::triggered, this, [this, id, followed] {
    const std::size_t row = model_->Rows().Find(id);
    if (row != LiveRows::npos) model_->SetRowFollowed(static_cast<int>(row), !followed);
  });
  QAction* lines = menu->addAction(QStringLiteral("盘口走势"));
  connect(lines, &QAction::triggered, this, [this, id] { OpenLineChart(view_->window(), model_, id); });
  menu->addSeparator();
  QAction* pin = menu->addAction(QStringLiteral("关注的比赛置顶"));
  pin->setCheckable(true);
  pin->setChecked(proxy_->PinFollowed());
  connect(pin, &QAction::triggered, this, [this](bool checked) { SetPinFollowed(checked); });
  menu->popup(globalPos);
  emit MenuShown(menu);
  return menu;
}

std::vector<std::string> LiveListExtras::Leagues() const {
  std::set<std::string> leagues;
  const LiveRows& rows = model_->Rows();
  for (std::size_t i = 0; i < rows.Size(); ++i) leagues.insert(rows.Row(i)[kLiveLeagueColumn]);
  return {leagues.begin(), leagues.end()};
}

QMenu* LiveListExtras::ShowLeagueMenu(const QPoint& globalPos) {
  auto* menu = new LeagueMenu(view_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("LeagueFilterMenu"));
  QAction* all = menu->addAction(QStringLiteral("全部"));
  menu->addSeparator();
  std::vector<QAction*> ticks;
  for (const std::string& league : Leagues()) {
    QAction* action = menu->addAction(ui::ToQ(league));
    action->setCheckable(true);
    action->setChecked(proxy_->HiddenLeagues().count(league) == 0);
    connect(action, &QAction::triggered, this,
            [this, league](bool checked) { SetLeagueShown(league, checked); });
    ticks.push_back(action);
  }
  connect(all, &QAction::triggered, this, [this, ticks] {
    ShowAllLeagues();
    for (QAction* tick : ticks) tick->setChecked(true);
  });
  menu->popup(globalPos);
  emit MenuShown(menu);
  return menu;
}

void LiveListExtras::SetLeagueShown(const std::string& gbkLeague, bool shown) {
  std::set<std::string> hidden = proxy_->HiddenLeagues();
  if (shown) {
    hidden.erase(gbkLeague);
  } else {
    hidden.insert(gbkLeague);
  }
  proxy_->SetHiddenLeagues(std::move(hidden));
  SaveHiddenLeagues();
}

void LiveListExtras::ShowAllLeagues() {
  proxy_->SetHiddenLeagues({});
  SaveHiddenLeagues();
}

void LiveListExtras::SetPinFollowed(bool pin) {
  proxy_->SetPinFollowed(pin);
  settings_.WriteKey(kPinKey, pin ? settings::kOn : settings::kOff);
}

void LiveListExtras::SaveHiddenLeagues() const {
  std::string value;
  for (const std::string& league : proxy_->HiddenLeagues()) {
    // A name that could not be read back as one piece of one line is not kept.
    if (league.empty() || text::Contains(league, kLeagueSep) ||
        league.find_first_of("\r\n") != std::string::npos)
      continue;
    if (value.size() + league.size() + kLeagueSep.size() > kMaxHiddenValueBytes) break;
    if (!value.empty()) value += kLeagueSep;
    value += league;
  }
  settings_.WriteKey(kHiddenLeaguesKey, value);
}

}  // namespace qarnis::live
