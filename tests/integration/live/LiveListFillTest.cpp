// The fetch loop against the demo feed server process, filling the live list model on the window thread.
#include <gtest/gtest.h>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "QtWaitUntil.h"
#include "ToolProcess.h"
#include "app/LiveRowGate.h"
#include "live/FetchLoop.h"
#include "live/LiveListModel.h"

namespace qarnis::live {
namespace {

using qarnis::testing::QtWaitUntil;

// The demo feed server with `arguments` and a live list that the fetch loop fills, its rows handed over as
// the main window hands them.
struct FedList {
  explicit FedList(std::vector<std::string> arguments)
      : port(qarnis::testing::FreePort()),
        server(qarnis::testing::ToolPath("qarnis_demo_feed_server"), WithPort(std::move(arguments), port)) {
    SetUpLiveList(&view, &model);
  }
  static std::vector<std::string> WithPort(std::vector<std::string> arguments, int port) {
    arguments.insert(arguments.begin(), {"--port", std::to_string(port)});
    return arguments;
  }
  ::testing::AssertionResult Start() {
    if (auto up = qarnis::testing::WaitForPort(port, 30000); !up) return up;
    settings.host = "127.0.0.1:" + std::to_string(port);
    gate = std::make_shared<app::LiveRowGate>(&model, thread);
    thread.Start([this](LiveFeedThread& t) {
      RunFetchLoop(t, settings, [gate = gate](LiveMatch&& match) { gate->HandOver(std::move(match)); });
    });
    return ::testing::AssertionSuccess();
  }

  int port;
  qarnis::testing::ToolProcess server;
  LiveListModel model;
  QTableView view;
  FetchSettings settings;  // read by the fetch loop until the thread below has stopped
  LiveFeedThread thread;
  std::shared_ptr<app::LiveRowGate> gate;
};

TEST(LiveListFillTest, TheDemoFeedsFillTheLiveList) {
  FedList fed({"--matches", "120"});
  ASSERT_TRUE(fed.Start());
  LiveListModel& model = fed.model;
  ASSERT_TRUE(QtWaitUntil([&] { return model.rowCount() >= 120; }, "120 rows in the live list"));
  EXPECT_EQ(model.rowCount(), 120);
  for (int row : {0, 60, 119}) {
    EXPECT_EQ(model.index(row, 0).data().toString(), QString::number(row + 1));
    for (int column = 1; column < 10; ++column)
      EXPECT_FALSE(model.index(row, column).data().toString().isEmpty()) << row << "," << column;
    EXPECT_EQ(model.index(row, 6).data().toString().count(QLatin1Char('|')), 2);
    EXPECT_FALSE(model.index(row, 3).data().toString().contains(QLatin1Char('<')));
  }
  // Chinese names come through the GBK feed intact.
  bool chinese = false;
  for (QChar c : model.index(0, 3).data().toString()) chinese = chinese || c.unicode() >= 0x4E00;
  EXPECT_TRUE(chinese);

  fed.thread.Stop();
  EXPECT_EQ(fed.server.Stop(), 0);
}

// Minutes of the day of an "HH:MM" cell.
int Minutes(const QString& clock) { return clock.left(2).toInt() * 60 + clock.mid(3, 2).toInt(); }

TEST(LiveListFillTest, SortedByTimeTonightsLateKickOffsComeBeforeTomorrowsEarlyOnes) {
  // The demo feed at 22:30 local time lists the kick-offs from 20:00 tonight to 01:50 tomorrow.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = 22;
  local.tm_min = 30;
  local.tm_sec = 0;
  local.tm_isdst = -1;
  const long long tonight = std::mktime(&local);
  FedList fed({"--matches", "36", "--now", std::to_string(tonight)});
  LiveListModel& model = fed.model;
  QTableView& view = fed.view;
  view.resize(999, 400);
  view.show();
  ASSERT_TRUE(fed.Start());
  ASSERT_TRUE(QtWaitUntil([&] { return model.rowCount() >= 36; }, "36 rows in the live list"));
  fed.thread.Stop();

  QHeaderView* header = view.horizontalHeader();
  const QPoint onTime(header->sectionViewportPosition(kLiveTimeColumn) + 10, header->height() / 2);
  for (const char* title : {"时间↓", "时间↑"}) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onTime);
    ASSERT_EQ(model.ColumnTitle(kLiveTimeColumn), QString::fromUtf8(title));
    std::vector<int> minutes;
    for (int row = 0; row < model.rowCount(); ++row)
      minutes.push_back(Minutes(view.model()->index(row, kLiveTimeColumn).data().toString()));
    if (title == std::string("时间↓")) std::reverse(minutes.begin(), minutes.end());
    // Tonight's clock times, then those past midnight, each part in order (a time zone half an hour off
    // the hour moves every kick-off by half an hour).
    ASSERT_EQ(minutes.size(), 36u);
    EXPECT_GE(minutes.front(), 20 * 60) << title;
    EXPECT_LT(minutes.back(), 3 * 60) << title;
    int wraps = 0;
    for (std::size_t i = 1; i < minutes.size(); ++i) {
      if (minutes[i] < minutes[i - 1]) ++wraps;
      EXPECT_TRUE(minutes[i] >= minutes[i - 1] || (minutes[i - 1] >= 20 * 60 && minutes[i] < 3 * 60))
          << title << " row " << i;
    }
    EXPECT_EQ(wraps, 1) << title << ": midnight is crossed once";
  }
  EXPECT_EQ(fed.server.Stop(), 0);
}

}  // namespace
}  // namespace qarnis::live
