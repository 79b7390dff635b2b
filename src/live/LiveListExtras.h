#pragma once
// What the live list offers beyond its columns: followed matches (tinted, optionally kept on top, chosen
// from a row's context menu and kept in their own file) and a league filter chosen from the context menu
// of the league column's header (kept in the settings file under keys of its own).
#include <QObject>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <memory>
#include <set>
#include <string>

#include "live/FollowedMatches.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"

class QMenu;
class QTableView;

namespace qarnis::live {

class LiveListModel;

// Shows the live list's rows minus the hidden leagues; with pinning on, followed rows come first, each
// group in the model's own order (so a header sort still orders the rows within the groups).
class LiveListProxy : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit LiveListProxy(LiveListModel* model, QObject* parent = nullptr);

  void SetHiddenLeagues(std::set<std::string> gbkLeagues);
  const std::set<std::string>& HiddenLeagues() const { return hidden_; }
  void SetPinFollowed(bool pin);
  bool PinFollowed() const { return pin_; }
  // Rebuilds the rows once, after the events now queued (many changes in one cycle cost one rebuild).
  void ScheduleRefresh();

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  void Refresh();

  LiveListModel* model_;
  std::set<std::string> hidden_;
  bool pin_ = false;
  bool refreshQueued_ = false;
};

class LiveListExtras : public QObject {
  Q_OBJECT
 public:
  static constexpr std::string_view kHiddenLeaguesKey = settings::key::kHiddenLeagues;
  static constexpr std::string_view kPinKey = settings::key::kPinFollowed;

  // Puts the proxy between `model` and `view`, sets the list up and reads the followed file and the keys.
  LiveListExtras(QTableView* view, LiveListModel* model, const std::string& followedFile,
                 const settings::SettingsStore& settings, QObject* parent = nullptr);
  ~LiveListExtras() override;

  FollowedMatches& Followed() { return *followed_; }

  // The menus as the user gets them; shown without blocking, deleted when closed.
  QMenu* ShowRowMenu(int viewRow, const QPoint& globalPos);
  QMenu* ShowLeagueMenu(const QPoint& globalPos);

  void SetLeagueShown(const std::string& gbkLeague, bool shown);
  void ShowAllLeagues();
  void SetPinFollowed(bool pin);
  // The leagues of the rows now in the list, in GBK order.
  std::vector<std::string> Leagues() const;

 signals:
  void MenuShown(QMenu* menu);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SaveHiddenLeagues() const;

  QTableView* view_;
  QPointer<LiveListModel> model_;  // may go first when both belong to the same window
  settings::SettingsStore settings_;
  std::unique_ptr<FollowedMatches> followed_;
  LiveListProxy* proxy_;
};

}  // namespace qarnis::live
