// Texts the main window's lists cut to their columns show whole as tooltips, as plain text: the notices,
// the recommendations, the history grid and the live list, and a column title cut by the list's edge.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidget>

#include "MainWindowHarness.h"
#include "QtWaitUntil.h"
#include "live/LiveListModel.h"
#include "text/GbkText.h"
#include "tips/TipsController.h"
#include "ui/CutTextTips.h"

namespace qarnis::app {
namespace {

using qarnis::testing::QtWaitUntil;

// Turns a UTF-8 literal into the GBK bytes the holders and live list take.
std::string G(const char* utf8) { return text::Utf8ToGbk(utf8); }

const char* const kLongTeam = "门兴格拉德巴赫普鲁士学院联队";
// The mark-up and entity must show literally, so the tooltip checks catch any tooltip rendered as
// rich text.
const char* const kMarkUpReasons = "<b>主队</b>近五场四胜，&nbsp;客队伤病满营，看好主队赢球";
const char* const kLongNotice =
    "焦点推介：巴拉甲春 乌兹别克U19 VS 奇芬，12-13 00:50 开赛，请留意最新推介列表和临场变化。";

// The tooltip's text as the user reads it.
QString ShownTip() {
  // An escaped tooltip comes back as the original text. An unescaped one loses its tags and
  // entity, so comparing against the raw text fails.
  QTextDocument document;
  document.setHtml(QToolTip::text());
  return document.toPlainText();
}

class CutTextTipsTest : public ::testing::Test, protected qarnis::testing::MainWindowHarness {
 protected:
  void SetUp() override {
    MainWindow& w = Open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A single recommendation record, with the long team as its third field. Its reasons follow
    // the "\\Qarnis//" marker.
    const std::string recommendations = G("英超，05-01 20:00，") + G(kLongTeam) +
                                        G("，-，切尔西，0.90|受一球|0.96，2.10|3.20|3.40，亚，欧，") +
                                        G("18:00，12，21，未开，") + "\\\\Qarnis//" + G(kMarkUpReasons);
    const std::string history =
        G("英超，12-13 00:37，") + G(kLongTeam) + G("，4:0，特拉纳，0.86|球半|0.82，") +
        G("1.23|6.65|11.51，亚，欧，18:00，13，22，完场，赢，") + "\\\\Qarnis//" + G(kMarkUpReasons) + "\r\n";
    // The first notice is long and the second short, giving one cut cell and one whole cell in the
    // notice list.
    const std::string notices = G(kLongNotice) + "|||||LED|||||" + G("2026-12-13 00:43") + "\r\n" +
                                G("短公告|||||LED|||||2026-12-12 09:00") + "\r\n";
    w.Tips().SetHolders(recommendations, history, notices);
    w.Tips().FillFirstLoginData();
    // The first match has state "3" and the long league, and its tooltips gain a match-state line.
    // The second has an empty state, and its tooltips show the text alone.
    live::LiveMatch m;
    m.matchId = "1101107";
    m.league = G("阿根廷乙级联赛");
    m.time = "23:00";
    m.firstTeam = G(kLongTeam);
    m.secondTeam = G("瓦禾达");
    m.details.state = "3";
    w.LiveList().ApplyLiveMatch(m);
    m.matchId = "1101108";
    m.league = G("阿乙");
    m.details.state.clear();
    w.LiveList().ApplyLiveMatch(m);
  }

  // Selects the tab holding the view, so the view is shown and visualRect and the hover hit real
  // cells.
  void ShowPageOf(QWidget* view) {
    auto* tabs = Find<QTabWidget>("选择夹1");
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->isAncestorOf(view)) tabs->setCurrentIndex(i);
  }

  // Hovers the point of `area` (a view's or a header's viewport) as the window system asks for a tooltip.
  static void Hover(QWidget* area, QPoint at) {
    // Waits for any earlier tooltip to go, so a tooltip left from the previous case is not read as
    // this one's.
    QToolTip::hideText();
    ASSERT_TRUE(QtWaitUntil([] { return !QToolTip::isVisible(); }, "the last tooltip to go"));
    // sendEvent delivers the event at once, so the tooltip, if any, is up by the time Hover
    // returns.
    QHelpEvent help(QEvent::ToolTip, at, area->mapToGlobal(at));
    QApplication::sendEvent(area, &help);
  }
};

TEST_F(CutTextTipsTest, ACutCellShowsItsWholeTextAndAWholeOneShowsNone) {
  struct Case {
    const char* view;
    int row;
    int column;
    QString tip;  // empty: the text fits and no tooltip shows
  };
  const QString longTeam = QString::fromUtf8(kLongTeam);
  const QString reasons = QString::fromUtf8(kMarkUpReasons);
  const Case cases[] = {
      {"超级列表框4", 0, 0, QString::fromUtf8(kLongNotice)},
      {"超级列表框4", 1, 0, {}},
      {"超级列表框4", 0, 2, {}},
      {"超级列表框3", 0, 2, longTeam},
      {"超级列表框3", 0, 4, {}},
      {"超级列表框3", 0, 0, {}},
      {"高级表格_球赛历史", 1, 2, longTeam},
      {"高级表格_球赛历史", 1, 15, reasons},
      {"高级表格_球赛历史", 1, 4, {}},
      // The live list's own tooltip (the match state) follows the whole text.
      {"超级列表框1", 0, 3, longTeam + QStringLiteral("\n比赛状态：下半场")},
      {"超级列表框1", 0, 1, QStringLiteral("阿根廷乙级联赛\n比赛状态：下半场")},
      {"超级列表框1", 1, 1, {}},
      {"超级列表框1", 1, 3, longTeam},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.view) + " " + std::to_string(c.row) + "," + std::to_string(c.column));
    auto* view = Find<QAbstractItemView>(c.view);
    ShowPageOf(view);
    const QModelIndex index = view->model()->index(c.row, c.column);
    ASSERT_TRUE(index.isValid());
    view->scrollTo(index);
    // Checks the text CutCellTooltip computes, then hovers the cell to check the same text reaches
    // the tooltip.
    EXPECT_EQ(ui::CutCellTooltip(view, index), c.tip);
    Hover(view->viewport(), view->visualRect(index).center());
    if (c.tip.isEmpty()) {
      EXPECT_TRUE(QtWaitUntil([] { return !QToolTip::isVisible(); }, "no tooltip"));
    } else {
      EXPECT_TRUE(QToolTip::isVisible());
      EXPECT_EQ(ShownTip(), c.tip) << "server texts are shown as they are, not as mark-up";
    }
  }
}

TEST_F(CutTextTipsTest, AReasonsTextShowsWholeAndAsPlainText) {
  auto* list = Find<QTreeWidget>("超级列表框3");
  // Column 13 of the recommendation list holds the reasons, which must show with their mark-up as
  // plain text.
  const QModelIndex reasons = list->model()->index(0, 13);
  list->scrollTo(reasons);
  Hover(list->viewport(), list->visualRect(reasons).center());
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(ShownTip(), QString::fromUtf8(kMarkUpReasons));
}

TEST_F(CutTextTipsTest, AColumnTitleCutByTheListsEdgeShowsWhole) {
  auto* list = Find<QTreeWidget>("超级列表框3");
  QHeaderView* header = list->header();
  // Scrolls to the left edge, so section positions are measured from the list's left side.
  list->horizontalScrollBar()->setValue(0);
  // At the window's described size the last column, "核心理由", runs past the list's right edge.
  const int reasonsLeft = header->sectionViewportPosition(13);
  // These two asserts set up the case: section 13 starts at least ten pixels inside the viewport
  // but ends past its right edge.
  ASSERT_LT(reasonsLeft + 10, header->viewport()->width());
  ASSERT_GT(reasonsLeft + header->sectionSize(13), header->viewport()->width());
  EXPECT_TRUE(ui::SectionTitleIsCut(header, 13));
  // Hovers ten pixels into section 13, inside the part of the title that can be seen.
  Hover(header->viewport(), QPoint(reasonsLeft + 10, header->height() / 2));
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(ShownTip(), QStringLiteral("核心理由"));

  EXPECT_FALSE(ui::SectionTitleIsCut(header, 2));
  Hover(header->viewport(), QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
  EXPECT_TRUE(QtWaitUntil([] { return !QToolTip::isVisible(); }, "no tooltip on a whole title"));
}

}  // namespace
}  // namespace qarnis::app
