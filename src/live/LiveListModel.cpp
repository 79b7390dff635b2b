/*
 * Presents the live rows held in rows_ as a Qt table and sets up the table view that shows them.
 * ApplyLiveMatch handles each feed item: it records odds in lines_, inserts or updates the row and
 * starts a fading highlight on score changes. It also reports the row to NoteFeedRow, which marks
 * followed ids as seen and prunes them only after the feed has been up steadily. data() works out
 * backgrounds, tooltips and odds-move marks from the followed set, highlight times and the odds
 * history. HeaderClicked sorts rows_ and moves persistent indexes so selections stay on their
 * matches.
 */
#include "live/LiveListModel.h"

#include <QBrush>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "live/FollowedMatches.h"
#include "ui/CutTextTips.h"
#include "ui/GbkQt.h"
#include "ui/Skin.h"

namespace qarnis::live {
namespace {

// One column's header text, its starting width in pixels, and the horizontal alignment shared by
// cells and header; a width of 0 makes SetUpLiveList hide the column.
struct ColumnLayout {
  const char* title;  // UTF-8
  int width;
  Qt::Alignment alignment;
};

// Indexed by column number, which is also the cell index data() reads from a row; the "id" column
// has width 0 and so stays hidden.
const ColumnLayout kColumns[kLiveColumnCount] = {
    {"序号↑", 50, Qt::AlignLeft},         {"球赛↑", 70, Qt::AlignHCenter},
    {"时间↑", 70, Qt::AlignHCenter},      {"比赛球队↑", 150, Qt::AlignHCenter},
    {"比分↑", 55, Qt::AlignHCenter},      {"比赛球队↑", 150, Qt::AlignHCenter},
    {"亚洲走势↑", 130, Qt::AlignHCenter}, {"大小球走势↑", 130, Qt::AlignHCenter},
    {"欧洲走势↑", 130, Qt::AlignHCenter}, {"id", 0, Qt::AlignLeft},
};

constexpr int kListFontPx = 14;
// Marks a view whose header is already connected, so ConnectHeaderSort connects once per view even
// though both SetUpLiveList and LiveListExtras call it.
constexpr const char* kSortConnectedProperty = "qarnisLiveHeaderSort";

// A followed row's tint and the colour a changed score fades from.
const QColor kFollowedTint(255, 243, 200);
const QColor kGoalColour(255, 140, 60);
const QColor kPlainBase(255, 255, 255);
// How far a full-strength highlight pulls a cell toward kGoalColour: the score cell nearly all the
// way, the rest of the row lightly.
constexpr double kScoreCellStrength = 0.85;
constexpr double kRowStrength = 0.28;
// Rows arriving after a silence of the feed this long start a new stretch of feed; followed ids are only
// dropped once the feed has been delivering for that long, so an outage never empties the list.
constexpr long long kFeedSettleSeconds = 60;

// Mixes each channel linearly and rounds to the nearest value, with amount clamped to 0..1.
// Example: white blended toward (255,140,60) at 0.28 gives green 255-32.2+0.5 → 223 and blue
// 255-54.6+0.5 → 200, so (255,223,200).
QColor Blend(const QColor& base, const QColor& over, double amount) {
  amount = std::clamp(amount, 0.0, 1.0);
  auto mix = [amount](int a, int b) { return static_cast<int>(a + (b - a) * amount + 0.5); };
  return QColor(mix(base.red(), over.red()), mix(base.green(), over.green()), mix(base.blue(), over.blue()));
}

// Maps the feed's state code to its word; an unknown code gives an empty string, and RowToolTip
// then leaves out the state line.
QString StateWord(const std::string& state) {
  static const std::unordered_map<std::string, const char*> kWords = {
      {"0", "未开赛"}, {"1", "上半场"}, {"2", "中场"},   {"3", "下半场"}, {"4", "加时"},   {"5", "点球"},
      {"-1", "完场"},  {"-10", "取消"}, {"-11", "待定"}, {"-12", "腰斩"}, {"-13", "中断"}, {"-14", "推迟"}};
  auto found = kWords.find(state);
  return found == kWords.end() ? QString() : QString::fromUtf8(found->second);
}

// Both ParseCount results are dereferenced, so callers must first check that both parse, as
// RowToolTip does.
QString PairText(const std::string& first, const std::string& second) {
  return QString::number(*ParseCount(first)) + QLatin1Char(':') + QString::number(*ParseCount(second));
}

// The row's tooltip: only the lines whose fields the feed gave in a readable form.
QString RowToolTip(const MatchDetails& d) {
  QStringList lines;
  const QString state = StateWord(d.state);
  if (!state.isEmpty()) lines << QStringLiteral("比赛状态：") + state;
  if (ParseCount(d.halfFirstGoals) && ParseCount(d.halfSecondGoals))
    lines << QStringLiteral("半场比分：") + PairText(d.halfFirstGoals, d.halfSecondGoals);
  const auto red1 = ParseCount(d.redFirst);
  const auto red2 = ParseCount(d.redSecond);
  // The red-card line appears only when both counts parse and at least one is nonzero, so 0:0 is
  // left out; the half-time line shows even at 0:0.
  if (red1 && red2 && *red1 + *red2 > 0)
    lines << QStringLiteral("红牌：") + PairText(d.redFirst, d.redSecond);
  return lines.join(QLatin1Char('\n'));
}

// An odds cell whose value moved since the match was first seen carries a small triangle in its top right
// corner: red pointing up, green pointing down. It sits flush in the corner, so that it stays clear of a
// centred text that fills the column up to its margin.
class LineMoveDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    // kLineMoveRole gives 1 for up, -1 for down and 0 for no move.
    const int move = index.data(LiveListModel::kLineMoveRole).toInt();
    if (move == 0) return;
    constexpr int kWidth = 8;
    constexpr int kHeight = 5;
    // The triangle fills an 8×5 box at the cell's top right: an up mark has its tip on the top
    // edge, a down mark on the box's bottom edge.
    const int left = option.rect.right() - kWidth;
    const int top = option.rect.top();
    QPolygon mark;
    if (move > 0) {
      mark << QPoint(left, top + kHeight) << QPoint(left + kWidth, top + kHeight)
           << QPoint(left + kWidth / 2, top);
    } else {
      mark << QPoint(left, top) << QPoint(left + kWidth, top) << QPoint(left + kWidth / 2, top + kHeight);
    }
    // Painter state is saved and restored so the pen, brush and antialiasing don't carry into
    // later painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(move > 0 ? kUpColour : kDownColour);
    painter->drawPolygon(mark);
    painter->restore();
  }

  static inline const QColor kUpColour{210, 30, 30};
  static inline const QColor kDownColour{20, 140, 50};
};

}  // namespace

// Titles are copied from kColumns because HeaderClicked rewrites them. The clocks default to a
// monotonic timer started here and to wall-clock seconds.
LiveListModel::LiveListModel(QObject* parent) : QAbstractTableModel(parent), fadeTimer_(new QTimer(this)) {
  for (const ColumnLayout& column : kColumns) {
    titles_.push_back(QString::fromUtf8(column.title));
    alignments_.push_back(column.alignment);
  }
  fadeTimer_->setInterval(kFadeTickMs);
  connect(fadeTimer_, &QTimer::timeout, this, &LiveListModel::OnFadeTick);
  // The shared_ptr keeps the elapsed timer alive inside the copied lambda.
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  monotonicMs_ = [clock] { return clock->elapsed(); };
  unixSeconds_ = [] { return QDateTime::currentSecsSinceEpoch(); };
}

// highlights_ keeps raw readings of monotonicMs_, and NoteFeedRow keeps readings of unixSeconds_.
// Ages are measured against whichever clocks are set at the time.
void LiveListModel::SetClocks(std::function<qint64()> monotonicMs, std::function<long long()> unixSeconds) {
  monotonicMs_ = std::move(monotonicMs);
  unixSeconds_ = std::move(unixSeconds);
}

// Repaints every row's background because tints depend on the followed set, and FollowedChanged
// lets the proxy re-pin. With null, IsFollowed is false and SetRowFollowed fails.
void LiveListModel::SetFollowed(FollowedMatches* followed) {
  followed_ = followed;
  if (rowCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
  emit FollowedChanged();
}

bool LiveListModel::IsFollowed(int row) const {
  return followed_ != nullptr && row >= 0 && row < rowCount() &&
         followed_->Contains(rows_.Row(static_cast<std::size_t>(row))[kLiveIdColumn]);
}

bool LiveListModel::SetRowFollowed(int row, bool follow) {
  if (followed_ == nullptr || row < 0 || row >= rowCount()) return false;
  const std::string& id = rows_.Row(static_cast<std::size_t>(row))[kLiveIdColumn];
  // The follow time comes from unixSeconds_. The repaint and FollowedChanged happen even when
  // Follow or Unfollow reports no change.
  const bool done = follow ? followed_->Follow(id, unixSeconds_()) : followed_->Unfollow(id);
  EmitRowBackground(row);
  emit FollowedChanged();
  return done;
}

// Fades linearly from 1 when the score changed down to 0 after kHighlightMs, so it is 0.5 halfway
// through. A negative age (the clock went back) counts as full strength.
double LiveListModel::HighlightStrength(int row) const {
  if (highlights_.empty() || row < 0 || row >= rowCount()) return 0.0;
  auto found = highlights_.find(rows_.Row(static_cast<std::size_t>(row))[kLiveIdColumn]);
  if (found == highlights_.end()) return 0.0;
  const qint64 age = monotonicMs_() - found->second;
  return age >= kHighlightMs ? 0.0 : 1.0 - static_cast<double>(std::max<qint64>(age, 0)) / kHighlightMs;
}

void LiveListModel::EmitRowBackground(int row) {
  emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::BackgroundRole});
}

// Repaints each highlighted row every tick so the fade animates. An expired entry gets one last
// repaint at strength 0 and is then erased. Ids no longer in rows_ are erased once expired, with
// no repaint. The timer stops when none remain.
void LiveListModel::OnFadeTick() {
  const qint64 now = monotonicMs_();
  for (auto it = highlights_.begin(); it != highlights_.end();) {
    const std::size_t row = rows_.Find(it->first);
    const bool expired = now - it->second >= kHighlightMs;
    if (row != LiveRows::npos) EmitRowBackground(static_cast<int>(row));
    it = expired ? highlights_.erase(it) : std::next(it);
  }
  if (highlights_.empty()) fadeTimer_->stop();
}

// Cells 3 and 5 are the two team columns, so the text reads "进球！", first team, score, second team,
// separated by spaces.
QString LiveListModel::GoalText(int row) const {
  if (row < 0 || row >= rowCount()) return {};
  const LiveRow& cells = rows_.Row(static_cast<std::size_t>(row));
  return QStringLiteral("进球！") + ui::ToQ(cells[3]) + QLatin1Char(' ') + ui::ToQ(cells[kLiveScoreColumn]) +
         QLatin1Char(' ') + ui::ToQ(cells[5]);
}

// feedUpSince_ restarts on the first row, after a gap over kFeedSettleSeconds, or when the clock
// went back. Example: rows at 1000 and 1030 keep it at 1000; a row at 1100 (a 70 s gap) resets it
// to 1100, so no pruning happens before 1160.
void LiveListModel::NoteFeedRow(const std::string& matchId, bool inserted, long long now) {
  if (lastFeedRow_ == 0 || now - lastFeedRow_ > kFeedSettleSeconds || now < lastFeedRow_) feedUpSince_ = now;
  lastFeedRow_ = now;
  if (followed_ != nullptr && followed_->Contains(matchId)) {
    followed_->Seen(matchId, now);
    // A newly inserted followed row is appended at the end; FollowedChanged lets a pinning proxy
    // move it into the followed group.
    if (inserted) emit FollowedChanged();
  }
  // Pruning runs at most once per kFeedSettleSeconds. The check now < lastPrune_ lets pruning go
  // on after the clock is set back instead of waiting for it to catch up.
  if (now - feedUpSince_ >= kFeedSettleSeconds &&
      (now - lastPrune_ >= kFeedSettleSeconds || now < lastPrune_)) {
    lastPrune_ = now;
    // The odds of a match gone from the feed for a day go as a followed id does.
    lines_.Prune(now);
    if (followed_ != nullptr && !followed_->Prune(now).empty()) emit FollowedChanged();
  }
}

int LiveListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.Size());
}

int LiveListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kLiveColumnCount);
}

QVariant LiveListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  if (role == Qt::DisplayRole)
    return ui::ToQ(
        rows_.Row(static_cast<std::size_t>(index.row()))[static_cast<std::size_t>(index.column())]);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(alignments_[static_cast<std::size_t>(index.column())] | Qt::AlignVCenter);
  if (role == Qt::BackgroundRole) {
    const bool followed = IsFollowed(index.row());
    const double strength = HighlightStrength(index.row());
    // Returning no brush leaves an unfollowed, unhighlighted row on the view's default background.
    if (!followed && strength <= 0.0) return {};
    const QColor base = followed ? kFollowedTint : kPlainBase;
    // Followed rows blend from their tint toward the goal colour, so once the fade ends (strength
    // 0) they show the plain tint again.
    const double amount =
        strength * (index.column() == static_cast<int>(kLiveScoreColumn) ? kScoreCellStrength : kRowStrength);
    return QBrush(Blend(base, kGoalColour, amount));
  }
  if (role == Qt::ToolTipRole) {
    // When a cell's odds moved, its opening value comes first. OpeningCell is dereferenced on the
    // basis that any move other than kNone implies a recorded opening value.
    QString tip = RowToolTip(rows_.Details(static_cast<std::size_t>(index.row())));
    const std::string& id = rows_.Row(static_cast<std::size_t>(index.row()))[kLiveIdColumn];
    const auto column = static_cast<std::size_t>(index.column());
    if (lines_.CellMove(id, column) != LineMove::kNone) {
      const QString opening = QStringLiteral("初盘：") + ui::ToQ(*lines_.OpeningCell(id, column));
      tip = tip.isEmpty() ? opening : opening + QLatin1Char('\n') + tip;
    }
    return tip.isEmpty() ? QVariant() : QVariant(tip);
  }
  if (role == kLineMoveRole) {
    const std::string& id = rows_.Row(static_cast<std::size_t>(index.row()))[kLiveIdColumn];
    const LineMove move = lines_.CellMove(id, static_cast<std::size_t>(index.column()));
    return move == LineMove::kUp ? 1 : move == LineMove::kDown ? -1 : 0;
  }
  return {};
}

QVariant LiveListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size()) return {};
  if (role == Qt::DisplayRole) return titles_[section];
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(alignments_[static_cast<std::size_t>(section)] | Qt::AlignVCenter);
  return {};
}

QString LiveListModel::ColumnTitle(int column) const {
  return column >= 0 && column < titles_.size() ? titles_[column] : QString();
}

// A new match is appended at the end with no highlight and no goal signal. Only updates of known
// rows can fade or announce a goal.
void LiveListModel::ApplyLiveMatch(const LiveMatch& match) {
  const long long now = unixSeconds_();
  const bool oddsChanged = lines_.Record(match, now);
  const std::size_t existing = rows_.Find(match.matchId);
  if (existing == LiveRows::npos) {
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    rows_.Apply(match);
    endInsertRows();
    NoteFeedRow(match.matchId, true, now);
    return;
  }
  const LiveRows::Applied applied = rows_.Apply(match);
  const int row = static_cast<int>(existing);
  QList<int> roles{Qt::DisplayRole};
  if (oddsChanged) roles << kLineMoveRole << Qt::ToolTipRole;
  if (applied.scoreChanged) {
    highlights_[match.matchId] = monotonicMs_();
    if (!fadeTimer_->isActive()) fadeTimer_->start();
    // The number cell, which a cycle never rewrites, takes its tint at the next fade step.
    roles.push_back(Qt::BackgroundRole);
  }
  emit dataChanged(index(row, 1), index(row, static_cast<int>(kLiveColumnCount) - 1), roles);
  NoteFeedRow(match.matchId, false, now);
  // GoalScored fires only for followed matches, and only when Apply reports a goal rather than any
  // score change.
  if (applied.goal && followed_ != nullptr && followed_->Contains(match.matchId))
    emit GoalScored(GoalText(row));
}

// Each click flips the arrow in the column's title, and FlipTitleArrow gives the direction; on an
// empty list only the title changes.
void LiveListModel::HeaderClicked(int column) {
  if (column < 0 || column >= titles_.size()) return;
  const TitleFlip flip = FlipTitleArrow(titles_[column].toStdString());
  titles_[column] = QString::fromStdString(flip.title);
  emit headerDataChanged(Qt::Horizontal, column, column);
  if (rows_.Size() == 0) return;

  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const std::vector<std::size_t> order = rows_.Sort(static_cast<std::size_t>(column), flip.descending);
  std::vector<int> newRowOf(order.size());
  // order[to] is the old row now at position to; inverting it gives each old row's new position.
  // Example: order {2,0,1} gives newRowOf {1,2,0}, so old row 2 moves to 0.
  for (std::size_t to = 0; to < order.size(); ++to) newRowOf[order[to]] = static_cast<int>(to);
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& old : before)
    after.push_back(index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
  // Moving the persistent indexes keeps the selection and current index on the same match after
  // the sort.
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ConnectHeaderSort(QTableView* view, LiveListModel* model) {
  if (view->property(kSortConnectedProperty).toBool()) return;
  view->setProperty(kSortConnectedProperty, true);
  QObject::connect(view->horizontalHeader(), &QHeaderView::sectionClicked, view, [view, model](int column) {
    model->HeaderClicked(column);
    // The selection follows its row through the persistent indexes; keep that row in sight.
    if (QItemSelectionModel* selection = view->selectionModel()) {
      const QModelIndexList rows = selection->selectedRows();
      if (!rows.isEmpty()) view->scrollTo(rows.front());
    }
  });
}

// The view shows `shown` when it is given (a proxy, for instance), while header clicks always sort
// the source model.
void SetUpLiveList(QTableView* view, LiveListModel* model, QAbstractItemModel* shown) {
  view->setModel(shown != nullptr ? shown : model);
  view->setFont(ui::UiFont(kListFontPx));
  view->horizontalHeader()->setFont(ui::UiFont(kListFontPx));
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSortingEnabled(false);
  view->setWordWrap(false);
  view->setShowGrid(false);
  view->verticalHeader()->hide();
  // Fixed row heights keep updates of thousands of rows cheap: the view never measures contents.
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->verticalHeader()->setDefaultSectionSize(QFontMetrics(ui::UiFont(kListFontPx)).height() + 6);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  view->horizontalHeader()->setSectionsClickable(true);
  view->horizontalHeader()->setHighlightSections(false);
  view->horizontalHeader()->setStretchLastSection(false);
  for (int c = 0; c < static_cast<int>(kLiveColumnCount); ++c) {
    view->setColumnWidth(c, kColumns[c].width);
    view->setColumnHidden(c, kColumns[c].width == 0);
  }
  // One delegate serves the three odds columns 6 to 8. It is installed only when column 6 has none
  // yet, so repeated set-up doesn't stack delegates.
  if (dynamic_cast<LineMoveDelegate*>(view->itemDelegateForColumn(6)) == nullptr) {
    auto* marks = new LineMoveDelegate(view);
    for (int c = 6; c <= 8; ++c) view->setItemDelegateForColumn(c, marks);
  }
  ConnectHeaderSort(view, model);
  ui::ShowCutTextsAsTooltips(view);
}

}  // namespace qarnis::live
