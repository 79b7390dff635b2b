// The live feed as the main window runs it: rows pass a gate that holds them while the feed is paused, and a
// live thread the system refuses leaves the list empty while the client goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

#include "MainWindowHarness.h"
#include "app/LiveRowGate.h"
#include "live/LiveFeedThread.h"
#include "live/LiveListModel.h"

namespace qarnis::app {
namespace {

using qarnis::testing::QtStaysFalse;
using qarnis::testing::QtWaitUntil;

live::LiveMatch Match(const std::string& id, const std::string& firstGoals) {
  live::LiveMatch m;
  m.matchId = id;
  m.firstGoals = firstGoals;
  m.secondGoals.push_back('0');
  return m;
}

std::string LoopbackHost(int port) {
  std::string host = "127.0.0.1:";
  host += std::to_string(port);
  return host;
}

QString Score(const live::LiveListModel& model, int row) { return model.index(row, 4).data().toString(); }

TEST(LiveRowGate, ARowHandedOverJustBeforeAPauseIsAppliedOnlyAtTheResume) {
  live::LiveListModel model;
  live::LiveFeedThread feed;
  auto gate = std::make_shared<LiveRowGate>(&model, feed);
  std::atomic<int> handed{0};
  // The loop's side: the pause reaches the window thread just ahead of the row, as when a tips rebuild
  // starts while a row is on its way; a second row of the same match follows while still paused.
  std::thread loop([&] {
    QMetaObject::invokeMethod(
        &model, [&feed] { feed.Pause(); }, Qt::QueuedConnection);
    gate->HandOver(Match("7", "1"));
    ++handed;
    gate->HandOver(Match("7", "2"));
    ++handed;
  });
  EXPECT_TRUE(QtWaitUntil([&] { return handed == 2; }, "both rows handed over"));
  loop.join();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(gate->HeldCount(), 2u);

  // The resume, in the main window's order: the held rows first, in the order they came, then the thread.
  gate->ApplyHeld();
  feed.Resume();
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(Score(model, 0), QStringLiteral("2:0"));
  EXPECT_EQ(gate->HeldCount(), 0u);

  // Unpaused, a row goes straight in.
  std::thread next([&] { gate->HandOver(Match("8", "3")); });
  EXPECT_TRUE(QtWaitUntil([&] { return model.rowCount() == 2; }, "the unpaused row in the list"));
  next.join();
  EXPECT_EQ(Score(model, 1), QStringLiteral("3:0"));
}

class LiveFeedWiringTest : public ::testing::Test, protected qarnis::testing::MainWindowHarness {
 protected:
  // A window of the test's own, so that it closes before the test's live thread ends.
  std::unique_ptr<MainWindow> Open(live::LiveFeedThread& feed, const std::string& liveHost) {
    WindowServices services = Services();
    services.environment.liveHost = liveHost;
    services.liveFeed = &feed;
    services.startLiveFeed = true;
    return std::make_unique<MainWindow>(services);
  }
};

TEST_F(LiveFeedWiringTest, TheLiveListStandsStillWhilePausedAndFillsAfterTheResume) {
  const int port = qarnis::testing::FreePort();
  qarnis::testing::ToolProcess server(qarnis::testing::ToolPath("qarnis_demo_feed_server"),
                                      {"--port", std::to_string(port), "--matches", "200"});
  ASSERT_TRUE(qarnis::testing::WaitForPort(port, 30000));
  live::LiveFeedThread feed;
  auto window = Open(feed, LoopbackHost(port));
  live::LiveListModel& list = window->LiveList();
  // Paused in the middle of the first cycle, by a window event queued while the 20th row goes in. By the time
  // it runs, the 21st row may be on its way or the loop may still be at its pause point: either way the list
  // must stand still. (The gate's own test above holds a row on its way for certain.)
  QObject::connect(&list, &QAbstractItemModel::rowsInserted, window.get(), [&] {
    if (list.rowCount() != 20) return;
    QMetaObject::invokeMethod(
        window.get(), [&] { window->PauseLiveFeed(); }, Qt::QueuedConnection);
  });
  ASSERT_TRUE(QtWaitUntil([&] { return feed.IsPaused(); }, "the pause at the 20th row"));
  const int rowsAtPause = list.rowCount();
  EXPECT_EQ(rowsAtPause, 20);
  EXPECT_TRUE(QtStaysFalse([&] { return list.rowCount() != rowsAtPause; }, "a row in the list while paused"));
  window->ResumeLiveFeed();
  EXPECT_TRUE(QtWaitUntil([&] { return list.rowCount() == 200; }, "all 200 rows after the resume"));
  window.reset();
  EXPECT_EQ(server.Stop(), 0);
}

TEST_F(LiveFeedWiringTest, ALiveThreadTheSystemRefusesLeavesTheListEmptyAndTheClientRunning) {
  live::LiveFeedThread feed([](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  auto window = Open(feed, LoopbackHost(qarnis::testing::FreePort()));
  window->show();
  EXPECT_FALSE(feed.Running());
  EXPECT_EQ(window->LiveList().rowCount(), 0);
  EXPECT_TRUE(window->isVisible());
  // A tips rebuild's pause and resume go on as usual.
  window->PauseLiveFeed();
  window->ResumeLiveFeed();
  EXPECT_FALSE(feed.IsPaused());
  window.reset();
}

}  // namespace
}  // namespace qarnis::app
