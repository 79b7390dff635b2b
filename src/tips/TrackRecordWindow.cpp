/*
 * Builds the track record dialog and keeps it in step with the history file. It holds a header of
 * summary labels; tabs for the profit curve with its range buttons, the monthly hit-rate bars and
 * four TrackTableModel tables; and export buttons. Reload is the single refresh path: it stamps
 * and reads the file through RecordFile, computes one shared TrackRecord, hands it to every model,
 * redraws the labels and charts, then watches the file's folder. Every Show method reads record_,
 * so none may run before the first Reload. Curves longer than 1200 points are thinned before
 * charting, and exports refuse to overwrite the history file.
 */
#include "tips/TrackRecordWindow.h"

#include <QButtonGroup>
#include <QDate>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "settings/FileIo.h"
#include "tips/RecordFile.h"
#include "tips/TrackRecordTables.h"
#include "tips/TrackRecordText.h"
#include "ui/Chart.h"
#include "ui/MessageService.h"
#include "ui/Skin.h"

namespace qarnis::tips {
namespace {

constexpr int kTextPx = 13;
constexpr std::size_t kMostCurvePoints = 1200;  // more than a chart's width in pixels shows nothing more
// The month chart shows at most this many months, the newest ones.
constexpr std::size_t kMostMonthBars = 24;

// Captions for the range buttons, matched by position with TrackRecordWindow::kRangeDays.
const char* const kRangeNames[] = {"近7天", "近30天", "近90天", "全部"};

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

// The plain text format keeps characters from the history file from being read as rich text. The
// text can be selected with the mouse for copying.
QLabel* PlainLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setTextFormat(Qt::PlainText);
  label->setFont(ui::UiFont(kTextPx));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// Floors the day for negative minutes so the time of day stays within 0..1439. For example, minute
// -1 gives day (-1-1439)/1440 = -1 and a time of 1439 minutes, which is 23:59 on 1969-12-31.
// QDateTime then reads that date and time as local time.
qint64 MinuteToMsecs(long long minute) {
  const long long day = minute >= 0 ? minute / 1440 : (minute - 1439) / 1440;
  const QDate date = QDate(1970, 1, 1).addDays(day);
  const QTime time = QTime(0, 0).addSecs(static_cast<int>((minute - day * 1440) * 60));
  return QDateTime(date, time).toMSecsSinceEpoch();
}

// Keeps the first and last point and, between them, the lowest and highest of each stretch, in order.
std::vector<ui::ChartPoint> CurvePoints(const std::vector<CurvePoint>& curve) {
  std::vector<ui::ChartPoint> points;
  auto point = [](const CurvePoint& p) {
    // Profit is stored scaled; dividing by kProfitScale gives units for the chart.
    return ui::ChartPoint{MinuteToMsecs(p.minute), static_cast<double>(p.cumulative) / kProfitScale};
  };
  if (curve.size() <= kMostCurvePoints) {
    for (const CurvePoint& p : curve) points.push_back(point(p));
    return points;
  }
  // Worked example: a curve of 1202 points keeps its first and last points and splits the 1200
  // inner points into 600 stretches of 2. Each stretch adds its lowest and highest points, so the
  // result never exceeds 1202 points.
  const std::size_t buckets = kMostCurvePoints / 2;
  points.push_back(point(curve.front()));
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::size_t begin = 1 + (curve.size() - 2) * b / buckets;
    const std::size_t end = 1 + (curve.size() - 2) * (b + 1) / buckets;
    if (begin >= end) continue;
    auto [low, high] = std::minmax_element(
        curve.begin() + static_cast<std::ptrdiff_t>(begin), curve.begin() + static_cast<std::ptrdiff_t>(end),
        [](const CurvePoint& a, const CurvePoint& b) { return a.cumulative < b.cumulative; });
    // minmax_element returns positions, so the swap puts whichever point came first in the curve
    // first, which keeps time order.
    if (low > high) std::swap(low, high);
    points.push_back(point(*low));
    if (high != low) points.push_back(point(*high));
  }
  points.push_back(point(curve.back()));
  return points;
}

// Drops the last character of HitRate's text and parses the rest as the bar height.
double HitRateValue(const Tally& tally) {
  const std::string text = tally.HitRate();
  return QString::fromStdString(text.substr(0, text.size() - 1)).toDouble();
}

QTableView* NewTable(QWidget* parent, TrackTableModel* model, const char* name) {
  auto* view = new QTableView(parent);
  view->setObjectName(QString::fromUtf8(name));
  view->setModel(model);
  view->setFont(ui::UiFont(kTextPx));
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setWordWrap(false);
  view->verticalHeader()->hide();
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The row height is fixed from the font, so the view never measures rows.
  view->verticalHeader()->setDefaultSectionSize(QFontMetrics(ui::UiFont(kTextPx)).height() + 6);
  view->horizontalHeader()->setFont(ui::UiFont(kTextPx));
  // Fixed widths: measuring the contents of a hundred thousand rows would take longer than computing them.
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  view->horizontalHeader()->setStretchLastSection(true);
  const bool tips = model->TableKind() == TrackTableModel::Kind::kUnpriced;
  // Each table gets one width fewer than it has columns (7 of 8, 12 of 13); the last column
  // stretches to fill the view.
  const std::vector<int> widths = tips ? std::vector<int>{120, 100, 150, 150, 150, 70, 60}
                                       : std::vector<int>{150, 50, 44, 44, 44, 44, 44, 44, 66, 66, 86, 86};
  for (std::size_t c = 0; c < widths.size(); ++c) view->setColumnWidth(static_cast<int>(c), widths[c]);
  return view;
}

}  // namespace

TrackRecordWindow::TrackRecordWindow(std::string historyFile, ui::MessageService& messages, QWidget* parent)
    : QDialog(parent), historyFile_(std::move(historyFile)), messages_(messages) {
  ui::ApplySkin(this);
  setObjectName(QLatin1String(kObjectName));
  setWindowTitle(QStringLiteral("战绩统计"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  resize(960, 700);

  auto* layout = new QVBoxLayout(this);
  source_ = PlainLabel(this, "TrackRecordSource");
  source_->setWordWrap(true);
  layout->addWidget(source_);
  auto* figuresArea = new QWidget(this);
  BuildFigures(figuresArea);
  layout->addWidget(figuresArea);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("TrackRecordTabs"));
  auto* curvePage = new QWidget;
  auto* curveLayout = new QVBoxLayout(curvePage);
  auto* rangeRow = new QHBoxLayout;
  ranges_ = new QButtonGroup(this);
  // Each button's id is its day count from kRangeDays, so idClicked hands ShowRange the days
  // directly; 0 means the whole record.
  for (int i = 0; i < 4; ++i) {
    auto* button = new QPushButton(QString::fromUtf8(kRangeNames[i]), curvePage);
    button->setObjectName(QStringLiteral("TrackRange%1").arg(kRangeDays[i]));
    button->setCheckable(true);
    button->setMinimumWidth(72);
    button->setStyleSheet(QStringLiteral("QPushButton:checked { font-weight: bold; background: #cfe0f7; }"));
    ranges_->addButton(button, kRangeDays[i]);
    rangeRow->addWidget(button);
  }
  connect(ranges_, &QButtonGroup::idClicked, this, &TrackRecordWindow::ShowRange);
  rangeCaption_ = PlainLabel(curvePage, "TrackRangeCaption");
  rangeRow->addSpacing(12);
  rangeRow->addWidget(rangeCaption_, 1);
  curveLayout->addLayout(rangeRow);
  profitChart_ = new ui::Chart(curvePage);
  profitChart_->setObjectName(QStringLiteral("TrackProfitChart"));
  curveLayout->addWidget(profitChart_, 1);
  tabs_->addTab(curvePage, QStringLiteral("盈亏曲线"));
  monthChart_ = new ui::Chart;
  monthChart_->setObjectName(QStringLiteral("TrackMonthChart"));
  tabs_->addTab(monthChart_, QStringLiteral("每月命中率"));
  const std::pair<TrackTableModel::Kind, const char*> tables[] = {
      {TrackTableModel::Kind::kMonths, "按月份"},
      {TrackTableModel::Kind::kCompetitions, "按赛事"},
      {TrackTableModel::Kind::kLines, "按盘口"},
      {TrackTableModel::Kind::kUnpriced, "未计盈亏"},
  };
  // The window owns the models. Their order in tables_ is the tab order, and Reload gives each of
  // them the same record.
  for (const auto& [kind, title] : tables) {
    auto* model = new TrackTableModel(kind, this);
    tables_.push_back(model);
    tabs_->addTab(NewTable(tabs_, model, title), QString::fromUtf8(title));
  }
  layout->addWidget(tabs_, 1);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* exportRecords = buttons->addButton(QStringLiteral("导出记录…"), QDialogButtonBox::ActionRole);
  QPushButton* exportTables = buttons->addButton(QStringLiteral("导出表格…"), QDialogButtonBox::ActionRole);
  QPushButton* reload = buttons->addButton(QStringLiteral("刷新"), QDialogButtonBox::ActionRole);
  QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
  exportRecords->setObjectName(QStringLiteral("TrackExportRecords"));
  exportTables->setObjectName(QStringLiteral("TrackExportTables"));
  reload->setObjectName(QStringLiteral("TrackReload"));
  // Both export buttons share one dialog flow and differ only in which CSV is built.
  connect(exportRecords, &QPushButton::clicked, this, [this] { AskAndExport(true); });
  connect(exportTables, &QPushButton::clicked, this, [this] { AskAndExport(false); });
  connect(reload, &QPushButton::clicked, this, &TrackRecordWindow::Reload);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons);

  watcher_ = new QFileSystemWatcher(this);
  // The file is replaced through a rename, so its folder is watched and the file's stamp compared.
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    // Any file in the folder can trigger this signal. Reloading only when the history file's
    // modification time differs from the one Reload saw skips unrelated changes.
    if (QFileInfo(QFile::decodeName(historyFile_.c_str())).lastModified().toMSecsSinceEpoch() != seenStamp_)
      Reload();
  });
  // This runs last because it fills every label, chart and model built above. It starts on the
  // whole record, since rangeDays_ begins at 0.
  Reload();
}

TrackRecordWindow::~TrackRecordWindow() = default;

void TrackRecordWindow::BuildFigures(QWidget* area) {
  auto* grid = new QVBoxLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  figures_ = PlainLabel(area, "TrackFigures");
  runs_ = PlainLabel(area, "TrackRuns");
  unpriced_ = PlainLabel(area, "TrackUnpriced");
  unpriced_->setWordWrap(true);
  auto* rules = PlainLabel(area, "TrackRules");
  rules->setWordWrap(true);
  rules->setText(QStringLiteral(
      "计算方法：每场推介按1单位计，p为推荐项的价格（净赔率）。赢 +p，赢半 +p/2，走 0（退回本金），输半 "
      "−0.5，"
      "输 −1；投资回报率 = 盈亏 ÷ 计价场次。命中率 =（赢 + 0.5×赢半）÷（赢 + 0.5×赢半 + 输 + 0.5×输半），"
      "走不计入。连红、连黑按结算先后计，赢半算红、输半算黑，走与其他结果不中断连续。"
      "没有可用价格的推介计入场次和命中率，但不计盈亏。"));
  for (QLabel* label : {figures_, runs_, unpriced_, rules}) grid->addWidget(label);
}

void TrackRecordWindow::Reload() {
  const QFileInfo info(QFile::decodeName(historyFile_.c_str()));
  // The stamp is taken before the read, so a write that lands during the read leaves a newer time
  // for the next folder change to catch. A missing file stores -1.
  seenStamp_ = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
  // A fresh record replaces the old one. A model still drawing the old one keeps it alive through
  // the shared pointer until SetRecord swaps it.
  record_ = std::make_shared<const TrackRecord>(ComputeTrackRecord(RecordFile(historyFile_).Read()));
  for (TrackTableModel* model : tables_) model->SetRecord(record_);
  ShowFigures();
  ShowMonthChart();
  // Redraws the curve for the range last chosen, so a reload keeps the user's button.
  ShowRange(rangeDays_);
  WatchFile();
}

void TrackRecordWindow::WatchFile() {
  const QString folder = QFileInfo(QFile::decodeName(historyFile_.c_str())).absolutePath();
  if (!watcher_->directories().contains(folder)) watcher_->addPath(folder);
}

void TrackRecordWindow::ShowFigures() {
  const TrackRecord& r = *record_;
  const Tally& all = r.all;
  source_->setText(
      QStringLiteral("历史记录文件：%1（%2 条记录%3）")
          .arg(QFile::decodeName(historyFile_.c_str()))
          .arg(all.records)
          .arg(r.skippedLines > 0 ? QStringLiteral("，%1 行损坏，已跳过").arg(r.skippedLines) : QString()));
  figures_->setText(
      QStringLiteral("场次 %1    赢 %2    赢半 %3    走 %4    输 %5    输半 %6    其他 %7    "
                     "命中率 %8\n计价场次 %9    盈亏 %10 单位    投资回报率 %11    平均价格 %12")
          .arg(all.records)
          .arg(all.counts.win)
          .arg(all.counts.halfWin)
          .arg(all.counts.push)
          .arg(all.counts.loss)
          .arg(all.counts.halfLoss)
          .arg(all.other)
          .arg(QString::fromStdString(all.HitRate()))
          .arg(all.priced)
          .arg(ProfitWords(all), RoiWords(all), QString::fromStdString(all.AveragePriceText())));
  QString current = QStringLiteral("无");
  // The loss run is checked last, so it is the one shown when both counts are above zero.
  if (r.runs.currentWin > 0) current = QStringLiteral("连红 %1 场").arg(r.runs.currentWin);
  if (r.runs.currentLoss > 0) current = QStringLiteral("连黑 %1 场").arg(r.runs.currentLoss);
  runs_->setText(QStringLiteral("最长连红 %1 场    最长连黑 %2 场    当前 %3")
                     .arg(r.runs.longestWin)
                     .arg(r.runs.longestLoss)
                     .arg(current));
  QStringList reasons;
  long long total = 0;
  // Index 0 of the unpriced counts is left out. Each other issue with a count adds its text and
  // number to the list, and their sum decides which sentence is shown.
  for (std::size_t i = 1; i < kPriceIssueCount; ++i) {
    if (r.unpriced[i] == 0) continue;
    total += r.unpriced[i];
    reasons << QStringLiteral("%1 %2 场")
                   .arg(Text(PriceIssueText(static_cast<PriceIssue>(i))))
                   .arg(r.unpriced[i]);
  }
  unpriced_->setText(total == 0 ? QStringLiteral("每场推介都有可用价格。")
                                : QStringLiteral("未计盈亏 %1 场（%2），见“未计盈亏”一页。")
                                      .arg(total)
                                      .arg(reasons.join(QStringLiteral("，"))));
}

void TrackRecordWindow::ShowRange(int days) {
  // The range is stored before drawing so that Reload can redraw the same one.
  rangeDays_ = days;
  if (QAbstractButton* button = ranges_->button(days)) button->setChecked(true);
  const CurveRange range = CurveOfLastDays(*record_, days);
  // Days not in kRangeDays give index 4 from find, which min clamps to the last caption, 全部.
  const int index = static_cast<int>(std::find(std::begin(kRangeDays), std::end(kRangeDays), days) -
                                     std::begin(kRangeDays));
  const QString name = QString::fromUtf8(kRangeNames[std::min(index, 3)]);
  // A range without priced tips still gets a caption, and the chart still receives the range's
  // points.
  if (range.tips == 0) {
    rangeCaption_->setText(QStringLiteral("%1：没有计价的推介").arg(name));
  } else {
    rangeCaption_->setText(QStringLiteral("%1（截至最近一场）：计价 %2 场，盈亏 %3 单位")
                               .arg(name)
                               .arg(range.tips)
                               .arg(QString::fromStdString(FixedTwo(range.profit, kProfitScale, true))));
  }
  ui::ChartLine line;
  line.name = QStringLiteral("累计盈亏");
  line.points = CurvePoints(range.points);
  profitChart_->ShowLines(QStringLiteral("累计盈亏（单位）"), {line}, QStringLiteral("单位"));
}

void TrackRecordWindow::ShowMonthChart() {
  QStringList months;
  std::vector<double> rates;
  // byMonth runs newest first, so prepending lays the chosen months out oldest to newest along the
  // axis. The undated group is skipped, and the loop stops after 24 named months.
  for (const TrackGroup& g : record_->byMonth) {
    if (g.key.empty()) continue;
    months.prepend(QString::fromStdString(g.key));
    rates.insert(rates.begin(), HitRateValue(g.tally));
    if (static_cast<std::size_t>(months.size()) == kMostMonthBars) break;
  }
  monthChart_->ShowBars(QStringLiteral("每月命中率（%）"), months, rates, QStringLiteral("命中率（%）"), 100);
}

QString TrackRecordWindow::FiguresText() const {
  return figures_->text() + QLatin1Char('\n') + runs_->text() + QLatin1Char('\n') + unpriced_->text();
}

void TrackRecordWindow::AskAndExport(bool records) {
  QFileDialog dialog(this, records ? QStringLiteral("导出记录") : QStringLiteral("导出表格"));
  dialog.setObjectName(QStringLiteral("TrackExportDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QStringLiteral("CSV 文件 (*.csv)"));
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  dialog.selectFile(records ? QStringLiteral("战绩记录.csv") : QStringLiteral("战绩统计.csv"));
  // A cancelled dialog or an empty selection exports nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().front();
  // The write result is left to Export, which reports failures itself.
  if (records) {
    ExportRecords(path);
  } else {
    ExportTables(path);
  }
}

bool TrackRecordWindow::ExportRecords(const QString& path) { return Export(path, TrackRecordCsv(*record_)); }

bool TrackRecordWindow::ExportTables(const QString& path) { return Export(path, TrackTablesCsv(*record_)); }

bool TrackRecordWindow::Export(const QString& path, const std::string& csv) {
  // The path is encoded to the local 8-bit file name form for the std::string writer.
  const std::string target = QFile::encodeName(path).toStdString();
  // The history file is the only copy of what the server pushed: an export never takes its place.
  const bool history = QFileInfo(path).canonicalFilePath() ==
                           QFileInfo(QFile::decodeName(historyFile_.c_str())).canonicalFilePath() &&
                       QFileInfo::exists(path);
  // A match with the history file and a failed write both end in the same message and return
  // false.
  if (history || !settings::WriteWholeFileAtomically(target, csv)) {
    messages_.Show(this, QStringLiteral("无法写入文件：%1").arg(path));
    return false;
  }
  return true;
}

TrackRecordWindow* OpenTrackRecord(QWidget* parent, const std::string& historyFile,
                                   ui::MessageService& messages) {
  // Only a direct child with kObjectName counts. An open window keeps the history file it was
  // built with, so a later historyFile argument matters only once that window has been closed.
  auto* window = parent->findChild<TrackRecordWindow*>(QLatin1String(TrackRecordWindow::kObjectName),
                                                       Qt::FindDirectChildrenOnly);
  if (window == nullptr) {
    window = new TrackRecordWindow(historyFile, messages, parent);
    // Closing deletes the window, so the next open builds a new one that reads the file afresh.
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void AddTrackRecordMenu(QTableView* historyGrid, std::function<void()> open) {
  historyGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(historyGrid, &QWidget::customContextMenuRequested, historyGrid,
                   [historyGrid, open = std::move(open)](const QPoint& pos) {
                     // A new menu is made for each request and freed when it closes; parenting it
                     // to the grid also frees it along with the grid.
                     auto* menu = new QMenu(historyGrid);
                     menu->setObjectName(QStringLiteral("HistoryGridMenu"));
                     menu->setAttribute(Qt::WA_DeleteOnClose);
                     // The grid is the action's context object, so the call to open is dropped
                     // once the grid is gone.
                     menu->addAction(QStringLiteral("战绩统计"), historyGrid, open);
                     // The position arrives in viewport coordinates, hence the viewport's mapping
                     // to the screen.
                     menu->popup(historyGrid->viewport()->mapToGlobal(pos));
                   });
}

}  // namespace qarnis::tips
