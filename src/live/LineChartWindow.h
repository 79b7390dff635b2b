#pragma once
// "盘口走势": one match's Asian line and prices, over/under line and prices and European odds over the time
// the client has watched it, drawn from the live list's line history and redrawn while the window is open.
#include <QDialog>
#include <QPointer>
#include <string>

class QLabel;
class QTimer;

namespace qarnis::ui {
class Chart;
}

namespace qarnis::live {

class LiveListModel;

class LineChartWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kRedrawMs = 5000;

  LineChartWindow(LiveListModel* model, std::string matchId, QWidget* parent = nullptr);

  // Draws the match's history as the model holds it now.
  void Redraw();
  const std::string& MatchId() const { return matchId_; }
  ui::Chart* AsianChart() const { return charts_[0]; }
  ui::Chart* OverUnderChart() const { return charts_[1]; }
  ui::Chart* EuropeChart() const { return charts_[2]; }

 private:
  QPointer<LiveListModel> model_;
  std::string matchId_;
  QLabel* caption_ = nullptr;
  ui::Chart* charts_[3] = {};
  QTimer* timer_ = nullptr;
};

// Opens the window of the match over `parent`, or brings forward the one already open for it.
LineChartWindow* OpenLineChart(QWidget* parent, LiveListModel* model, const std::string& matchId);

}  // namespace qarnis::live
