/*
 * Serves one shared TrackRecord to Qt views as flat tables. Three kinds show one grouped tally per
 * row (month, competition or line), and the unpriced kind shows the tips that lack a priced
 * settlement, through indexes that SetRecord gathers. data dispatches on kind to GroupCell or
 * UnpricedCell and converts only the text of the cell being asked for. Until SetRecord gets a
 * record, every table has zero rows.
 */
#include "tips/TrackRecordTables.h"

#include "ui/GbkQt.h"

namespace qarnis::tips {
namespace {

// The column order here is the order of GroupCell's cases 0 to 12; headerData swaps entry 0 for a
// title that depends on the table kind.
const char* const kGroupColumns[] = {"名称",         "场次",       "赢",      "赢半",   "走",
                                     "输",           "输半",       "其他",    "命中率", "计价场次",
                                     "盈亏（单位）", "投资回报率", "平均价格"};
const char* const kUnpricedColumns[] = {"比赛时间", "球赛",     "主队", "客队",
                                        "亚洲盘口", "推荐代码", "结果", "原因"};
// Sized from the arrays, so columnCount and headerData's range check follow them: 13 grouped
// columns and 8 unpriced ones.
constexpr int kGroupColumnCount = static_cast<int>(std::size(kGroupColumns));
constexpr int kUnpricedColumnCount = static_cast<int>(std::size(kUnpricedColumns));

QString Number(long long n) { return QString::number(n); }

}  // namespace

QString ProfitWords(const Tally& tally) { return QString::fromStdString(tally.ProfitText()); }

QString RoiWords(const Tally& tally) { return QString::fromStdString(tally.RoiText()) + QLatin1Char('%'); }

TrackTableModel::TrackTableModel(Kind kind, QObject* parent) : QAbstractTableModel(parent), kind_(kind) {}

// The reset makes attached views drop every cached row at once. Only the unpriced kind fills
// unpriced_, and it keeps file order: tips 0..4 with 1 and 3 not Priced() give {1, 3}. A null
// record leaves the table empty.
void TrackTableModel::SetRecord(std::shared_ptr<const TrackRecord> record) {
  beginResetModel();
  record_ = std::move(record);
  unpriced_.clear();
  if (record_ && kind_ == Kind::kUnpriced) {
    for (std::size_t i = 0; i < record_->tips.size(); ++i)
      if (!record_->tips[i].settlement.Priced()) unpriced_.push_back(i);
  }
  endResetModel();
}

// The unpriced kind and a missing record both give null, so callers must check kind and record_
// before they dereference the result.
const std::vector<TrackGroup>* TrackTableModel::Groups() const {
  if (!record_) return nullptr;
  switch (kind_) {
    case Kind::kMonths:
      return &record_->byMonth;
    case Kind::kCompetitions:
      return &record_->byCompetition;
    case Kind::kLines:
      return &record_->byLine;
    case Kind::kUnpriced:
      break;
  }
  return nullptr;
}

// The record_ check keeps Groups() from being dereferenced before SetRecord has run.
int TrackTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !record_) return 0;
  if (kind_ == Kind::kUnpriced) return static_cast<int>(unpriced_.size());
  return static_cast<int>(Groups()->size());
}

int TrackTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return kind_ == Kind::kUnpriced ? kUnpricedColumnCount : kGroupColumnCount;
}

// An empty key gets a fixed label instead of a blank name cell, and the table kind chooses that
// label.
QString TrackTableModel::GroupCell(const TrackGroup& g, int column) const {
  const Tally& t = g.tally;
  switch (column) {
    case 0:
      if (!g.key.empty()) return ui::ToQ(g.key);
      return kind_ == Kind::kMonths ? QStringLiteral("未知") : QStringLiteral("无盘口");
    case 1:
      return Number(t.records);
    case 2:
      return Number(t.counts.win);
    case 3:
      return Number(t.counts.halfWin);
    case 4:
      return Number(t.counts.push);
    case 5:
      return Number(t.counts.loss);
    case 6:
      return Number(t.counts.halfLoss);
    case 7:
      return Number(t.other);
    case 8:
      return QString::fromStdString(t.HitRate());
    case 9:
      return Number(t.priced);
    case 10:
      return ProfitWords(t);
    case 11:
      return RoiWords(t);
    case 12:
      return QString::fromStdString(t.AveragePriceText());
    default:
      return {};
  }
}

// The column order is chosen here through the field constants, not by the file's layout; column 7
// shows the reason from the settlement's issue.
QString TrackTableModel::UnpricedCell(const SettledTip& tip, int column) const {
  const std::array<std::string_view, 14> fields = tip.Fields();
  switch (column) {
    case 0:
      return ui::ToQ(fields[kMatchTime]);
    case 1:
      return ui::ToQ(fields[kCompetition]);
    case 2:
      return ui::ToQ(fields[kHomeTeam]);
    case 3:
      return ui::ToQ(fields[kAwayTeam]);
    case 4:
      return ui::ToQ(fields[kAsianLine]);
    case 5:
      return ui::ToQ(fields[kAsianPick]);
    case 6:
      return ui::ToQ(fields[kResult]);
    case 7:
      return QString::fromUtf8(PriceIssueText(tip.settlement.issue).data(),
                               static_cast<int>(PriceIssueText(tip.settlement.issue).size()));
    default:
      return {};
  }
}

// Indexes are checked against the current counts, so an index left over from before a reset gives
// an empty value. Numbers align right, except the name column and every unpriced column. Tooltips
// repeat the cell text, so a value cut off by a narrow column can still be read.
QVariant TrackTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  if (role == Qt::TextAlignmentRole) {
    const bool text = index.column() == 0 || kind_ == Kind::kUnpriced;
    return QVariant::fromValue((text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (kind_ == Kind::kUnpriced) return UnpricedCell(record_->tips[unpriced_[row]], index.column());
  return GroupCell((*Groups())[row], index.column());
}

// Only horizontal display headers are given. Column 0 of a group table names what that table is
// grouped by.
QVariant TrackTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
    return {};
  if (kind_ == Kind::kUnpriced) return QString::fromUtf8(kUnpricedColumns[section]);
  if (section == 0) {
    switch (kind_) {
      case Kind::kMonths:
        return QStringLiteral("月份");
      case Kind::kCompetitions:
        return QStringLiteral("赛事");
      case Kind::kLines:
        return QStringLiteral("亚洲盘口");
      case Kind::kUnpriced:
        break;
    }
  }
  return QString::fromUtf8(kGroupColumns[section]);
}

}  // namespace qarnis::tips
