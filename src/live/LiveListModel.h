#pragma once
// The live list: one row of GBK texts per match, updated in place by ApplyLiveMatch and sorted by a click on
// a column header. Texts become QStrings only when a view asks for them.
#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <string>
#include <unordered_map>

#include "live/LineHistory.h"
#include "live/LiveMatch.h"
#include "live/LiveRows.h"

class QAbstractItemModel;
class QTableView;
class QTimer;

namespace qarnis::live {

class FollowedMatches;

class LiveListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit LiveListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Inserts the match's row (numbered with the new row count) or rewrites columns 1 to 9 of its row.
  void ApplyLiveMatch(const LiveMatch& match);

  // The header click: flips the column's arrow and sorts the rows by that column. Rows move whole.
  void HeaderClicked(int column);

  const LiveRows& Rows() const { return rows_; }
  // How each match's odds moved since first seen; the odds columns mark a move and name the opening.
  const LineHistory& Lines() const { return lines_; }
  // The data role of an odds cell's move against its opening: 1 up, -1 down, 0 none.
  static constexpr int kLineMoveRole = Qt::UserRole + 1;
  QString ColumnTitle(int column) const;

  // How long a changed score stays highlighted, fading out, and how often the fade is redrawn.
  static constexpr qint64 kHighlightMs = 60000;
  static constexpr int kFadeTickMs = 1000;

  // The followed matches: tinted rows, their goals announced, their last sighting kept. May be null.
  void SetFollowed(FollowedMatches* followed);
  FollowedMatches* Followed() const { return followed_; }
  bool IsFollowed(int row) const;
  // Follows or unfollows the row's match; false when the followed file could not be written.
  bool SetRowFollowed(int row, bool follow);

  // The clocks the highlights (monotonic milliseconds) and the followed file (Unix seconds) read.
  void SetClocks(std::function<qint64()> monotonicMs, std::function<long long()> unixSeconds);
  // How strong the row's goal highlight is now, from 1 (just changed) down to 0 (none).
  double HighlightStrength(int row) const;
  int HighlightCount() const { return static_cast<int>(highlights_.size()); }
  QTimer* FadeTimer() const { return fadeTimer_; }
  // One fade step: redraws the highlighted rows and forgets the expired ones.
  void OnFadeTick();

  // "进球！" + teams and score of the row.
  QString GoalText(int row) const;

 signals:
  // A goal in a followed match, with the text to announce.
  void GoalScored(const QString& text);
  // The set of followed matches or the rows they are on changed (a followed row arrived, say).
  void FollowedChanged();

 private:
  void NoteFeedRow(const std::string& matchId, bool inserted, long long now);
  void EmitRowBackground(int row);

  LiveRows rows_;
  LineHistory lines_;
  QStringList titles_;
  std::vector<Qt::Alignment> alignments_;
  FollowedMatches* followed_ = nullptr;
  std::unordered_map<std::string, qint64> highlights_;  // match id -> when its score changed
  QTimer* fadeTimer_;
  std::function<qint64()> monotonicMs_;
  std::function<long long()> unixSeconds_;
  long long feedUpSince_ = 0;
  long long lastFeedRow_ = 0;
  long long lastPrune_ = 0;
};

// Applies the columns of the live list to `view` (titles, widths, hidden id column, alignment, fonts).
// `shown` is what the view shows of the model (a filtering proxy over it), the model itself when null.
void SetUpLiveList(QTableView* view, LiveListModel* model, QAbstractItemModel* shown = nullptr);

// Connects header clicks of `view` to the model's sort, keeping the selected row selected and in view.
void ConnectHeaderSort(QTableView* view, LiveListModel* model);

}  // namespace qarnis::live
