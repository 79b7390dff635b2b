// Every rebuild of a tips view holds the live feed still while it runs and lets it go exactly once at its
// end, whichever way the rebuild ends; a rebuild whose controller goes away in the settle touches nothing
// more.
#include <QTimer>
#include <functional>
#include <vector>

#include "TipsFixture.h"

namespace qarnis::tips {
namespace {

using LiveFeedHoldTest = TipsFixture;

struct RebuildCase {
  const char* name;
  const char* account;
  std::function<void(TipsController&)> run;
  const char* feedLog;   // P pause, R resume, A announcement
  bool settles = false;  // waits a second for the view, running the window's events
};

TEST_F(LiveFeedHoldTest, EachRebuildPausesFirstAndResumesOnceAtItsEnd) {
  const std::vector<RebuildCase> cases = {
      {"data push", "ordinary", [](TipsController& c) { c.DataPush(TipLine(1)); }, "PAR"},
      {"push without lines", "ordinary", [](TipsController& c) { c.DataPush(""); }, "PR"},
      {"empty push", "ordinary", [](TipsController& c) { c.EmptyPush(); }, ""},
      {"notice push", "ordinary", [](TipsController& c) { c.NoticePush(NoticeLine(1)); }, "PAR"},
      {"history push", "ordinary", [](TipsController& c) { c.HistoryPush(HistoryLine(1)); }, "PR", true},
      // The full view pauses once more on its own; the feed goes on only once the whole push has ended.
      {"history push, special account", "mossfield4",
       [](TipsController& c) { c.HistoryPush(HistoryLine(1)); }, "PPR", true},
      {"full history", "mossfield4", [](TipsController& c) { c.ShowFullHistory(HistoryLine(1) + "\r\n"); },
       "PR", true},
      {"full history of nothing", "mossfield4", [](TipsController& c) { c.ShowFullHistory(""); }, ""},
  };
  for (const RebuildCase& c : cases) {
    account_ = c.account;
    feedLog_.clear();
    std::string logInTheSettle = "(not reached)";
    if (c.settles) QTimer::singleShot(0, window_.get(), [&] { logInTheSettle = feedLog_; });
    c.run(*controller_);
    EXPECT_EQ(feedLog_, c.feedLog) << c.name;
    EXPECT_FALSE(paused_) << c.name;
    if (c.settles) {
      EXPECT_EQ(logInTheSettle, "P") << c.name << ": the feed must be held through the settle";
    }
  }
}

TEST_F(LiveFeedHoldTest, FirstLoginDataResumesTheDispatchersPauseOnce) {
  paused_ = true;  // the dispatcher paused before the holders were set
  controller_->EmptyHolders();
  controller_->SetHolders(TipLine(1), HistoryLine(1), NoticeLine(1));
  controller_->FillFirstLoginData();
  EXPECT_EQ(feedLog_, "R") << "no pause of its own, no announcement, one resume";
  EXPECT_FALSE(paused_);
}

TEST_F(LiveFeedHoldTest, ControllerDestroyedInTheSettleResumesNothing) {
  const std::vector<RebuildCase> cases = {
      {"history push", "ordinary", [](TipsController& c) { c.HistoryPush(HistoryLine(1)); }, "P"},
      {"history push, special account", "mossfield4",
       [](TipsController& c) { c.HistoryPush(HistoryLine(1)); }, "P"},
      {"full history", "mossfield4", [](TipsController& c) { c.ShowFullHistory(HistoryLine(1) + "\r\n"); },
       "P"},
  };
  for (const RebuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    account_ = c.account;
    feedLog_.clear();
    TipsHooks hooks;
    hooks.pauseLiveFeed = [this] { feedLog_ += 'P'; };
    hooks.resumeLiveFeed = [this] { feedLog_ += 'R'; };
    hooks.accountName = [this] { return account_; };
    hooks.historyFile = HistoryPath();
    hooks.noticesFile = NoticesPath();
    hooks.settleStepMs = 1;
    auto* doomed = new TipsController(widgets_, std::move(hooks), window_.get());
    // The window closes while the rebuild waits: the controller goes from inside the settle's loop.
    QTimer::singleShot(0, window_.get(), [doomed] { delete doomed; });
    c.run(*doomed);
    EXPECT_EQ(feedLog_, c.feedLog) << "a resume after the controller was destroyed";
  }
}

}  // namespace
}  // namespace qarnis::tips
