/*
 * Shows one match's recorded odds history as three step charts, one per market, under a caption
 * with the teams, the time the match was first seen and the number of changes. Each redraw reads
 * the model afresh, driven by a timer every kRedrawMs. Through the QPointer, a deleted model shows
 * the no-record caption. OpenLineChart keeps one window per match under a parent by naming each
 * window after its match id.
 */
#include "live/LineChartWindow.h"

#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "live/LineHistory.h"
#include "live/LiveListModel.h"
#include "ui/Chart.h"
#include "ui/GbkQt.h"
#include "ui/Skin.h"

namespace qarnis::live {
namespace {

struct Market {
  const char* title;
  const char* names[3];
  LineValue values[3];
};

// The entries follow chart order: Asian, over/under, Europe. Each entry pairs a series name with
// the LineValue it plots.
const Market kMarkets[3] = {
    {"亚洲盘口", {"盘口", "主队水位", "客队水位"}, {kAsianLine, kAsianBefore, kAsianAfter}},
    {"大小球", {"盘口", "大球水位", "小球水位"}, {kOverUnderLine, kOverUnderBefore, kOverUnderAfter}},
    {"欧洲赔率", {"主胜", "平局", "客胜"}, {kEurope1, kEurope2, kEurope3}},
};

QString ObjectNameFor(const std::string& matchId) {
  return QStringLiteral("LineChart-") + QString::fromStdString(matchId);
}

}  // namespace

LineChartWindow::LineChartWindow(LiveListModel* model, std::string matchId, QWidget* parent)
    : QDialog(parent), model_(model), matchId_(std::move(matchId)), timer_(new QTimer(this)) {
  ui::ApplySkin(this);
  setObjectName(ObjectNameFor(matchId_));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  resize(720, 700);
  auto* layout = new QVBoxLayout(this);
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("LineChartCaption"));
  caption_->setTextFormat(Qt::PlainText);
  caption_->setFont(ui::UiFont(13));
  caption_->setWordWrap(true);
  layout->addWidget(caption_);
  for (ui::Chart*& chart : charts_) {
    chart = new ui::Chart(this);
    layout->addWidget(chart, 1);
  }
  timer_->setInterval(kRedrawMs);
  connect(timer_, &QTimer::timeout, this, &LineChartWindow::Redraw);
  timer_->start();
  // Draws at once instead of waiting for the first timer tick.
  Redraw();
}

void LineChartWindow::Redraw() {
  const LineHistory::Track* track = model_ != nullptr ? model_->Lines().Find(matchId_) : nullptr;
  QString teams;
  if (model_ != nullptr) {
    const std::size_t row = model_->Rows().Find(matchId_);
    if (row != LiveRows::npos) {
      const LiveRow& cells = model_->Rows().Row(row);
      teams = ui::ToQ(cells[3]) + QStringLiteral(" VS ") + ui::ToQ(cells[5]);
    }
  }
  setWindowTitle(QStringLiteral("盘口走势 ") + teams);
  if (track == nullptr) {
    caption_->setText(QStringLiteral("%1：没有这场比赛的盘口记录。").arg(teams));
    for (ui::Chart* chart : charts_) chart->ShowLines(QString(), {}, QString());
    return;
  }
  // Snapshot times are seconds after firstSeen, so each point is firstMs plus that offset in
  // milliseconds.
  const qint64 firstMs = track->firstSeen * 1000;
  caption_->setText(
      QStringLiteral("%1　自 %2 起，变化 %3 次（数值在两次变化之间保持不变）")
          .arg(teams, QDateTime::fromMSecsSinceEpoch(firstMs).toString(QStringLiteral("MM-dd HH:mm")))
          .arg(track->snapshots.size() - 1));
  for (int m = 0; m < 3; ++m) {
    std::vector<ui::ChartLine> lines;
    for (int v = 0; v < 3; ++v) {
      ui::ChartLine line;
      line.name = QString::fromUtf8(kMarkets[m].names[v]);
      line.steps = true;
      // Values hold until their next change, so each series is drawn as steps up to the last time
      // the match was seen.
      line.extendTo = track->lastSeen * 1000;
      // The handicap and over/under lines move by quarters, their prices by hundredths: two scales.
      line.rightAxis = m < 2 && v == 0;
      for (const LineSnapshot& s : track->snapshots) {
        const std::int32_t value = s.values[kMarkets[m].values[v]];
        // A missing value adds no point, so the series skips that snapshot.
        if (value == kMissingValue) continue;
        // Converts thousandths back to units: 2250 plots as 2.25.
        line.points.push_back({firstMs + static_cast<qint64>(s.second) * 1000, value / 1000.0});
      }
      lines.push_back(std::move(line));
    }
    charts_[m]->ShowLines(QString::fromUtf8(kMarkets[m].title), lines,
                          m < 2 ? QStringLiteral("水位") : QStringLiteral("赔率"));
  }
}

LineChartWindow* OpenLineChart(QWidget* parent, LiveListModel* model, const std::string& matchId) {
  // Only direct children are searched, matching the object name the constructor sets.
  auto* window = parent->findChild<LineChartWindow*>(ObjectNameFor(matchId), Qt::FindDirectChildrenOnly);
  if (window == nullptr) {
    window = new LineChartWindow(model, matchId, parent);
    // Closing deletes the window, so the next open builds a new one.
    window->setAttribute(Qt::WA_DeleteOnClose);
  } else {
    // An open window is brought up to date now rather than at its next tick.
    window->Redraw();
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace qarnis::live
