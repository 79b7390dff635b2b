// The live list's extras on the real main window, fed by the demo feed server over HTTP: its scores move as
// time passes, so goals arrive in followed matches, light up their rows and are announced.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTableView>
#include <set>

#include "FeedGenerator.h"
#include "QtWaitUntil.h"
#include "RecordingMessageService.h"
#include "RecordingSoundPlayer.h"
#include "TempFolder.h"
#include "ToolProcess.h"
#include "app/MainWindow.h"
#include "link/ServerLink.h"
#include "live/FollowedMatches.h"
#include "live/LiveFeedThread.h"
#include "live/LiveListExtras.h"
#include "live/LiveListModel.h"
#include "notify/Announcer.h"
#include "notify/PopupWindow.h"
#include "notify/ServerNoticeWindow.h"
#include "settings/SettingsStore.h"
#include "text/GbkText.h"
#include "ui/GbkQt.h"

namespace qarnis::app {
namespace {

constexpr int kMatches = 600;
// Matches played thirty times faster, so goals come within seconds of the start.
constexpr int kTimeScale = 30;

using qarnis::testing::QtWaitUntil;

TEST(MainWindowLiveExtrasTest, DemoFeedGoalsInFollowedMatchesLightUpAndAreAnnounced) {
  const int port = qarnis::testing::FreePort();
  qarnis::testing::ToolProcess server(qarnis::testing::ToolPath("qarnis_demo_feed_server"),
                                      {"--port", std::to_string(port), "--matches", std::to_string(kMatches),
                                       "--time-scale", std::to_string(kTimeScale)});
  const long long now = QDateTime::currentSecsSinceEpoch();
  ASSERT_TRUE(qarnis::testing::WaitForPort(port, 30000));

  qarnis::testing::TempFolder folder;
  settings::ClientEnvironment environment = settings::ClientEnvironment::InFolder(folder.Path());
  environment.tipsPort = static_cast<std::uint16_t>(qarnis::testing::FreePort());
  environment.liveHost = "127.0.0.1:" + std::to_string(port);

  // Every match of the demo feed followed before the start, pinned, and one league hidden.
  // The same schedule as the server's, started at the same moment, lists the same matches.
  const demo::FeedGenerator ids(demo::BuiltInFeedNames(), kMatches, now, 2015, kTimeScale);
  std::string followed;
  for (int i = 0; i < kMatches; ++i) followed += ids.MatchId(i) + "\t" + std::to_string(now) + "\n";
  qarnis::testing::WriteFile(environment.followedFile, followed);
  settings::SettingsStore store(environment.settingsFile);
  store.WriteKey("KQSYTS", settings::kOn);
  store.WriteKey("YXJTC", settings::kOn);
  store.WriteKey(live::LiveListExtras::kPinKey, settings::kOn);

  qarnis::testing::RecordingMessageService messages;
  qarnis::testing::RecordingSoundPlayer sound;
  link::ServerLink link;
  live::LiveFeedThread thread;
  WindowServices services;
  services.environment = environment;
  services.messages = &messages;
  services.sound = &sound;
  services.link = &link;
  services.liveFeed = &thread;
  {
    MainWindow window(services);
    live::LiveListModel& model = window.LiveList();
    live::LiveListExtras& extras = window.LiveExtras();
    EXPECT_EQ(extras.Followed().Size(), static_cast<std::size_t>(kMatches));
    QSignalSpy goals(&model, &live::LiveListModel::GoalScored);

    ASSERT_TRUE(QtWaitUntil([&] { return model.rowCount() >= kMatches; }, "every match in the live list",
                            std::chrono::seconds(60)));
    const std::vector<std::string> leagues = extras.Leagues();
    ASSERT_GE(leagues.size(), 2u);
    extras.SetLeagueShown(leagues.front(), false);

    // The matches in play at the start score within a minute or so at this pace.
    ASSERT_TRUE(QtWaitUntil([&] { return goals.count() > 0; }, "a goal in a followed match",
                            std::chrono::seconds(90)));
    const int announced = goals.count();
    EXPECT_EQ(sound.played, announced);  // once per goal, with the sound switch on
    EXPECT_GE(model.HighlightCount(), announced);
    EXPECT_TRUE(model.FadeTimer()->isActive());

    // Each text is a highlighted row's own "进球！" + teams and score.
    std::set<QString> rowTexts;
    for (int r = 0; r < model.rowCount(); ++r)
      if (model.HighlightStrength(r) > 0) rowTexts.insert(model.GoalText(r));
    for (const QVariantList& goal : goals) {
      const QString text = goal.at(0).toString();
      EXPECT_TRUE(text.startsWith(QStringLiteral("进球！"))) << text.toStdString();
      EXPECT_EQ(rowTexts.count(text), 1u) << text.toStdString();
    }

    // The pop-up shows the latest goal after the usual delay.
    notify::Announcer& announcer = window.Announcements();
    ASSERT_TRUE(announcer.DeferredTimer()->isActive());
    const QString latest = goals.last().at(0).toString();
    announcer.OnDeferredTimer();
    ASSERT_NE(announcer.CurrentPopup(), nullptr);
    EXPECT_EQ(announcer.CurrentPopup()->Message(), latest);

    // The hidden league's rows are in the list but not on screen; the followed are on top.
    auto* view = window.findChild<QTableView*>(QStringLiteral("超级列表框1"));
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel* shown = view->model();
    EXPECT_LT(shown->rowCount(), model.rowCount());
    for (int r = 0; r < shown->rowCount(); r += 97)
      EXPECT_NE(ui::FromQ(shown->index(r, 1).data().toString()), leagues.front()) << r;
  }
  thread.Stop();
  EXPECT_EQ(server.Stop(), 0);

  // The followed file outlives the window, still holding every match, seen this run.
  live::FollowedMatches after(environment.followedFile);
  after.Load();
  EXPECT_EQ(after.Size(), static_cast<std::size_t>(kMatches));
}

}  // namespace
}  // namespace qarnis::app
