/*
 * Drives the tips pane: the recommendations list, the notices list and the history grid, all
 * filled from pushed text split at kLineBreak. History and notice pushes are stored through two
 * RecordStores. NoteWrites tracks whether anything still waits for the disk; while it does, a
 * retry timer runs, and WritesWaitingChanged is emitted on each change. Each push handler holds a
 * LiveFeedHold, which pauses the live feed and resumes it only when the outermost hold ends.
 * Settle lets the event loop run between clearing and refilling a view. Because the controller may
 * be destroyed meanwhile, the shared `alive_` flag is checked before any member is touched again.
 */
#include "tips/TipsController.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <climits>

#include "text/GbkText.h"
#include "tips/RecordStore.h"
#include "tips/TipRecords.h"
#include "tips/TipsLists.h"
#include "ui/GbkQt.h"

namespace qarnis::tips {

namespace {

// Left to right as they stand on the caption line of the history group.
std::array<QLabel*, 8> StatisticsRow(const TipsWidgets& w) {
  // The order is fixed: index i here is index i of `statisticsX_`.
  return {w.total, w.win, w.halfWin, w.push, w.loss, w.halfLoss, w.rateCaption, w.rate};
}

constexpr int kLayoutColumns = 15;  // columns 0 to 14; the reasons column keeps the grid's defaults
constexpr int kGridFontHeight = 18;
constexpr int kHeaderRowHeight = 23;

struct GridColumn {
  int width;
  const char* header;  // UTF-8; empty for none
};

// A width of 0 hides columns 7 to 12 and 14, the result-text column. Column 13 holds the result
// picture and 15 the reasons. Columns with an empty header get no header text.
constexpr std::array<GridColumn, HistoryGridModel::kColumns> kGridColumns = {{
    {70, "球赛"},
    {145, "比赛时间"},
    {150, "比赛球队"},
    {55, "比分"},
    {150, "比赛球队"},
    {145, "亚洲 走势"},
    {145, "欧洲 走势"},
    {0, ""},
    {0, ""},
    {0, ""},
    {0, ""},
    {0, ""},
    {0, ""},
    {40, "结果"},
    {0, ""},
    {78, "核心理由"},
}};

// Counted("赢:", 3) gives "赢:3".
QString Counted(const char* caption, long long count) {
  return QString::fromUtf8(caption) + QString::number(count);
}

}  // namespace

TipsController::TipsController(TipsWidgets widgets, TipsHooks hooks, QWidget* dialogParent)
    : QObject(dialogParent),
      w_(widgets),
      hooks_(std::move(hooks)),
      dialogParent_(dialogParent),
      model_(new HistoryGridModel(this)),
      alive_(std::make_shared<bool>(true)),
      historyStore_(std::make_unique<RecordStore>(hooks_.historyFile)),
      noticesStore_(std::make_unique<RecordStore>(hooks_.noticesFile)) {
  // While the data folder refuses writes, what waits is tried again now and then, so it reaches the files
  // once the disk has room again even when nothing new comes.
  flushRetry_.setInterval(hooks_.flushRetryMs);
  // The timer flushes both stores. NoteWrites then stops it once nothing waits.
  connect(&flushRetry_, &QTimer::timeout, this, [this] {
    historyStore_->Flush();
    noticesStore_->Flush();
    NoteWrites();
  });
  SetUpRecommendationsList(w_.recommendations);
  SetUpNoticesList(w_.notices);
  // One header row and 50 record rows.
  model_->SetRowCount(HistoryGridModel::kDesignRows);
  SetUpHistoryGrid(w_.historyGrid, model_);
  // The statistics row stays hidden until a full history is shown.
  for (QLabel* label :
       {w_.total, w_.win, w_.halfWin, w_.push, w_.loss, w_.halfLoss, w_.rateCaption, w_.rate}) {
    if (label != nullptr) label->hide();
  }
  if (w_.rateCaption != nullptr) w_.rateCaption->setText(QStringLiteral("命中率："));
  const std::array<QLabel*, kStatisticsLabels> row = StatisticsRow(w_);
  // Design x positions are recorded here for FitStatisticsRow; a missing label counts as 0.
  for (std::size_t i = 0; i < row.size(); ++i) statisticsX_[i] = row[i] != nullptr ? row[i]->x() : 0;
  // This is the group centre at construction. Later shifts are measured from it.
  statisticsCentre_ = HistoryGroupCentre();

  connect(w_.recommendations, &QTreeWidget::itemDoubleClicked, this,
          [this] { OpenMatchFromRecommendations(); });
  connect(w_.notices, &QTreeWidget::itemDoubleClicked, this, [this] { OpenNoticeDetail(); });
  connect(w_.historyGrid, &QAbstractItemView::doubleClicked, this, [this] { OpenMatchFromHistory(); });
}

TipsController::~TipsController() {
  historyStore_->Flush();
  noticesStore_->Flush();
}

void TipsController::NoteWrites() {
  // One write that works is a chance for the other file too.
  if (!historyStore_->Waiting() || !noticesStore_->Waiting()) {
    historyStore_->Flush();
    noticesStore_->Flush();
  }
  const bool waiting = WritesWaiting();
  if (waiting && !flushRetry_.isActive()) flushRetry_.start();
  if (!waiting) flushRetry_.stop();
  // Emitted only when the state actually flips.
  if (waiting != writesWaiting_) {
    writesWaiting_ = waiting;
    emit WritesWaitingChanged(waiting);
  }
}

bool TipsController::WritesWaiting() const { return historyStore_->Waiting() || noticesStore_->Waiting(); }

TipsController::LiveFeedHold::LiveFeedHold(TipsController& owner, Start start)
    : owner_(owner), alive_(owner.alive_), outermost_(owner.holds_++ == 0) {
  if (start == Start::Pause) owner_.Pause();
}

TipsController::LiveFeedHold::~LiveFeedHold() {
  // An expired flag means the controller is gone, so `owner_` must not be touched.
  if (alive_.expired()) return;
  --owner_.holds_;
  if (outermost_) owner_.Resume();
}

void TipsController::Pause() {
  if (hooks_.pauseLiveFeed) hooks_.pauseLiveFeed();
}

void TipsController::Resume() {
  if (hooks_.resumeLiveFeed) hooks_.resumeLiveFeed();
}

void TipsController::Announce(const QString& word) {
  if (hooks_.announceNews) hooks_.announceNews(word);
}

bool TipsController::IsSpecialAccount() const {
  // Without an accountName hook, no account is special.
  return hooks_.accountName && hooks_.accountName() == kSpecialAccount;
}

// Runs `settleSteps` passes of the event loop, each a nested loop of `stepMs` or a single
// processEvents call. It returns false as soon as the controller has been destroyed, and callers
// must then return without touching members. With 0 steps it returns true at once.
bool TipsController::Settle() {
  // Copies: the controller may be gone when a nested loop returns (the window closed meanwhile).
  const std::weak_ptr<bool> alive = alive_;
  const int steps = hooks_.settleSteps;
  const int stepMs = hooks_.settleStepMs;
  for (int i = 0; i < steps; ++i) {
    if (stepMs > 0) {
      QEventLoop loop;
      QTimer::singleShot(stepMs, &loop, &QEventLoop::quit);
      loop.exec();
    } else {
      QCoreApplication::processEvents();
    }
    if (alive.expired()) return false;
  }
  return true;
}

// --- recommendations -------------------------------------------------------------------------------------

void TipsController::DataPush(const std::string& field1) {
  // The list is rebuilt entirely from `field1`; nothing from earlier pushes is kept.
  const LiveFeedHold hold(*this, LiveFeedHold::Start::Pause);
  recommendationsHolder_.clear();
  w_.recommendations->clear();
  recommendationsHolder_ = field1;
  FillRecommendations();
}

// Takes no hold and announces nothing.
void TipsController::EmptyPush() {
  w_.recommendations->clear();
  recommendationsHolder_.clear();
}

void TipsController::AppendRecommendationRows() {
  for (std::string_view line : text::SplitViews(recommendationsHolder_, kLineBreak)) {
    AppendRecommendationRow(w_.recommendations, ParseTipRecord(line));
  }
}

void TipsController::FillRecommendations() {
  if (!recommendationsHolder_.empty()) {
    AppendRecommendationRows();
    // News is announced only when there is something to show.
    Announce(QStringLiteral("新消息推送"));
  }
}

// --- history ---------------------------------------------------------------------------------------------

void TipsController::ApplyHistoryGridLayout(int lastRow) {
  // Converted to GBK once, on the first call, since the model holds GBK bytes.
  static const std::array<std::string, HistoryGridModel::kColumns> headers = [] {
    std::array<std::string, HistoryGridModel::kColumns> gbk;
    for (std::size_t c = 0; c < gbk.size(); ++c) gbk[c] = text::Utf8ToGbk(kGridColumns[c].header);
    return gbk;
  }();
  // Clamped to the last existing row. FillFullHistory passes its row count, so for 121 rows,
  // `last` is 120.
  const int last = std::min(lastRow, model_->rowCount() - 1);
  model_->BeginBulkUpdate();
  for (int r = 0; r <= last; ++r) {
    for (int c = 0; c < kLayoutColumns; ++c) model_->SetCellFormat(r, c, kGridFontHeight);
  }
  model_->SetRowHeight(0, kHeaderRowHeight);
  for (int c = 0; c < HistoryGridModel::kColumns; ++c) {
    model_->SetColumnWidth(c, kGridColumns[static_cast<std::size_t>(c)].width);
    // Clear has already emptied the headers, so columns without a header stay blank.
    if (!headers[static_cast<std::size_t>(c)].empty())
      model_->SetCellText(0, c, headers[static_cast<std::size_t>(c)]);
  }
  model_->EndBulkUpdate();
}

// Line i goes to row i + 1, below the header row. Without `counts`, filling stops at the first
// line past the grid. With `counts`, every line is still counted, even when it has no row to go
// to.
void TipsController::FillGridRows(ResultCounts* counts) {
  model_->SetPictureColumn(HistoryGridModel::kPictureColumn);
  const std::vector<std::string_view> lines = text::SplitViews(historyHolder_, kLineBreak);
  const int rows = model_->rowCount();
  model_->BeginBulkUpdate();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    if (row >= rows && counts == nullptr) break;  // rows past the last one are not shown
    HistoryRecord record = ParseHistoryRecord(lines[i]);
    if (counts != nullptr) counts->Add(record.result);
    if (row >= rows) continue;
    // The record's fields up to kState go to the columns with the same index.
    for (int c = 0; c <= kState; ++c)
      model_->SetCellText(row, c, std::move(record.fields[static_cast<std::size_t>(c)]));
    // Set even when there is none, so a picture left from earlier data never sits beside another result.
    model_->SetCellPicture(row, HistoryGridModel::kPictureColumn, record.result);
    // The result text goes to the hidden column 14. OpenMatchFromHistory reads it back from there.
    model_->SetCellText(row, HistoryGridModel::kResultTextColumn, std::move(record.fields[kResult]));
    model_->SetCellText(row, HistoryGridModel::kReasonsColumn, std::move(record.reasons));
  }
  model_->EndBulkUpdate();
}

void TipsController::HistoryPush(const std::string& field1) {
  const LiveFeedHold hold(*this, LiveFeedHold::Start::Pause);
  historyHolder_.clear();
  // When the disk refuses the write, the pushed records are still shown and wait for the next write.
  const std::string content = historyStore_->Prepend(field1);
  NoteWrites();
  const bool special = IsSpecialAccount();
  // Only the special account passes 0 here; its holder is then shown by FillFullHistory.
  historyHolder_ = FirstLines(content, special ? 0 : kRecentHistoryLines);
  // The grid is emptied before Settle so that the cleared grid is painted before refilling. When
  // Settle fails, the controller is gone and the hold does nothing.
  model_->Clear();
  if (!Settle()) return;
  if (special) {
    FillFullHistory();  // with an empty holder it does nothing, and the hold above still resumes
    return;
  }
  // The layout is applied again because Clear dropped the cell formats and the header texts.
  ApplyHistoryGridLayout(HistoryGridModel::kDesignRows);
  FillRecentHistory();
}

void TipsController::FillRecentHistory() {
  if (!historyHolder_.empty()) FillGridRows(nullptr);
}

void TipsController::ShowFullHistory(const std::string& fullHistory) {
  historyHolder_.clear();
  historyHolder_ = fullHistory;
  FillFullHistory();
}

void TipsController::FillFullHistory() {
  if (historyHolder_.empty()) return;
  // The hold starts only when there is something to show. Inside HistoryPush it is nested, so
  // HistoryPush's own hold does the resuming.
  const LiveFeedHold hold(*this, LiveFeedHold::Start::Pause);
  w_.recent->hide();
  w_.total->show();
  // The full history becomes the file's whole content. Read returns it even when the write failed.
  historyStore_->Replace(historyHolder_);
  NoteWrites();
  const std::string content = historyStore_->Read();
  const std::size_t n = text::SplitViews(content, kLineBreak).size();
  for (QLabel* label : {w_.win, w_.halfWin, w_.push, w_.loss, w_.halfLoss, w_.rateCaption, w_.rate})
    label->show();
  model_->Clear();
  if (!Settle()) return;
  // One row per line plus the header row, so 120 lines make 121 rows. The cap keeps the +1 within
  // int.
  const int rows = static_cast<int>(std::min<std::size_t>(n, static_cast<std::size_t>(INT_MAX - 1)) + 1);
  model_->SetRowCount(rows);
  ApplyHistoryGridLayout(rows);
  ResultCounts counts;
  FillGridRows(&counts);
  w_.win->setText(Counted("赢:", counts.win));
  w_.halfWin->setText(Counted("赢半:", counts.halfWin));
  w_.push->setText(Counted("走:", counts.push));
  w_.loss->setText(Counted("输:", counts.loss));
  w_.halfLoss->setText(Counted("输半:", counts.halfLoss));
  w_.rate->setText(QString::fromStdString(HitRateText(counts)));
  w_.total->setText(QStringLiteral("总场次 ") + QString::number(n) + QStringLiteral("场："));
  FitStatisticsRow();
}

// Gives the x of the history group's centre in the coordinates of the statistics row's parent. It
// is 0 when either widget is missing or that parent does not contain the group.
int TipsController::HistoryGroupCentre() const {
  QWidget* group = w_.historyGrid->parentWidget();
  QWidget* row = w_.total != nullptr ? w_.total->parentWidget() : nullptr;
  if (group == nullptr || row == nullptr) return 0;
  const QPoint centre = group->rect().center();
  if (group == row) return centre.x();
  return row->isAncestorOf(group) ? group->mapTo(row, centre).x() : 0;
}

void TipsController::FitStatisticsRow() {
  constexpr int kGap = 4;
  const std::array<QLabel*, kStatisticsLabels> row = StatisticsRow(w_);
  // The row stays centred over the history group when the window has widened it.
  const int shift = HistoryGroupCentre() - statisticsCentre_;
  // INT_MIN lets the first label sit at its own position.
  int firstFree = INT_MIN;
  for (std::size_t i = 0; i < row.size(); ++i) {
    QLabel* label = row[i];
    if (label == nullptr) continue;
    label->adjustSize();
    // A label goes to its design x plus the shift, but never left of the previous label's right
    // edge plus the gap. For example, design x 100 with shift 20 gives 120; if the previous label
    // sits at 90 and is 50 wide, this one goes to 144.
    const int x = std::max(statisticsX_[i] + shift, firstFree);
    label->move(x, label->y());
    firstFree = x + label->width() + kGap;
  }
}

// --- notices ---------------------------------------------------------------------------------------------

void TipsController::AppendNoticeRows() {
  for (std::string_view line : text::SplitViews(noticesHolder_, kLineBreak)) {
    AppendNoticeRow(w_.notices, ParseNoticeRecord(line));
  }
}

void TipsController::NoticePush(const std::string& field1) {
  const LiveFeedHold hold(*this, LiveFeedHold::Start::Pause);
  noticesHolder_.clear();
  w_.notices->clear();
  // As with history, the notices are stored first, and only the newest `kRecentNoticeLines` are
  // listed.
  const std::string content = noticesStore_->Prepend(field1);
  NoteWrites();
  noticesHolder_ = FirstLines(content, kRecentNoticeLines);
  FillNotices();
}

void TipsController::FillNotices() {
  if (!noticesHolder_.empty()) {
    AppendNoticeRows();
    Announce(QStringLiteral("新的公告"));
  }
}

// --- first login and reset -------------------------------------------------------------------------------

void TipsController::EmptyHolders() {
  recommendationsHolder_.clear();
  historyHolder_.clear();
  noticesHolder_.clear();
}

void TipsController::SetHolders(const std::string& recommendations, const std::string& history,
                                const std::string& notices) {
  // Only stored here: FillFirstLoginData puts them into the views later.
  recommendationsHolder_ = recommendations;
  historyHolder_ = history;
  noticesHolder_ = notices;
}

void TipsController::ResetViews() {
  w_.recommendations->clear();
  w_.notices->clear();
  // Clear keeps the row count, so relaying out the design rows restores the headers and formats.
  model_->Clear();
  ApplyHistoryGridLayout(HistoryGridModel::kDesignRows);
}

void TipsController::FillFirstLoginData() {
  // The caller has already paused the feed. This hold still resumes it if it is the outermost one.
  const LiveFeedHold hold(*this, LiveFeedHold::Start::AlreadyPaused);
  if (!recommendationsHolder_.empty()) AppendRecommendationRows();
  if (!historyHolder_.empty()) {
    // First-login data replaces the files' contents instead of prepending; recommendations are not
    // stored.
    historyStore_->Replace(historyHolder_);
    FillGridRows(nullptr);
  }
  if (!noticesHolder_.empty()) {
    noticesStore_->Replace(noticesHolder_);
    AppendNoticeRows();
  }
  // One NoteWrites call covers both Replace calls.
  NoteWrites();
}

// --- double-clicks ---------------------------------------------------------------------------------------

void TipsController::OpenMatchFromRecommendations() {
  const QList<QTreeWidgetItem*> selected = w_.recommendations->selectedItems();
  // A row with an empty time column opens nothing.
  if (selected.isEmpty() || selected.first()->text(1).isEmpty()) return;
  const QTreeWidgetItem* row = selected.first();
  selectedMatch_.time = row->text(1);
  selectedMatch_.home = row->text(2);
  selectedMatch_.away = row->text(4);
  selectedMatch_.asian = row->text(5);
  selectedMatch_.european = row->text(6);
  // The result is left as it is; MatchWindow cleared it after the last window, so no result
  // picture is shown.
  selectedMatch_.asianPick = row->text(10);
  selectedMatch_.europeanPick = row->text(11);
  selectedMatch_.reasons = row->text(13);
  // Modal: `selectedMatch_` is a member, so it outlives the window that refers to it.
  MatchWindow window(selectedMatch_, dialogParent_);
  window.exec();
}

void TipsController::OpenMatchFromHistory() {
  const QModelIndex cursor = w_.historyGrid->currentIndex();
  // Row 0 is the header row: it opens nothing, like an empty row.
  if (!cursor.isValid() || cursor.row() <= 0) return;
  const int row = cursor.row();
  // An empty time cell marks an empty row. Checking the raw bytes avoids converting them to a
  // QString.
  if (model_->CellBytes(row, 1).empty()) return;
  selectedMatch_.time = model_->CellText(row, 1);
  selectedMatch_.home = model_->CellText(row, 2);
  selectedMatch_.away = model_->CellText(row, 4);
  selectedMatch_.asian = model_->CellText(row, 5);
  selectedMatch_.european = model_->CellText(row, 6);
  selectedMatch_.asianPick = model_->CellText(row, 10);
  selectedMatch_.europeanPick = model_->CellText(row, 11);
  selectedMatch_.result = model_->CellText(row, HistoryGridModel::kResultTextColumn);
  selectedMatch_.reasons = model_->CellText(row, HistoryGridModel::kReasonsColumn);
  MatchWindow window(selectedMatch_, dialogParent_);
  window.exec();
}

void TipsController::OpenNoticeDetail() {
  const QList<QTreeWidgetItem*> selected = w_.notices->selectedItems();
  if (selected.isEmpty() || selected.first()->text(0).isEmpty()) return;
  // A notice row has its content in column 0 and its time in column 2.
  selectedNotice_.time = selected.first()->text(2);
  selectedNotice_.content = selected.first()->text(0);
  NoticeDetailWindow window(selectedNotice_, dialogParent_);
  window.exec();
}

}  // namespace qarnis::tips
