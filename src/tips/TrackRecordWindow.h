#pragma once
// "战绩统计": the track record of every tip in the history file, for any account and before a login too.
// The figures come from ComputeTrackRecord; the window shows them, charts the profit and the monthly hit
// rate, lists the tables and exports them as CSV. It reads the file again whenever the file changes.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "tips/TrackRecord.h"

class QButtonGroup;
class QFileSystemWatcher;
class QLabel;
class QTableView;
class QTabWidget;

namespace qarnis::ui {
class Chart;
class MessageService;
}  // namespace qarnis::ui

namespace qarnis::tips {

class TrackTableModel;

class TrackRecordWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kObjectName = "TrackRecordWindow";
  static constexpr int kRangeDays[4] = {7, 30, 90, 0};  // the range buttons; 0: all

  TrackRecordWindow(std::string historyFile, ui::MessageService& messages, QWidget* parent = nullptr);
  ~TrackRecordWindow() override;

  // Reads the history file again and shows what it holds now.
  void Reload();
  const TrackRecord& Record() const { return *record_; }

  // The profit curve of the last `days` days (0: all), as the range buttons choose it.
  void ShowRange(int days);
  int Range() const { return rangeDays_; }

  // Write the CSV files; a failure is said in a message box.
  bool ExportRecords(const QString& path);
  bool ExportTables(const QString& path);

  ui::Chart* ProfitChart() const { return profitChart_; }
  ui::Chart* MonthChart() const { return monthChart_; }
  QString FiguresText() const;

 private:
  void BuildFigures(QWidget* area);
  void ShowFigures();
  void ShowMonthChart();
  void AskAndExport(bool records);
  bool Export(const QString& path, const std::string& csv);
  void WatchFile();

  std::string historyFile_;
  ui::MessageService& messages_;
  std::shared_ptr<const TrackRecord> record_;
  int rangeDays_ = 0;
  QLabel* source_ = nullptr;
  QLabel* figures_ = nullptr;
  QLabel* runs_ = nullptr;
  QLabel* unpriced_ = nullptr;
  QLabel* rangeCaption_ = nullptr;
  QButtonGroup* ranges_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  ui::Chart* profitChart_ = nullptr;
  ui::Chart* monthChart_ = nullptr;
  std::vector<TrackTableModel*> tables_;
  QFileSystemWatcher* watcher_ = nullptr;
  qint64 seenStamp_ = -1;
};

// Opens the window over `parent`, or brings forward the one already open.
TrackRecordWindow* OpenTrackRecord(QWidget* parent, const std::string& historyFile,
                                   ui::MessageService& messages);

// "战绩统计" in the context menu of the history grid, opening the window through `open`.
void AddTrackRecordMenu(QTableView* historyGrid, std::function<void()> open);

}  // namespace qarnis::tips
