// The track record of 100,000 history records: the computation alone, and the window reading the file,
// computing, filling its tables and charts and painting them (goal: under 100 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "settings/FileIo.h"
#include "text/GbkText.h"
#include "tips/TrackRecord.h"
#include "tips/TrackRecordWindow.h"
#include "ui/MessageService.h"

namespace {

using qarnis::text::Utf8ToGbk;

// Newest first, a tip every few hours over about three years: 60 competitions, quarter lines, both picks,
// now and then a pick without a price or a damaged line, as a long-lived history file holds them.
std::string HistoryText(int records) {
  static const char* kResults[] = {"赢", "赢半", "走", "输", "输半"};
  static const char* kLines[] = {"平手", "平/半", "半球", "半/一", "一球", "受半球", "受一球"};
  std::mt19937 random(2015);
  std::string out;
  const std::string comma = Utf8ToGbk("，");
  long long minute = 28'000'000;  // 2023
  for (int i = 0; i < records; ++i) {
    minute -= 500 + static_cast<long long>(random() % 200);
    const long long day = minute / 1440;
    const int month = static_cast<int>(day / 30 % 12) + 1;
    const int dayOfMonth = static_cast<int>(day % 28) + 1;
    char time[32];
    std::snprintf(time, sizeof time, "%02d-%02d %02lld:%02lld", month, dayOfMonth, minute % 1440 / 60,
                  minute % 60);
    char push[32];
    std::snprintf(push, sizeof push, "%d-%02d-%02d 10:00", 2026 - static_cast<int>(day / 360 % 3), month,
                  dayOfMonth);
    char prices[32];
    std::snprintf(prices, sizeof prices, "0.%02u|", 75 + static_cast<unsigned>(random() % 30));
    const std::string k = std::to_string(i % 60);
    out += Utf8ToGbk("联赛" + k) + comma + time + comma + Utf8ToGbk("主队" + k) + comma + "2:1" + comma +
           Utf8ToGbk("客队" + k) + comma + prices + Utf8ToGbk(kLines[random() % 7]) + "|0." +
           std::to_string(75 + random() % 30) + comma + "2.10|3.20|3.50" + comma + Utf8ToGbk("亚盘") + comma +
           Utf8ToGbk("欧赔") + comma + push + comma +
           (random() % 50 == 0 ? "12"
            : random() % 2     ? "11"
                               : "13") +
           comma + "21" + comma + Utf8ToGbk("完场") + comma + Utf8ToGbk(kResults[random() % 5]) + comma +
           "\\\\Qarnis//" + Utf8ToGbk("主队近期状态出色，客队主力伤停较多，看好主队。") + "\r\n";
    if (i % 5000 == 0) out += Utf8ToGbk("损坏，的，行") + "\r\n";
  }
  return out;
}

const std::string& History() {
  static const std::string text = HistoryText(100'000);
  return text;
}

void BM_TrackRecordCompute(benchmark::State& state) {
  for (auto _ : state) {
    const qarnis::tips::TrackRecord record = qarnis::tips::ComputeTrackRecord(History());
    benchmark::DoNotOptimize(record.all.profit);
  }
  state.counters["records"] = 100'000;
  state.counters["MB"] = static_cast<double>(History().size()) / 1e6;
}
BENCHMARK(BM_TrackRecordCompute)->Unit(benchmark::kMillisecond);

// What a press of "刷新" costs: the file read, the figures, the tables and charts filled and painted.
void BM_TrackRecordWindowReload(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / "qarnis-bench-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string file = folder + "/LTLiShiJiLu.txt";
  qarnis::settings::WriteWholeFileAtomically(file, History());
  qarnis::ui::QtMessageService messages;
  {
    qarnis::tips::TrackRecordWindow window(file, messages);
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("TrackRecordTabs"));
    tabs->setCurrentIndex(static_cast<int>(state.range(0)));
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
      window.Reload();
      window.repaint();
    }
    state.counters["records"] = static_cast<double>(window.Record().all.records);
  }
  std::filesystem::remove_all(folder);
}
// The tab shown: the profit curve, the monthly hit rate, the month table.
BENCHMARK(BM_TrackRecordWindowReload)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
