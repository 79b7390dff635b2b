// The fetch loop against the demo feed server process, filling the live list model on the window thread.
#include <gtest/gtest.h>
#include <QTableView>

#include "QtWaitUntil.h"
#include "ToolProcess.h"
#include "app/LiveRowGate.h"
#include "live/FetchLoop.h"
#include "live/LiveListModel.h"

namespace qarnis::live {
namespace {

using qarnis::testing::QtWaitUntil;

TEST(LiveListFillTest, TheDemoFeedsFillTheLiveList) {
  const int port = qarnis::testing::FreePort();
  qarnis::testing::ToolProcess server(qarnis::testing::ToolPath("qarnis_demo_feed_server"),
                                      {"--port", std::to_string(port), "--matches", "120"});
  ASSERT_TRUE(qarnis::testing::WaitForPort(port, 30000));

  LiveListModel model;
  QTableView view;
  SetUpLiveList(&view, &model);
  LiveFeedThread thread;
  FetchSettings settings;
  settings.host = "127.0.0.1:" + std::to_string(port);
  // Rows reach the model as the main window hands them over.
  auto gate = std::make_shared<app::LiveRowGate>(&model, thread);
  thread.Start([&](LiveFeedThread& t) {
    RunFetchLoop(t, settings, [gate](LiveMatch&& match) { gate->HandOver(std::move(match)); });
  });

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

  thread.Stop();
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace qarnis::live
