// The league menu driven by mouse events as the window system delivers them: the right press in the header
// opens the menu under the pointer, so that button's release lands on a league.
#define QTEST_QPA_MOUSE_HANDLING
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include "QtWaitUntil.h"
#include "TempFolder.h"
#include "live/LiveListExtras.h"
#include "live/LiveListModel.h"
#include "settings/SettingsStore.h"
#include "text/GbkText.h"

namespace qarnis::live {
namespace {

using qarnis::testing::QtWaitUntil;

TEST(LeagueMenuPressTest, TheReleaseOfThePressThatOpenedTheMenuChangesNothing) {
  testing::TempFolder folder;
  settings::SettingsStore settings(folder.File("Winsetb.ini"));
  settings.WriteKey(LiveListExtras::kHiddenLeaguesKey, text::Utf8ToGbk("中超"));
  const std::string before = testing::ReadFile(folder.File("Winsetb.ini"));
  LiveListModel model;
  QTableView view;
  view.resize(999, 400);
  LiveListExtras extras(&view, &model, folder.File("LTGuanZhu.txt"), settings);
  QMenu* menu = nullptr;
  QObject::connect(&extras, &LiveListExtras::MenuShown, &extras, [&menu](QMenu* shown) { menu = shown; });
  for (const char* league : {"英超", "西甲", "中超"}) {
    LiveMatch m;
    m.matchId = league;
    m.league = text::Utf8ToGbk(league);
    model.ApplyLiveMatch(m);
  }
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  QHeaderView* header = view.horizontalHeader();
  const QPoint onLeagues(header->sectionViewportPosition(kLiveLeagueColumn) + 20, header->height() / 2);
  auto openMenu = [&] {
    menu = nullptr;
    QTest::mousePress(header->viewport(), Qt::RightButton, {}, onLeagues);
    return QtWaitUntil([&] { return menu != nullptr && menu->isVisible(); }, "the league menu");
  };
  // Each league, ticked or not, under the pointer when the button comes up.
  for (int i : {2, 3, 4}) {
    ASSERT_TRUE(openMenu());
    QAction* league = menu->actions()[i];
    SCOPED_TRACE(league->text().toStdString());
    const bool ticked = league->isChecked();
    QTest::mouseRelease(menu, Qt::RightButton, {}, menu->actionGeometry(league).center());
    EXPECT_EQ(league->isChecked(), ticked);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(testing::ReadFile(folder.File("Winsetb.ini")), before) << "the hidden leagues changed";
    menu->close();
  }

  // A click made in the menu still ticks and unticks.
  ASSERT_TRUE(openMenu());
  QTest::mouseRelease(menu, Qt::RightButton, {}, QPoint(-5, -5));
  QAction* premier = menu->actions().back();
  ASSERT_EQ(premier->text(), QStringLiteral("中超"));
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(premier).center());
  EXPECT_TRUE(premier->isChecked());
  EXPECT_EQ(settings.ReadKey(LiveListExtras::kHiddenLeaguesKey), "");
  menu->close();
}

}  // namespace
}  // namespace qarnis::live
