// One live-feed cycle on 2,000 matches: parsing, the join (one-pass and plain), the handicap words, and the
// live list model applying 2,000 rows; the line history of 2,000 matches over 12 hours of 5-second cycles
// (goal: under 30 MB) and the cycle applied and painted with that history behind it (goal: under 16 ms).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

#include "FeedGenerator.h"
#include "LiveJoinOracle.h"
#include "live/HandicapWords.h"
#include "live/LineHistory.h"
#include "live/LiveFeed.h"
#include "live/LiveListExtras.h"
#include "live/LiveListModel.h"
#include "settings/SettingsStore.h"

namespace {

constexpr int kMatches = 2000;
constexpr long long kStart = 1430000000;

struct Feeds {
  std::string odds;
  std::string matches;
};

const Feeds& CycleFeeds() {
  static const Feeds feeds = [] {
    const qarnis::demo::FeedGenerator generator(qarnis::demo::BuiltInFeedNames(), kMatches, kStart);
    return Feeds{generator.OddsBody(kStart + 1800), generator.MatchBody(kStart + 1800)};
  }();
  return feeds;
}

void BM_ParseAndJoin(benchmark::State& state) {
  const Feeds& feeds = CycleFeeds();
  for (auto _ : state) {
    const auto items = qarnis::live::ExtractOddsItems(feeds.odds);
    benchmark::DoNotOptimize(qarnis::live::BuildLiveMatches(items, feeds.matches));
  }
  state.counters["odds_bytes"] = static_cast<double>(feeds.odds.size());
  state.counters["match_bytes"] = static_cast<double>(feeds.matches.size());
}
BENCHMARK(BM_ParseAndJoin)->Unit(benchmark::kMillisecond);

void BM_ParseAndJoinPlain(benchmark::State& state) {
  const Feeds& feeds = CycleFeeds();
  for (auto _ : state) {
    const auto items = qarnis::live::ExtractOddsItems(feeds.odds);
    benchmark::DoNotOptimize(qarnis::live::BuildLiveMatchesPlain(items, feeds.matches));
  }
}
BENCHMARK(BM_ParseAndJoinPlain)->Unit(benchmark::kMillisecond);

void BM_HandicapWords(benchmark::State& state) {
  std::vector<std::string> lines;
  for (int i = 0; i < kMatches; ++i) lines.push_back(std::to_string((i % 25 - 8) * 0.25));
  for (auto _ : state)
    for (const std::string& line : lines) {
      benchmark::DoNotOptimize(qarnis::live::Goal2GoalCn(line));
      benchmark::DoNotOptimize(qarnis::live::Goal2GoalCn2(line));
    }
}
BENCHMARK(BM_HandicapWords)->Unit(benchmark::kMillisecond);

std::vector<qarnis::live::LiveMatch> CycleMatches() {
  const Feeds& feeds = CycleFeeds();
  return qarnis::live::BuildLiveMatches(qarnis::live::ExtractOddsItems(feeds.odds), feeds.matches);
}

// The frame the window's event loop paints after a cycle, at its dearest: the whole list, once. (The pending
// updates of the changed rows fold into it, as they do in the window.)
void PaintNextFrame(QTableView& view) {
  view.viewport()->update();
  QApplication::processEvents();
}

// A model shown in a view: the steady state, where every row of the cycle already exists.
void BM_ModelApplyExistingRows(benchmark::State& state) {
  const auto matches = CycleMatches();
  qarnis::live::LiveListModel model;
  QTableView view;
  qarnis::live::SetUpLiveList(&view, &model);
  view.resize(999, 651);
  view.show();
  for (const auto& m : matches) model.ApplyLiveMatch(m);
  QApplication::processEvents();
  for (auto _ : state) {
    for (const auto& m : matches) model.ApplyLiveMatch(m);
    state.PauseTiming();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(model.rowCount());
}
BENCHMARK(BM_ModelApplyExistingRows)->Unit(benchmark::kMillisecond);

// The first cycle: 2,000 rows inserted into an empty model shown in a view.
void BM_ModelApplyNewRows(benchmark::State& state) {
  const auto matches = CycleMatches();
  for (auto _ : state) {
    state.PauseTiming();
    auto model = std::make_unique<qarnis::live::LiveListModel>();
    QTableView view;
    qarnis::live::SetUpLiveList(&view, model.get());
    view.resize(999, 651);
    view.show();
    QApplication::processEvents();
    state.ResumeTiming();
    for (const auto& m : matches) model->ApplyLiveMatch(m);
    state.PauseTiming();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ModelApplyNewRows)->Unit(benchmark::kMillisecond);

// Painting the view after a cycle's updates: what the window thread does in the next frame.
void BM_ViewRepaintAfterCycle(benchmark::State& state) {
  const auto matches = CycleMatches();
  qarnis::live::LiveListModel model;
  QTableView view;
  qarnis::live::SetUpLiveList(&view, &model);
  view.resize(999, 651);
  view.show();
  for (const auto& m : matches) model.ApplyLiveMatch(m);
  QApplication::processEvents();
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& m : matches) model.ApplyLiveMatch(m);
    state.ResumeTiming();
    view.viewport()->repaint();
  }
}
BENCHMARK(BM_ViewRepaintAfterCycle)->Unit(benchmark::kMillisecond);

// A cycle with the list's extras at work: 2,000 rows shown through the league filter with 20 followed
// matches pinned on top, and 50 scores (the followed among them) changing in every cycle, so each cycle
// lights up 50 rows and announces the followed goals. `paint` adds the view's repaint to the timing.
void ModelApplyCycleWithExtras(benchmark::State& state, bool paint) {
  auto matches = CycleMatches();
  QTemporaryDir folder;
  qarnis::live::LiveListModel model;
  QTableView view;
  qarnis::settings::SettingsStore settings(folder.filePath(QStringLiteral("Winsetb.ini")).toStdString());
  qarnis::live::LiveListExtras extras(
      &view, &model, folder.filePath(QStringLiteral("LTGuanZhu.txt")).toStdString(), settings);
  view.resize(999, 651);
  view.show();
  // The changing matches: 50 already under way (a readable score), spread over the list; 20 of them followed.
  std::vector<std::size_t> changing;
  for (std::size_t i = 0; i < matches.size() && changing.size() < 50; i += 7)
    if (!matches[i].firstGoals.empty()) changing.push_back(i);
  for (const auto& m : matches) model.ApplyLiveMatch(m);
  for (std::size_t k = 0; k < 20; ++k) model.SetRowFollowed(static_cast<int>(changing[k]), true);
  extras.SetPinFollowed(true);
  extras.SetLeagueShown(extras.Leagues().front(), false);
  int goals = 0;
  QObject::connect(&model, &qarnis::live::LiveListModel::GoalScored, &model, [&goals] { ++goals; });
  QApplication::processEvents();

  // Two cycles that differ in 50 scores: going from one to the other is a goal, back again a correction.
  std::vector<qarnis::live::LiveMatch> other = matches;
  for (std::size_t i : changing) other[i].firstGoals = std::to_string(std::stoi(other[i].firstGoals) + 1);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    for (const auto& m : flip ? other : matches) model.ApplyLiveMatch(m);
    if (paint) {
      PaintNextFrame(view);
    } else {
      state.PauseTiming();
      QApplication::processEvents();
      state.ResumeTiming();
    }
  }
  state.counters["rows"] = static_cast<double>(model.rowCount());
  state.counters["shown"] = static_cast<double>(view.model()->rowCount());
  state.counters["changing"] = static_cast<double>(changing.size());
  state.counters["highlighted"] = static_cast<double>(model.HighlightCount());
  state.counters["goals_per_cycle"] = benchmark::Counter(static_cast<double>(goals) / state.iterations());
}
void BM_ModelApplyCycleWithExtras(benchmark::State& state) { ModelApplyCycleWithExtras(state, false); }
void BM_ModelApplyAndPaintCycleWithExtras(benchmark::State& state) { ModelApplyCycleWithExtras(state, true); }
BENCHMARK(BM_ModelApplyCycleWithExtras)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelApplyAndPaintCycleWithExtras)->Unit(benchmark::kMillisecond);

// The odds of match `i` in cycle `cycle`: when `everyCycle`, every price moves every cycle (the bound's worst
// case); else a third of the matches move in a cycle, as a feed whose prices move every 15 seconds does, and
// now and then a line moves a quarter.
void MoveOdds(qarnis::live::LiveMatch& m, std::size_t i, int cycle, bool everyCycle) {
  static const char* kPrices[] = {"0.78", "0.80", "0.82", "0.84", "0.86",
                                  "0.88", "0.90", "0.92", "0.94", "0.96"};
  static const char* kLines[] = {"0", "0.25", "0.5", "0.75", "1"};
  const unsigned step =
      everyCycle ? static_cast<unsigned>(cycle) : static_cast<unsigned>((cycle + i % 3) / 3);
  const unsigned k = static_cast<unsigned>(i) * 7 + step;
  m.handicapBefore = kPrices[k % 10];
  m.handicapAfter = kPrices[(k * 3 + 1) % 10];
  m.overUnderBefore = kPrices[(k * 7 + 2) % 10];
  m.europe1 = kPrices[(k * 9 + 3) % 10];
  m.handicapLine = kLines[(k / 40) % 5];
}

// 8,640 cycles of 2,000 matches into the line history alone: its memory when the 12 hours are done.
void LineHistoryTwelveHours(benchmark::State& state, bool everyCycle) {
  auto matches = CycleMatches();
  constexpr int kCycles = 12 * 60 * 60 / 5;
  for (auto _ : state) {
    const std::size_t heapBefore = mallinfo2().uordblks;
    auto history = std::make_unique<qarnis::live::LineHistory>();
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      for (std::size_t i = 0; i < matches.size(); ++i) {
        MoveOdds(matches[i], i, cycle, everyCycle);
        history->Record(matches[i], kStart + 5LL * cycle);
      }
    }
    state.counters["snapshots"] = static_cast<double>(history->Snapshots());
    state.counters["held_MB"] = static_cast<double>(history->MemoryBytes()) / 1e6;
    state.counters["heap_MB"] = static_cast<double>(mallinfo2().uordblks - heapBefore) / 1e6;
    state.counters["matches"] = static_cast<double>(history->Matches());
    state.counters["ms_per_cycle"] = benchmark::Counter(
        static_cast<double>(kCycles), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
}
void BM_LineHistoryTwelveHoursFeedPace(benchmark::State& state) { LineHistoryTwelveHours(state, false); }
void BM_LineHistoryTwelveHoursEveryCycle(benchmark::State& state) { LineHistoryTwelveHours(state, true); }
BENCHMARK(BM_LineHistoryTwelveHoursFeedPace)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineHistoryTwelveHoursEveryCycle)->Iterations(1)->Unit(benchmark::kMillisecond);

// The live cycle with the line history full (every match at its cap, marks on most odds cells) and the
// odds of every match moving: applying the 2,000 rows and painting the view.
void BM_ModelApplyAndPaintWithLineHistory(benchmark::State& state) {
  auto matches = CycleMatches();
  long long wall = kStart;
  qarnis::live::LiveListModel model;
  model.SetClocks([] { return qint64{0}; }, [&wall] { return wall; });
  QTableView view;
  qarnis::live::SetUpLiveList(&view, &model);
  view.resize(999, 651);
  view.show();
  int cycle = 0;
  auto apply = [&] {
    for (std::size_t i = 0; i < matches.size(); ++i) {
      MoveOdds(matches[i], i, cycle, true);
      model.ApplyLiveMatch(matches[i]);
    }
    wall += 5;
    ++cycle;
  };
  while (model.Lines().Snapshots() < matches.size() * 100) apply();
  QApplication::processEvents();
  for (auto _ : state) {
    apply();
    PaintNextFrame(view);
  }
  state.counters["snapshots"] = static_cast<double>(model.Lines().Snapshots());
  state.counters["held_MB"] = static_cast<double>(model.Lines().MemoryBytes()) / 1e6;
}
BENCHMARK(BM_ModelApplyAndPaintWithLineHistory)->Unit(benchmark::kMillisecond);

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
