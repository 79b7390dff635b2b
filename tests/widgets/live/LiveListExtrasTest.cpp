// The live list's extras on a real view: goal highlights, followed matches, the league filter, tooltips,
// and their menus.
#include "live/LiveListExtras.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "TempFolder.h"
#include "live/LiveListModel.h"
#include "settings/SettingsStore.h"
#include "text/GbkText.h"

namespace qarnis::live {
namespace {

std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

LiveMatch Match(const std::string& id, const char* leagueUtf8, int first = 0, int second = 0) {
  LiveMatch m;
  m.matchId = id;
  m.league = G(leagueUtf8);
  m.time = "19:30";
  m.firstTeam = G("曼联");
  m.secondTeam = G("切尔西");
  m.firstGoals = std::to_string(first);
  m.secondGoals = std::to_string(second);
  return m;
}

class LiveExtrasTest : public ::testing::Test {
 protected:
  LiveExtrasTest() {
    model.SetClocks([this] { return monotonic; }, [this] { return wall; });
    view.resize(999, 400);
    MakeExtras();
    view.show();
  }
  void MakeExtras() {
    extras = std::make_unique<LiveListExtras>(&view, &model, followedFile, settings);
    QObject::connect(extras.get(), &LiveListExtras::MenuShown, extras.get(),
                     [this](QMenu* menu) { menus.push_back(menu); });
  }
  // The ids in the order the view shows them.
  std::vector<std::string> Shown() const {
    std::vector<std::string> ids;
    const QAbstractItemModel* shown = view.model();
    for (int r = 0; r < shown->rowCount(); ++r)
      ids.push_back(text::Utf8ToGbk(shown->index(r, 9).data().toString().toStdString()));
    return ids;
  }
  int ViewRowOf(const std::string& id) const {
    const auto ids = Shown();
    for (std::size_t r = 0; r < ids.size(); ++r)
      if (ids[r] == id) return static_cast<int>(r);
    return -1;
  }
  QColor Background(const std::string& id, int column) const {
    const QVariant brush = view.model()->index(ViewRowOf(id), column).data(Qt::BackgroundRole);
    return brush.isValid() ? brush.value<QBrush>().color() : QColor();
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void ClickHeader(int column) {
    QHeaderView* header = view.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  }

  testing::TempFolder folder;
  std::string followedFile = folder.File("LTGuanZhu.txt");
  settings::SettingsStore settings{folder.File("Winsetb.ini")};
  qint64 monotonic = 1000;
  long long wall = 1700000000;
  LiveListModel model;
  QTableView view;
  std::unique_ptr<LiveListExtras> extras;
  std::vector<QMenu*> menus;  // every menu shown, in order
};

TEST_F(LiveExtrasTest, AScoreChangeHighlightsItsRowAndAnInsertDoesNot) {
  model.ApplyLiveMatch(Match("1", "英超", 0, 0));
  model.ApplyLiveMatch(Match("2", "英超", 1, 0));
  model.ApplyLiveMatch(Match("3", "西甲", 2, 2));
  EXPECT_EQ(model.HighlightCount(), 0);
  EXPECT_FALSE(model.FadeTimer()->isActive());
  EXPECT_FALSE(Background("2", 4).isValid());

  // Same cells again, then two goals in one cycle: both rows light up, the third stays plain.
  model.ApplyLiveMatch(Match("1", "英超", 0, 0));
  model.ApplyLiveMatch(Match("2", "英超", 1, 1));
  model.ApplyLiveMatch(Match("3", "西甲", 3, 2));
  EXPECT_EQ(model.HighlightCount(), 2);
  EXPECT_TRUE(model.FadeTimer()->isActive());
  EXPECT_EQ(model.FadeTimer()->interval(), LiveListModel::kFadeTickMs);
  for (const char* id : {"2", "3"}) {
    const QColor score = Background(id, 4);
    const QColor other = Background(id, 3);
    ASSERT_TRUE(score.isValid() && other.isValid()) << id;
    // The score cell is strongly coloured, the rest of the row faintly, the number cell too.
    EXPECT_LT(score.blue(), other.blue()) << id;
    EXPECT_LT(other.blue(), 255) << id;
    EXPECT_EQ(Background(id, 0), other) << id;
  }
  EXPECT_FALSE(Background("1", 4).isValid());
  // A feed that only now shows a score is a kick-off, not a goal.
  LiveMatch early = Match("4", "英超");
  early.firstGoals = early.secondGoals = "";
  model.ApplyLiveMatch(early);
  model.ApplyLiveMatch(Match("4", "英超", 0, 0));
  EXPECT_FALSE(Background("4", 4).isValid());
}

TEST_F(LiveExtrasTest, TheHighlightStaysWithItsRowThroughASort) {
  model.ApplyLiveMatch(Match("1", "B"));
  model.ApplyLiveMatch(Match("2", "C"));
  model.ApplyLiveMatch(Match("3", "A"));
  model.ApplyLiveMatch(Match("2", "C", 1, 0));
  const QColor before = Background("2", 4);
  ClickHeader(1);  // league descending: C, B, A
  EXPECT_EQ(Shown(), (std::vector<std::string>{"2", "1", "3"}));
  EXPECT_EQ(Background("2", 4), before);
  ClickHeader(1);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"3", "1", "2"}));
  EXPECT_EQ(Background("2", 4), before);
  EXPECT_FALSE(Background("1", 4).isValid());
  EXPECT_FALSE(Background("3", 4).isValid());
}

TEST_F(LiveExtrasTest, TheHighlightFadesOverAMinuteOnOneTimer) {
  model.ApplyLiveMatch(Match("1", "L"));
  model.ApplyLiveMatch(Match("2", "L"));
  model.ApplyLiveMatch(Match("1", "L", 1, 0));
  monotonic += 20000;
  model.ApplyLiveMatch(Match("2", "L", 0, 1));
  EXPECT_NEAR(model.HighlightStrength(0), 2.0 / 3.0, 1e-9);
  EXPECT_DOUBLE_EQ(model.HighlightStrength(1), 1.0);

  QSignalSpy redraws(&model, &QAbstractItemModel::dataChanged);
  QColor last = Background("1", 4);
  for (int step = 0; step < 3; ++step) {
    monotonic += 10000;
    model.OnFadeTick();
    const QColor now = Background("1", 4);
    EXPECT_GT(now.blue(), last.blue()) << step;  // paler each step, towards white
    last = now;
  }
  EXPECT_EQ(redraws.count(), 6);  // each highlighted row redrawn at each step
  monotonic += 10000;             // 60 s after the first goal
  model.OnFadeTick();
  EXPECT_FALSE(Background("1", 4).isValid());
  EXPECT_EQ(model.HighlightCount(), 1);
  EXPECT_TRUE(model.FadeTimer()->isActive());
  monotonic += 20000;
  model.OnFadeTick();
  EXPECT_EQ(model.HighlightCount(), 0);
  EXPECT_FALSE(model.FadeTimer()->isActive());  // nothing left to fade: no more ticks at all
  EXPECT_FALSE(Background("2", 4).isValid());
}

TEST_F(LiveExtrasTest, AGoalInAFollowedMatchIsAnnouncedOnceWithItsText) {
  QSignalSpy goals(&model, &LiveListModel::GoalScored);
  model.ApplyLiveMatch(Match("1", "英超", 1, 1));
  model.ApplyLiveMatch(Match("2", "英超", 0, 0));
  ASSERT_TRUE(model.SetRowFollowed(0, true));
  model.ApplyLiveMatch(Match("1", "英超", 2, 1));
  model.ApplyLiveMatch(Match("2", "英超", 0, 1));  // not followed: highlighted, not announced
  model.ApplyLiveMatch(Match("1", "英超", 2, 1));  // the same score again
  model.ApplyLiveMatch(Match("1", "英超", 1, 1));  // taken back: no goal
  ASSERT_EQ(goals.count(), 1);
  EXPECT_EQ(goals.at(0).at(0).toString(), QStringLiteral("进球！曼联 2:1 切尔西"));
  EXPECT_EQ(model.HighlightCount(), 2);
}

TEST_F(LiveExtrasTest, FollowedRowsAreTintedKeptOnTopAndSurviveARestart) {
  for (const char* id : {"1", "2", "3", "4"}) model.ApplyLiveMatch(Match(id, "L"));
  ASSERT_TRUE(model.SetRowFollowed(0, true));
  ASSERT_TRUE(model.SetRowFollowed(2, true));
  EXPECT_TRUE(Background("3", 0).isValid());
  EXPECT_EQ(Background("3", 0), Background("3", 5));  // a tint of the whole row, the number unchanged
  EXPECT_EQ(view.model()->index(ViewRowOf("3"), 0).data().toString(), QStringLiteral("3"));
  EXPECT_FALSE(Background("2", 0).isValid());
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "2", "3", "4"}));  // not pinned yet

  extras->SetPinFollowed(true);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "3", "2", "4"}));
  for (const char* id : {"6", "7", "8"}) model.ApplyLiveMatch(Match(id, "M"));
  model.ApplyLiveMatch(Match("2", "L", 1, 0));
  Settle();
  extras->SetLeagueShown(G("M"), false);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "3", "2", "4"}));
  // Sorting by the score (only row 2 has scored) with a league hidden: the followed stay on top.
  ClickHeader(4);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"3", "1", "2", "4"}));
  ClickHeader(4);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"3", "1", "4", "2"}));
  ClickHeader(0);  // numbers descending: the followed stay on top, each group sorted
  EXPECT_EQ(Shown(), (std::vector<std::string>{"3", "1", "4", "2"}));
  ClickHeader(0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "3", "2", "4"}));
  model.ApplyLiveMatch(Match("5", "L"));  // a new match still joins at the bottom
  Settle();
  EXPECT_EQ(Shown().back(), "5");
  EXPECT_EQ(settings.ReadKey(LiveListExtras::kPinKey), settings::kOn);

  // A restart: a fresh list; the followed rows go to the top as soon as they arrive.
  extras.reset();
  LiveListModel fresh;
  fresh.SetClocks([this] { return monotonic; }, [this] { return wall; });
  QTableView freshView;
  LiveListExtras restarted(&freshView, &fresh, followedFile, settings);
  EXPECT_EQ(restarted.Followed().Ids(), (std::vector<std::string>{"1", "3"}));
  for (const char* id : {"1", "2", "3", "4", "5"}) fresh.ApplyLiveMatch(Match(id, "L"));
  Settle();
  std::vector<std::string> order;
  for (int r = 0; r < freshView.model()->rowCount(); ++r)
    order.push_back(freshView.model()->index(r, 9).data().toString().toStdString());
  EXPECT_EQ(order, (std::vector<std::string>{"1", "3", "2", "4", "5"}));
}

TEST_F(LiveExtrasTest, FollowedIdsUnseenForADayAreDroppedOnlyWhileTheFeedRuns) {
  constexpr long long kDay = FollowedMatches::kForgetAfterSeconds;
  testing::WriteFile(followedFile,
                     "1\t" + std::to_string(wall) + "\n9\t" + std::to_string(wall - 2 * kDay) + "\n");
  extras.reset();
  MakeExtras();
  ASSERT_EQ(extras->Followed().Ids(), (std::vector<std::string>{"1", "9"}));
  QSignalSpy changed(&model, &LiveListModel::FollowedChanged);

  // The feed has only just started: nothing is dropped in its first minute.
  model.ApplyLiveMatch(Match("1", "L"));
  wall += 59;
  model.ApplyLiveMatch(Match("1", "L"));
  EXPECT_TRUE(extras->Followed().Contains("9"));
  wall += 1;
  model.ApplyLiveMatch(Match("1", "L"));
  EXPECT_EQ(extras->Followed().Ids(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(testing::ReadFile(followedFile), "1\t" + std::to_string(wall) + "\n");
  EXPECT_GE(changed.count(), 1);

  // Two days without any feed: the match is not dropped the moment the feed returns without it...
  wall += 2 * kDay;
  model.ApplyLiveMatch(Match("2", "L"));
  EXPECT_TRUE(extras->Followed().Contains("1"));
  // ...but once the feed has run a minute without it.
  wall += 60;
  model.ApplyLiveMatch(Match("2", "L"));
  EXPECT_FALSE(extras->Followed().Contains("1"));
  EXPECT_EQ(testing::ReadFile(followedFile), "");
}

TEST_F(LiveExtrasTest, TheRowMenuFollowsAndUnfollows) {
  model.ApplyLiveMatch(Match("1", "L"));
  model.ApplyLiveMatch(Match("2", "L"));
  // A right click on the second row.
  const QPoint at = view.visualRect(view.model()->index(1, 3)).center();
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &click);
  ASSERT_EQ(static_cast<int>(menus.size()), 1);
  auto* menu = menus.at(0);
  ASSERT_NE(menu, nullptr);
  QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("关注本场"));
  EXPECT_EQ(actions[1]->text(), QStringLiteral("盘口走势"));
  EXPECT_TRUE(actions[2]->isSeparator());
  EXPECT_EQ(actions[3]->text(), QStringLiteral("关注的比赛置顶"));
  EXPECT_TRUE(actions[3]->isCheckable());
  EXPECT_FALSE(actions[3]->isChecked());
  actions[0]->trigger();
  menu->close();
  EXPECT_TRUE(model.IsFollowed(1));
  EXPECT_EQ(testing::ReadFile(followedFile), "2\t1700000000\n");

  // The menu key opens the menu of the current row, which now offers to unfollow.
  view.setFocus();
  view.setCurrentIndex(view.model()->index(1, 3));
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), view.mapToGlobal(QPoint(1, 1)));
  QApplication::sendEvent(&view, &key);
  ASSERT_EQ(static_cast<int>(menus.size()), 2);
  menu = menus.at(1);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("取消关注"));
  menu->actions()[0]->trigger();
  menu->close();
  EXPECT_FALSE(model.IsFollowed(1));
  EXPECT_EQ(testing::ReadFile(followedFile), "");

  // A click below the last row opens nothing.
  const QPoint empty(10, view.viewport()->height() - 2);
  QContextMenuEvent nowhere(QContextMenuEvent::Mouse, empty, view.viewport()->mapToGlobal(empty));
  QApplication::sendEvent(view.viewport(), &nowhere);
  EXPECT_EQ(static_cast<int>(menus.size()), 2);
}

TEST_F(LiveExtrasTest, TheLeagueFilterHidesAndRestoresRowsAndIsKept) {
  model.ApplyLiveMatch(Match("1", "英超"));
  model.ApplyLiveMatch(Match("2", "西甲"));
  model.ApplyLiveMatch(Match("3", "英超"));
  model.ApplyLiveMatch(Match("4", "中超"));

  QHeaderView* header = view.horizontalHeader();
  // Only the league column's header has the menu.
  for (int column : {3, 1}) {
    const QPoint at(header->sectionViewportPosition(column) + 10, header->height() / 2);
    emit header->customContextMenuRequested(at);
  }
  ASSERT_EQ(static_cast<int>(menus.size()), 1);
  auto* menu = menus.at(0);
  QStringList texts;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) texts << a->text() + (a->isChecked() ? QStringLiteral("+") : QString());
  // The leagues present, in GBK order, all ticked.
  EXPECT_EQ(texts, (QStringList{QStringLiteral("全部"), QStringLiteral("西甲+"), QStringLiteral("英超+"),
                                QStringLiteral("中超+")}));
  // A click on a league ticks or unticks it and leaves the menu open for the next one.
  QAction* premier = menu->actions()[3];
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(premier).center());
  EXPECT_TRUE(menu->isVisible());
  EXPECT_FALSE(premier->isChecked());
  menu->close();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"2", "4"}));
  EXPECT_EQ(model.rowCount(), 4);  // hidden, not removed
  model.ApplyLiveMatch(Match("5", "英超"));
  model.ApplyLiveMatch(Match("6", "西甲"));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"2", "4", "6"}));  // new rows of a hidden league stay hidden
  extras->SetLeagueShown(G("中超"), false);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"2", "6"}));
  EXPECT_EQ(settings.ReadKey(LiveListExtras::kHiddenLeaguesKey), G("英超") + "|||||" + G("中超"));

  // The choice survives a restart.
  extras.reset();
  MakeExtras();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"2", "6"}));
  extras->SetLeagueShown(G("英超"), true);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"1", "2", "3", "5", "6"}));
  extras->ShowLeagueMenu(QPoint(0, 0));
  menu = menus.back();
  menu->actions()[0]->trigger();  // 全部
  for (QAction* a : menu->actions()) {
    if (a->isCheckable()) {
      EXPECT_TRUE(a->isChecked()) << a->text().toStdString();
    }
  }
  menu->close();
  EXPECT_EQ(Shown().size(), 6u);
  EXPECT_EQ(settings.ReadKey(LiveListExtras::kHiddenLeaguesKey), "");
}

TEST_F(LiveExtrasTest, TheTooltipShowsWhatTheFeedGives) {
  struct Case {
    const char* name;
    MatchDetails details;
    const char* tip;  // UTF-8; empty: no tooltip at all
  } cases[] = {
      {"SecondHalf", {"3", "1", "2", "0", "0"}, "比赛状态：下半场\n半场比分：1:2"},
      {"FirstHalf", {"1", "", "", "0", "0"}, "比赛状态：上半场"},
      {"RedCards", {"-1", "0", "0", "1", "2"}, "比赛状态：完场\n半场比分：0:0\n红牌：1:2"},
      {"PutOff", {"-14", "", "", "0", "0"}, "比赛状态：推迟"},
      {"UnknownState", {"77", "1", "0", "", ""}, "半场比分：1:0"},
      {"Garbage", {"<b>x</b>", "-1", "a", "99999", "\xB0"}, ""},
      {"Missing", {"", "", "", "", ""}, ""},
  };
  int id = 0;
  for (const Case& c : cases) {
    LiveMatch m = Match(std::to_string(++id), "L");
    m.details = c.details;
    model.ApplyLiveMatch(m);
    const QVariant tip = view.model()->index(id - 1, 3).data(Qt::ToolTipRole);
    if (c.tip[0] == '\0') {
      EXPECT_FALSE(tip.isValid()) << c.name;
    } else {
      EXPECT_EQ(tip.toString(), QString::fromUtf8(c.tip)) << c.name;
    }
  }
}

}  // namespace
}  // namespace qarnis::live
