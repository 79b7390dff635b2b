/*
 * Checks the modal detail windows that the tips views open, both by double-clicking a
 * recommendation, a history row or a notice and by calling the controller directly. Each opening
 * runs under a ModalDriver whose callback copies out the window's title, size, label texts,
 * visible pictures and reasons box, then accepts the dialog so the call that opened it can return.
 * A callback that never ran leaves the optional empty, which the tests read as "no window opened".
 * ReadShown adds a check that server texts are laid out as literal characters and that no local
 * picture got loaded. A last test builds MatchWindow directly to check control geometry and the
 * emptying of the selected match's result.
 */
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "ModalDriver.h"
#include "TipsFixture.h"

namespace qarnis::tips {
namespace {

using qarnis::testing::ModalDriver;

// What a test reads from an open window before it closes it.
struct Seen {
  QString title;
  QSize size;
  // Keyed by each label's object name; if two labels shared a name, the one found later would
  // overwrite the earlier.
  std::map<QString, QString> texts;
  // Object names of labels that hold a pixmap and are not hidden within the window; Read sorts
  // them so expectations need not follow child order.
  std::vector<QString> visiblePictures;
  // Text of the plain-text edit named 超级编辑框1, left empty when the window has none.
  QString reasons;
  bool reasonsReadOnly = false;
};

// Copies everything the tests compare out of the window, so the checks can run after the callback
// has accepted it.
Seen Read(QWidget* window) {
  Seen seen;
  seen.title = window->windowTitle();
  seen.size = window->size();
  for (QLabel* label : window->findChildren<QLabel*>()) {
    seen.texts[label->objectName()] = label->text();
    // A pixmap alone is not enough: the label must also not be hidden relative to the window, so
    // picture labels that exist but are hidden, such as the result boxes on a recommendation, are
    // left out.
    if (!label->pixmap().isNull() && label->isVisibleTo(window))
      seen.visiblePictures.push_back(label->objectName());
  }
  // Sorted so a test can compare against a sorted list; the history test sorts its expected names
  // the same way.
  std::sort(seen.visiblePictures.begin(), seen.visiblePictures.end());
  // Looked up by name; when absent, reasons stays empty and reasonsReadOnly stays false, which the
  // read-only checks would then catch.
  if (auto* edit = window->findChild<QPlainTextEdit*>(QStringLiteral("超级编辑框1"))) {
    seen.reasons = edit->toPlainText();
    seen.reasonsReadOnly = edit->isReadOnly();
  }
  return seen;
}

class DetailWindowTest : public TipsFixture {
 protected:
  // Double-clicks `where` in `viewport`; returns what the window showed, or nothing when none opened.
  std::optional<Seen> DoubleClick(QWidget* viewport, QPoint where) {
    // Stays empty unless the driver's callback runs, which is how a double-click that opens
    // nothing is told apart from one that opens a window.
    std::optional<Seen> seen;
    ModalDriver driver(
        [&](QWidget* w) {
          // Read has to run before accept, while the window and its children are still shown.
          seen = Read(w);
          // Accepting closes the modal window so the mouse call that opened it can return to the
          // test.
          static_cast<QDialog*>(w)->accept();
        },
        2000);
    // The view opens on a double-click only over the cell that took the press before it.
    QTest::mousePress(viewport, Qt::LeftButton, {}, where);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, where);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, where);
    return seen;
  }
  // Aims at the centre of the top-level item's visual rect, which is already in viewport
  // coordinates.
  std::optional<Seen> DoubleClickRecommendation(int row) {
    QTreeWidget* list = widgets_.recommendations;
    return DoubleClick(list->viewport(), list->visualItemRect(list->topLevelItem(row)).center());
  }
  std::optional<Seen> DoubleClickHistory(int row) {
    QTableView* grid = widgets_.historyGrid;
    // Scrolls first because visualRect is in viewport coordinates; a row below the visible area
    // would give a point outside the viewport and the click would miss. Column 1 is the cell
    // clicked.
    grid->scrollTo(Grid().index(row, 1));
    return DoubleClick(grid->viewport(), grid->visualRect(Grid().index(row, 1)).center());
  }
};

// Each case pushes one recommendation, which replaces the list, then opens row 0 and checks the
// fixed captions, the three pieces of the asian field, the window height and which highlight
// pictures are visible.
TEST_F(DetailWindowTest, RecommendationOpensTheMatchWindowWithItsTextsAndHighlights) {
  struct Case {
    const char* name;
    std::string line;
    int height;
    std::vector<QString> asian;  // 透明标签1..3
    std::vector<QString> pictures;
  };
  // The second TipLine argument is the reasons and the third the '|'-split asian field:
  // "0.9|半球|1.0" fills 透明标签1..3, "||" gives three empty pieces, and reasons "无" shrinks the height
  // from 605 to 255 while empty reasons do not.
  const std::vector<Case> cases = {
      {"ordinary reasons",
       TipLine(1, "主场强势，客场疲软", "0.9|半球|1.0", "12", "21"),
       605,
       {QStringLiteral("0.9"), QStringLiteral("半球"), QStringLiteral("1.0")},
       {QStringLiteral("图片框2"), QStringLiteral("图片框4")}},
      {"reasons 无 give the short window",
       TipLine(2, "无", "||", "13", "23"),
       255,
       {QString(), QString(), QString()},
       {QStringLiteral("图片框3"), QStringLiteral("图片框6")}},
      {"empty reasons are not 无",
       TipLine(3, "", "a|b|c", "99", "11"),
       605,
       {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
       {}},
  };
  for (const Case& c : cases) {
    controller_->DataPush(c.line);
    const std::optional<Seen> seen = DoubleClickRecommendation(0);
    ASSERT_TRUE(seen.has_value()) << c.name;
    EXPECT_EQ(seen->title, QStringLiteral("Qarnis比赛信息")) << c.name;
    EXPECT_EQ(seen->size, QSize(563, c.height)) << c.name;
    // Uses at(), so a label missing from the window throws and fails the case instead of comparing
    // against an empty string.
    auto text = [&](const char* name) { return seen->texts.at(QString::fromUtf8(name)); };
    // The home label must equal the controller's selected home text, which ties the window to the
    // row the double-click selected.
    EXPECT_EQ(text("标签_球队1"), controller_->Selected().home) << c.name;
    EXPECT_TRUE(text("标签_球队1").startsWith(QStringLiteral("主队"))) << c.name;
    EXPECT_TRUE(text("标签_球队2").startsWith(QStringLiteral("客队"))) << c.name;
    EXPECT_TRUE(text("标签_比赛时间").startsWith(QStringLiteral("05-01 20:"))) << c.name;
    EXPECT_EQ(text("标签6"), QStringLiteral("VS"));
    EXPECT_EQ(text("标签7"), QStringLiteral("比赛时间："));
    EXPECT_EQ(text("标签1"), QStringLiteral("竞彩亚盘"));
    EXPECT_EQ(text("标签3"), QStringLiteral("竞彩建议"));
    EXPECT_EQ(text("透明标签1"), c.asian[0]) << c.name;
    EXPECT_EQ(text("透明标签2"), c.asian[1]) << c.name;
    EXPECT_EQ(text("透明标签3"), c.asian[2]) << c.name;
    EXPECT_EQ(text("透明标签4"), QStringLiteral("2.1"));
    EXPECT_EQ(text("透明标签6"), QStringLiteral("3.5"));
    EXPECT_EQ(seen->visiblePictures, c.pictures) << c.name << ": no result picture from a recommendation";
    // Reasons come from the controller's selection, so this also checks that the edit shows them
    // unchanged.
    EXPECT_EQ(seen->reasons, controller_->Selected().reasons) << c.name;
    EXPECT_TRUE(seen->reasonsReadOnly);
  }
}

// Pushes one history record per result word, opens grid row 1 each time because the pushed record
// sits there, and checks that exactly that word's result box shows next to 图片框3 and 图片框5;
// afterwards a recommendation must show no result box.
TEST_F(DetailWindowTest, HistoryRowShowsItsResultAndARecommendationAfterwardsShowsNone) {
  const std::vector<std::pair<const char*, const char*>> results = {{"赢", "输赢图片框1"},
                                                                    {"赢半", "输赢图片框2"},
                                                                    {"走", "输赢图片框3"},
                                                                    {"输", "输赢图片框4"},
                                                                    {"输半", "输赢图片框5"}};
  for (const auto& [word, box] : results) {
    controller_->HistoryPush(HistoryLine(1, word, "历史理由"));
    const std::optional<Seen> seen = DoubleClickHistory(1);
    ASSERT_TRUE(seen.has_value()) << word;
    EXPECT_EQ(seen->size, QSize(563, 605));
    EXPECT_EQ(seen->texts.at(QStringLiteral("标签_球队1")), QStringLiteral("主队1"));
    EXPECT_EQ(seen->texts.at(QStringLiteral("透明标签2")), QStringLiteral("半球"));
    EXPECT_EQ(seen->reasons, QStringLiteral("历史理由1"));
    // Written as word-to-box pairs for readability and sorted below, because Read sorts
    // visiblePictures.
    const std::vector<QString> expected = {QString::fromUtf8(box), QStringLiteral("图片框3"),
                                           QStringLiteral("图片框5")};
    std::vector<QString> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(seen->visiblePictures, sorted) << word;
    // The result is cleared once the window has shown it, so a later recommendation cannot inherit
    // it.
    EXPECT_TRUE(controller_->Selected().result.isEmpty()) << "result is emptied after the display";
  }

  // A recommendation opened after the history windows must show only its highlights, with none of
  // the 输赢图片框 boxes.
  controller_->DataPush(TipLine(1, "理由", "1|2|3", "11", "22"));
  const std::optional<Seen> seen = DoubleClickRecommendation(0);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->visiblePictures,
            (std::vector<QString>{QStringLiteral("图片框1"), QStringLiteral("图片框5")}));
}

// Rows that carry nothing, and the grid's header row, open no window, whether reached by
// double-click or through the controller.
TEST_F(DetailWindowTest, EmptyRowsAndTheHeaderRowOpenNothing) {
  // The leading CR LF makes row 0 an empty line, so TipLine(1) lands in row 1.
  controller_->DataPush("\r\n" + TipLine(1));
  EXPECT_FALSE(DoubleClickRecommendation(0).has_value()) << "row with an empty match time";
  EXPECT_TRUE(DoubleClickRecommendation(1).has_value());

  controller_->HistoryPush(HistoryLine(1));
  // One record fills only row 1, so row 5 is an empty grid row.
  EXPECT_FALSE(DoubleClickHistory(5).has_value()) << "empty grid row";
  EXPECT_TRUE(DoubleClickHistory(1).has_value());
  QTableView* grid = widgets_.historyGrid;
  // Clicks the horizontal header's own viewport, which is a different widget from the grid's
  // viewport.
  std::optional<Seen> header = DoubleClick(grid->horizontalHeader()->viewport(), QPoint(100, 10));
  EXPECT_FALSE(header.has_value()) << "header row";
  // Row 0 of the model is the grid's hidden header row; with the current index there,
  // OpenMatchFromHistory must not open a window.
  grid->setCurrentIndex(Grid().index(0, 1));
  {
    bool opened = false;
    ModalDriver driver(
        [&](QWidget* w) {
          opened = true;
          static_cast<QDialog*>(w)->accept();
        },
        2000);
    // Called directly rather than by a mouse click, so only the current index decides what opens.
    controller_->OpenMatchFromHistory();
    EXPECT_FALSE(opened) << "cursor on the header row";
  }

  // An empty notice push still lists one row, and double-clicking that row must open nothing.
  controller_->NoticePush("");
  EXPECT_EQ(widgets_.notices->topLevelItemCount(), 1);
  QTreeWidget* notices = widgets_.notices;
  // The optional converts to false when empty, so this expects no window.
  EXPECT_FALSE(DoubleClick(notices->viewport(), notices->visualItemRect(notices->topLevelItem(0)).center()))
      << "notice row with empty text";
}

// The notice line splits on "|||||" into a text, 滚动 and a time; the window shows the time in 标签2
// and the text in its edit.
TEST_F(DetailWindowTest, NoticeRowOpensTheNoticeDetailWindow) {
  controller_->NoticePush(G("周末停赛安排，详见官网|||||滚动|||||2024-05-03 09:30"));
  QTreeWidget* list = widgets_.notices;
  const std::optional<Seen> seen =
      DoubleClick(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->title, QStringLiteral("Qarnis详细公告"));
  EXPECT_EQ(seen->size, QSize(532, 581));
  EXPECT_EQ(seen->texts.at(QStringLiteral("标签1")), QStringLiteral("公告发布的时间："));
  EXPECT_EQ(seen->texts.at(QStringLiteral("标签2")), QStringLiteral("2024-05-03 09:30"));
  EXPECT_EQ(seen->reasons, QStringLiteral("周末停赛安排，详见官网"));
  EXPECT_TRUE(seen->reasonsReadOnly);
}

// What a label in an open window shows of a server text.
struct Shown {
  QString text;
  bool plain = false;  // laid out as the literal characters
  int redPixels = 0;   // of the picture a mark-up image would load, in the whole window
};

// Reads the labels `names` of `window` and counts pure red pixels in its picture.
std::map<QString, Shown> ReadShown(QWidget* window, const std::vector<QString>& names) {
  std::map<QString, Shown> shown;
  // grab renders the open window, children included, into a pixmap; the red count is taken once
  // and copied into every label's entry.
  const QImage picture = window->grab().toImage();
  int red = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) red += (picture.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
  for (const QString& name : names) {
    auto* label = window->findChild<QLabel*>(name);
    // A missing label is skipped, so the caller compares the map's size to catch it.
    if (label == nullptr) continue;
    // Laid out literally, the label needs the width of every character of the text, tags included.
    const bool literal = label->textFormat() == Qt::PlainText ||
                         (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
    // A text with tags counts as plain only if its format is literal and its size hint leaves room
    // for every character.
    shown[name] = {
        label->text(),
        literal && label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(label->text()), red};
  }
  return shown;
}

// For each mark-up, pushes a recommendation whose every shown field carries it, opens the match
// window and then a notice window through the controller, and expects literal text and no red
// pixels in either.
TEST_F(DetailWindowTest, ServerTextsShowLiterallyInTheDetailWindows) {
  // A red picture in a local file, which an <img> tag read as mark-up would load and show.
  const std::string picturePath = folder_.File("local.png");
  QImage red(40, 40, QImage::Format_RGB32);
  red.fill(Qt::red);
  // Asserted, because a picture that failed to save would make the zero-red checks pass without
  // testing anything.
  ASSERT_TRUE(red.save(QString::fromStdString(picturePath)));
  // The second mark-up points at a local address, and the fourth mixes tags with an entity that
  // literal display must keep as "&amp;".
  const std::vector<std::string> markups = {
      "<h1>大标题</h1>",
      "<a href=\"http://127.0.0.1/x\">链接</a>",
      "<img src=\"" + picturePath + "\">",
      "<b>粗</b>&amp;<i>x</i>",
  };
  for (const std::string& m : markups) {
    SCOPED_TRACE(m);
    // Every field the match window shows carries the mark-up, each with a mark of its own.
    auto f = [&](int n) { return m + std::to_string(n); };
    // Comma fields f(1) to f(9) sit where 标签_比赛时间 through 透明标签6 read them, the fourth field "-" is
    // never shown, and the two '|' groups fill 透明标签1..3 and 4..6; "\\\\Qarnis//" in the source
    // goes between the comma fields and the reasons.
    controller_->DataPush(G("英超，" + f(1) + "，" + f(2) + "，-，" + f(3) + "，" + f(4) + "|" + f(5) + "|" +
                            f(6) + "，" + f(7) + "|" + f(8) + "|" + f(9) +
                            "，亚，欧，18:00，12，21，未开，") +
                          "\\\\Qarnis//" + G("理由"));
    std::map<QString, Shown> shown;
    const std::vector<std::pair<QString, int>> fields = {
        {QStringLiteral("标签_比赛时间"), 1}, {QStringLiteral("标签_球队1"), 2},
        {QStringLiteral("标签_球队2"), 3},    {QStringLiteral("透明标签1"), 4},
        {QStringLiteral("透明标签2"), 5},     {QStringLiteral("透明标签3"), 6},
        {QStringLiteral("透明标签4"), 7},     {QStringLiteral("透明标签5"), 8},
        {QStringLiteral("透明标签6"), 9},
    };
    std::vector<QString> names;
    for (const auto& field : fields) names.push_back(field.first);
    {
      ModalDriver driver(
          [&](QWidget* w) {
            shown = ReadShown(w, names);
            static_cast<QDialog*>(w)->accept();
          },
          2000);
      // Makes row 0 current and opens through the controller instead of double-clicking.
      widgets_.recommendations->setCurrentItem(widgets_.recommendations->topLevelItem(0));
      controller_->OpenMatchFromRecommendations();
    }
    // Equal sizes mean ReadShown found all nine labels.
    ASSERT_EQ(shown.size(), fields.size());
    for (const auto& [name, n] : fields) {
      SCOPED_TRACE(name.toStdString());
      EXPECT_EQ(shown[name].text, QString::fromStdString(f(n)));
      EXPECT_TRUE(shown[name].plain);
      EXPECT_EQ(shown[name].redPixels, 0) << "a local picture was loaded";
    }

    // f(10) becomes the notice text and f(11) its time, split on "|||||" as in the notice
    // double-click test.
    controller_->NoticePush(G(f(10) + "|||||滚动|||||" + f(11)));
    QTreeWidget* notices = widgets_.notices;
    std::map<QString, Shown> notice;
    {
      ModalDriver driver(
          [&](QWidget* w) {
            notice = ReadShown(w, {QStringLiteral("标签2")});
            static_cast<QDialog*>(w)->accept();
          },
          2000);
      notices->setCurrentItem(notices->topLevelItem(0));
      controller_->OpenNoticeDetail();
    }
    ASSERT_EQ(notice.count(QStringLiteral("标签2")), 1u);
    EXPECT_EQ(notice[QStringLiteral("标签2")].text, QString::fromStdString(f(11)));
    EXPECT_TRUE(notice[QStringLiteral("标签2")].plain);
    EXPECT_EQ(notice[QStringLiteral("标签2")].redPixels, 0);
    // The notices list must show the text unchanged as well.
    EXPECT_EQ(notices->topLevelItem(0)->text(0), QString::fromStdString(f(10)));
  }
}

// Builds MatchWindow straight from a SelectedMatch, without the fixture's controller.
TEST(MatchWindowLayout, ControlsHaveTheirPlacesAndResultIsEmptiedAtDestruction) {
  SelectedMatch selected;
  selected.reasons = QStringLiteral("理由");
  selected.result = QStringLiteral("走");
  selected.asian = QStringLiteral("a|b");  // fewer than three pieces: the third stays empty
  // Constructing the window empties selected.result at once, yet 输赢图片框3 still shows below, so the
  // result is read before it is cleared.
  auto window = std::make_unique<MatchWindow>(selected);
  EXPECT_TRUE(selected.result.isEmpty());
  struct Place {
    const char* name;
    QRect geometry;
  };
  // geometry() is relative to each control's parent; 输赢图片框1 and 输赢图片框5 share one rect, and 图片框1
  // sits 4 pixels right of and below 透明标签1, over it.
  const std::vector<Place> places = {
      {"标签_球队1", {1, 23, 260, 24}},      {"标签6", {263, 23, 32, 24}},
      {"标签_球队2", {297, 23, 260, 24}},    {"标签7", {176, 65, 96, 24}},
      {"标签_比赛时间", {281, 65, 215, 24}}, {"标签1", {88, 108, 83, 24}},
      {"透明标签1", {176, 108, 80, 30}},     {"透明标签3", {357, 108, 80, 30}},
      {"图片框1", {180, 112, 80, 30}},       {"图片框6", {361, 151, 80, 30}},
      {"标签3", {88, 149, 83, 24}},          {"透明标签5", {266, 147, 80, 30}},
      {"标签2", {168, 145, 280, 3}},         {"标签4", {263, 104, 3, 88}},
      {"标签5", {354, 104, 3, 88}},          {"输赢图片框1", {488, 128, 36, 36}},
      {"输赢图片框5", {488, 128, 36, 36}},   {"分组框1", {1, 235, 556, 341}},
      {"超级编辑框1", {3, 16, 549, 320}},
  };
  for (const Place& p : places) {
    auto* child = window->findChild<QWidget*>(QString::fromUtf8(p.name));
    ASSERT_NE(child, nullptr) << p.name;
    EXPECT_EQ(child->geometry(), p.geometry) << p.name;
  }
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("透明标签2"))->text(), QStringLiteral("b"));
  EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("透明标签3"))->text().isEmpty());
  // The result "走" read at construction picks 输赢图片框3, the same box the history test expects for
  // that word.
  EXPECT_FALSE(window->findChild<QLabel*>(QStringLiteral("输赢图片框3"))->isHidden());
  EXPECT_EQ(window->findChild<QGroupBox*>(QStringLiteral("分组框1"))->title(), QStringLiteral("核心理由"));
  // Set again after construction, so the check below shows that destruction empties the result
  // too, separately from construction.
  selected.result = QStringLiteral("赢");
  window.reset();
  EXPECT_TRUE(selected.result.isEmpty());
}

}  // namespace
}  // namespace qarnis::tips
