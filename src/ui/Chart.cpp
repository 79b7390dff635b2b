#include "ui/Chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>

#include "ui/Skin.h"

namespace qarnis::ui {

namespace {

constexpr int kTitlePx = 14;
constexpr int kLabelPx = 12;

// A fresh chart in the client's fonts; the view takes it over and deletes the one before.
QChart* NewChart(const QString& title) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->setTitleFont(UiFont(kTitlePx, true));
  chart->legend()->setFont(UiFont(kLabelPx));
  chart->legend()->setAlignment(Qt::AlignBottom);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setMargins(QMargins(4, 4, 4, 4));
  return chart;
}

void StyleAxis(QAbstractAxis* axis, const QString& title) {
  axis->setLabelsFont(UiFont(kLabelPx));
  axis->setTitleFont(UiFont(kLabelPx));
  axis->setTitleText(title);
}

// Labels fine enough to tell the ticks of the span apart.
QString TimeFormat(qint64 spanMsecs) {
  constexpr qint64 kHour = 3600 * 1000;
  if (spanMsecs <= kHour) return QStringLiteral("HH:mm:ss");
  if (spanMsecs <= 24 * kHour) return QStringLiteral("HH:mm");
  if (spanMsecs <= 7 * 24 * kHour) return QStringLiteral("MM-dd HH:mm");
  return QStringLiteral("yyyy-MM-dd");
}

struct ValueRange {
  double low = std::numeric_limits<double>::max();
  double high = std::numeric_limits<double>::lowest();
  void Add(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // Round ticks (1, 2 or 5 times a power of ten) around the values; a flat line still gets a band.
  // The axis' own applyNiceNumbers cuts short its labels around zero in this Qt.
  void ApplyTo(QValueAxis* axis) const {
    if (low > high) return;
    const double pad = std::max((high - low) * 0.08, 0.05);
    const double rough = (high - low + 2 * pad) / 4;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * power;
    for (double factor : {1.0, 2.0, 5.0}) {
      if (factor * power >= rough) {
        step = factor * power;
        break;
      }
    }
    const double from = std::floor((low - pad) / step) * step;
    const double to = std::ceil((high + pad) / step) * step;
    axis->setRange(from, to);
    axis->setTickCount(static_cast<int>(std::lround((to - from) / step)) + 1);
  }
};

QChart* LinesChart(const QString& title, const std::vector<ChartLine>& lines, const QString& valueTitle,
                   const QString& valueFormat) {
  qint64 first = std::numeric_limits<qint64>::max();
  qint64 last = std::numeric_limits<qint64>::min();
  ValueRange left;
  ValueRange right;
  const ChartLine* rightLine = nullptr;
  int points = 0;
  for (const ChartLine& line : lines) {
    if (line.points.empty()) continue;
    if (line.rightAxis && rightLine == nullptr) rightLine = &line;
    for (const ChartPoint& p : line.points) {
      first = std::min(first, p.msecs);
      last = std::max(last, p.msecs);
      (line.rightAxis ? right : left).Add(p.value);
    }
    if (line.steps) last = std::max(last, line.extendTo);
    points += static_cast<int>(line.points.size());
  }
  // A single moment still gets a span to sit in.
  if (points > 0 && last - first < 60 * 1000) last = first + 60 * 1000;

  // The axes get their ranges before they join the chart: labels are measured when they join, and a
  // label wider than the default range's would be cut short.
  QChart* chart = NewChart(title);
  auto* timeAxis = new QDateTimeAxis;
  StyleAxis(timeAxis, QString());
  auto* valueAxis = new QValueAxis;
  StyleAxis(valueAxis, valueTitle);
  valueAxis->setLabelFormat(valueFormat);
  QValueAxis* rightAxis = nullptr;
  if (points > 0) {
    timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    timeAxis->setFormat(TimeFormat(last - first));
    left.ApplyTo(valueAxis);
  }
  chart->addAxis(timeAxis, Qt::AlignBottom);
  chart->addAxis(valueAxis, Qt::AlignLeft);
  if (rightLine != nullptr) {
    rightAxis = new QValueAxis;
    StyleAxis(rightAxis, rightLine->name);
    rightAxis->setLabelFormat(valueFormat);
    rightAxis->setGridLineVisible(false);
    right.ApplyTo(rightAxis);
    chart->addAxis(rightAxis, Qt::AlignRight);
  }
  for (const ChartLine& line : lines) {
    if (line.points.empty()) continue;
    auto* series = new QLineSeries;
    series->setName(line.name);
    for (std::size_t i = 0; i < line.points.size(); ++i) {
      const ChartPoint& p = line.points[i];
      if (line.steps && i > 0) series->append(static_cast<qreal>(p.msecs), line.points[i - 1].value);
      series->append(static_cast<qreal>(p.msecs), p.value);
    }
    if (line.steps && line.extendTo > line.points.back().msecs)
      series->append(static_cast<qreal>(line.extendTo), line.points.back().value);
    chart->addSeries(series);
    series->attachAxis(timeAxis);
    series->attachAxis(line.rightAxis ? rightAxis : valueAxis);
  }
  chart->legend()->setVisible(lines.size() > 1);
  return chart;
}

QChart* BarsChart(const QString& title, const QStringList& categories, const std::vector<double>& values,
                  const QString& valueTitle, double maximum) {
  QChart* chart = NewChart(title);
  auto* set = new QBarSet(valueTitle);
  for (double v : values) set->append(v);
  auto* series = new QBarSeries;
  series->append(set);
  series->setLabelsVisible(values.size() <= 12);
  series->setLabelsFormat(QStringLiteral("@value"));
  series->setLabelsPrecision(4);
  chart->addSeries(series);
  auto* categoryAxis = new QBarCategoryAxis;
  categoryAxis->append(categories);
  auto* valueAxis = new QValueAxis;
  valueAxis->setRange(0, maximum);
  valueAxis->setLabelFormat(QStringLiteral("%d"));
  StyleAxis(categoryAxis, QString());
  StyleAxis(valueAxis, valueTitle);
  chart->addAxis(categoryAxis, Qt::AlignBottom);
  chart->addAxis(valueAxis, Qt::AlignLeft);
  series->attachAxis(categoryAxis);
  series->attachAxis(valueAxis);
  chart->legend()->setVisible(false);
  return chart;
}

int LinePoints(const std::vector<ChartLine>& lines) {
  int points = 0;
  for (const ChartLine& line : lines) points += static_cast<int>(line.points.size());
  return points;
}

}  // namespace

struct Chart::Parts {
  QChartView* view = nullptr;
  int points = 0;
  // The chart asked for while this widget is hidden (a page in the back, a window not yet shown): laying
  // out a chart takes milliseconds, so it is built when it comes into view.
  std::function<QChart*()> pending;

  void Ask(int count, std::function<QChart*()> build, bool visible) {
    points = count;
    pending = std::move(build);
    if (visible) Build();
  }
  // The view does not delete the chart it gives up; redrawn every few seconds, the old one would pile up.
  void Build() {
    if (!pending) return;
    const std::function<QChart*()> build = std::move(pending);
    pending = nullptr;
    QChart* old = view->chart();
    view->setChart(build());
    delete old;
  }
};

Chart::Chart(QWidget* parent) : QWidget(parent), parts_(std::make_unique<Parts>()) {
  parts_->view = new QChartView(NewChart(QString()), this);
  parts_->view->setRenderHint(QPainter::Antialiasing);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(parts_->view);
}

Chart::~Chart() = default;

void Chart::ShowLines(const QString& title, const std::vector<ChartLine>& lines, const QString& valueTitle,
                      const QString& valueFormat) {
  parts_->Ask(
      LinePoints(lines), [=] { return LinesChart(title, lines, valueTitle, valueFormat); }, isVisible());
}

void Chart::ShowBars(const QString& title, const QStringList& categories, const std::vector<double>& values,
                     const QString& valueTitle, double maximum) {
  parts_->Ask(
      static_cast<int>(values.size()),
      [=] { return BarsChart(title, categories, values, valueTitle, maximum); }, isVisible());
}

void Chart::showEvent(QShowEvent* event) {
  parts_->Build();
  QWidget::showEvent(event);
}

QString Chart::Title() const {
  parts_->Build();
  return parts_->view->chart()->title();
}

int Chart::SeriesCount() const {
  parts_->Build();
  return static_cast<int>(parts_->view->chart()->series().size());
}

int Chart::PointCount() const { return parts_->points; }

}  // namespace qarnis::ui
