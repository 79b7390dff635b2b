#pragma once
// The one door to the chart library: lines over time and bars by category, drawn in a widget of our own.
// Nothing else includes the library's headers, so another library would be a change of this file pair.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

namespace qarnis::ui {

struct ChartPoint {
  qint64 msecs = 0;  // milliseconds since the epoch, shown in local time
  double value = 0;
};

struct ChartLine {
  QString name;
  std::vector<ChartPoint> points;
  bool steps = false;      // the value holds until the next point (odds change at an instant)
  qint64 extendTo = 0;     // with steps: the last value is drawn on up to this time
  bool rightAxis = false;  // on a value axis of its own at the right (a line beside its prices)
};

class Chart : public QWidget {
  Q_OBJECT
 public:
  explicit Chart(QWidget* parent = nullptr);
  ~Chart() override;

  // Lines against time. `valueFormat` is a printf format for the value axis ("%.2f").
  void ShowLines(const QString& title, const std::vector<ChartLine>& lines, const QString& valueTitle,
                 const QString& valueFormat = QStringLiteral("%.2f"));
  // One bar per category, on a value axis from 0 to `maximum`.
  void ShowBars(const QString& title, const QStringList& categories, const std::vector<double>& values,
                const QString& valueTitle, double maximum);

  // What is drawn now, or is drawn as soon as the chart comes into view.
  QString Title() const;
  int SeriesCount() const;
  int PointCount() const;  // points of every line, or bars

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace qarnis::ui
