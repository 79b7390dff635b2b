// The main window as the user sees it at the font actually used: every readable text fits its control,
// the captions on group edges are not crossed by the border, and the bottom of each page shows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <vector>

#include "MainWindowHarness.h"
#include "text/GbkText.h"
#include "tips/TipsController.h"

namespace qarnis::app {
namespace {

// The colour the skin draws group box borders with.
constexpr QRgb kGroupBorder = qRgb(0x9f, 0xb3, 0xc8);

class MainWindowLayoutTest : public ::testing::Test, protected qarnis::testing::MainWindowHarness {
 protected:
  // Shown, since a text's room depends on the laid-out window.
  MainWindow& Open() {
    MainWindowHarness::Open();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
  }

  QTabWidget* Tabs() { return window->findChild<QTabWidget*>(QStringLiteral("选择夹1")); }
};

// One text a control shows, the width it needs at the control's font and the width the control gives it.
struct TextRoom {
  QString control;
  QString text;
  int need = 0;
  int room = 0;
};

// Every readable text of the visible named controls under `root`: labels, check boxes, buttons, the
// entries of drop-down lists and the texts of edit boxes the user cannot type into.
std::vector<TextRoom> ReadableTexts(QWidget* root) {
  std::vector<TextRoom> texts;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (w->objectName().isEmpty() || w->objectName().startsWith(QStringLiteral("qt_")) ||
        !w->isVisibleTo(root))
      continue;
    const QFontMetrics metrics = w->fontMetrics();
    // A child reaching past its parent's edge is cut there.
    const int inParent = w->parentWidget()->width() - w->x();
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->text().isEmpty()) continue;
      texts.push_back(
          {w->objectName(), label->text(), label->sizeHint().width(), std::min(w->width(), inParent)});
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
      QStyleOptionButton option;
      option.initFrom(box);
      option.text = box->text();
      const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
      texts.push_back({w->objectName(), box->text(), metrics.horizontalAdvance(box->text()),
                       std::min(contents.width(), inParent - contents.x())});
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
      const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      texts.push_back({w->objectName(), button->text(), metrics.horizontalAdvance(button->text()),
                       std::min(contents.width(), inParent - contents.x())});
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < combo->count(); ++i) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.currentText = combo->itemText(i);
        option.subControls = QStyle::SC_All;
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        texts.push_back({w->objectName(), combo->itemText(i), metrics.horizontalAdvance(combo->itemText(i)),
                         std::min(field.width(), inParent - field.x())});
      }
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      if (edit->text().isEmpty() || (edit->isEnabled() && !edit->isReadOnly())) continue;
      QStyleOptionFrame option;
      option.initFrom(edit);
      option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
      const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
      constexpr int kInnerMargins = 2 * 2;  // the edit's own margin on either side of its text
      texts.push_back({w->objectName(), edit->text(), metrics.horizontalAdvance(edit->text()),
                       std::min(contents.width(), inParent - contents.x()) - kInnerMargins});
    }
  }
  return texts;
}

void ExpectEveryTextFits(QWidget* root, const char* when) {
  const std::vector<TextRoom> texts = ReadableTexts(root);
  EXPECT_FALSE(texts.empty()) << when;
  for (const TextRoom& t : texts)
    EXPECT_LE(t.need, t.room) << when << ": " << t.control.toStdString() << " cuts \"" << t.text.toStdString()
                              << "\"";
}

// No pixel of a group box border inside the caption labels that sit on the box's top edge.
void ExpectCaptionsHideTheBorder(QWidget* page, const std::vector<const char*>& captions, const char* when) {
  const QImage image = page->grab().toImage();
  int checked = 0;
  for (const char* name : captions) {
    auto* label = page->findChild<QLabel*>(QString::fromUtf8(name));
    ASSERT_NE(label, nullptr) << name;
    if (!label->isVisibleTo(page)) continue;
    ++checked;
    const QRect r = label->geometry() & image.rect();
    int crossed = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        crossed += (image.pixel(x, y) & 0xFFFFFF) == (kGroupBorder & 0xFFFFFF);
    EXPECT_EQ(crossed, 0) << when << ": the border runs through " << name;
  }
  EXPECT_GT(checked, 0) << when;
}

// `count` history lines whose results follow `results` in turn.
std::string HistoryText(int count, const std::vector<std::string>& results) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::string k = std::to_string(i);
    text += text::Utf8ToGbk("英超，05-01 20:00，主队" + k + "，2:1，客队" + k +
                            "，0.9|半球|1.0，2.1|3.2|3.5，亚，欧，18:00，13，22，完场，" +
                            results[static_cast<std::size_t>(i) % results.size()] + "，") +
            "\\\\Qarnis//" + text::Utf8ToGbk("理由") + "\r\n";
  }
  return text;
}

const std::vector<const char*> kTipsCaptions = {"标签5",       "标签7",          "标签6",   "标签_赢",
                                                "标签_赢半",   "标签_走",        "标签_输", "标签_输半",
                                                "标签_命中率", "标签_命中率的率"};
const std::vector<const char*> kStatisticsRow = {"标签6",   "标签_赢",   "标签_赢半",   "标签_走",
                                                 "标签_输", "标签_输半", "标签_命中率", "标签_命中率的率"};

TEST_F(MainWindowLayoutTest, EveryTextFitsItsControlBeforeAndAfterAFullHistory) {
  // Widths are measured at the CJK font the client is shipped with, not at whatever fallback is around.
  ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("WenQuanYi Micro Hei")));
  MainWindow& w = Open();
  QWidget* tipsPage = Tabs()->widget(0);
  ExpectEveryTextFits(tipsPage, "at start");
  ExpectCaptionsHideTheBorder(tipsPage, kTipsCaptions, "at start");
  Tabs()->setCurrentIndex(1);
  ExpectEveryTextFits(Tabs()->widget(1), "live page");
  ExpectCaptionsHideTheBorder(Tabs()->widget(1), {"标签4"}, "live page");
  Tabs()->setCurrentIndex(0);
  ExpectEveryTextFits(w.findChild<QWidget*>(QStringLiteral("分组框_声明")), "header");

  struct Case {
    const char* name;
    int records;
    std::vector<std::string> results;
    QString total;
    QString halfWin;
  };
  const std::vector<Case> cases = {
      {"60 records", 60, {"赢", "赢半", "走"}, QStringLiteral("总场次 60场："), QStringLiteral("赢半:20")},
      {"20000 records",
       20000,
       {"赢", "赢半", "走", "输", "输半"},
       QStringLiteral("总场次 20000场："),
       QStringLiteral("赢半:4000")},
      {"20000 half wins", 20000, {"赢半"}, QStringLiteral("总场次 20000场："), QStringLiteral("赢半:20000")},
      {"back to 60", 60, {"输"}, QStringLiteral("总场次 60场："), QStringLiteral("赢半:0")},
  };
  for (const Case& c : cases) {
    w.Tips().ShowFullHistory(HistoryText(c.records, c.results));
    ASSERT_EQ(Find<QLabel>("标签6")->text(), c.total) << c.name;
    ASSERT_EQ(Find<QLabel>("标签_赢半")->text(), c.halfWin) << c.name;
    ExpectEveryTextFits(tipsPage, c.name);
    ExpectCaptionsHideTheBorder(tipsPage, kTipsCaptions, c.name);
    // The statistics read left to right in their order, none over the next, all inside the page.
    int previousRight = -1;
    for (const char* name : kStatisticsRow) {
      auto* label = Find<QLabel>(name);
      ASSERT_TRUE(label->isVisibleTo(&w)) << c.name << ": " << name;
      EXPECT_GT(label->x(), previousRight) << c.name << ": " << name << " overlaps the label before it";
      previousRight = label->geometry().right();
    }
    EXPECT_LT(previousRight, tipsPage->width()) << c.name;
  }
  // When the texts are short again the row stands where the window first put it.
  EXPECT_EQ(Find<QLabel>("标签_赢半")->x(), 505);
  EXPECT_EQ(Find<QLabel>("标签_输半")->x(), 650);
}

TEST_F(MainWindowLayoutTest, PageBottomsShowInsideTheWindow) {
  MainWindow& w = Open();
  EXPECT_EQ(w.size(), QSize(1018, 850));
  struct Case {
    int page;
    const char* control;
    QRect place;
  };
  const std::vector<Case> cases = {
      {0, "编辑框2", {2, 680, 1006, 19}},
      {0, "分组框_全部比赛场次2", {1, 325, 1008, 355}},
      {1, "分组框_全部比赛场次", {1, 22, 1008, 668}},
      {0, "分组框1", {1, 21, 567, 102}},
  };
  const QRect client(w.centralWidget()->mapTo(&w, QPoint(0, 0)), w.centralWidget()->size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Tabs()->setCurrentIndex(c.page);
    QWidget* page = Tabs()->widget(c.page);
    auto* control = page->findChild<QWidget*>(QString::fromUtf8(c.control));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->geometry(), c.place) << "the control keeps its place on the page";
    EXPECT_TRUE(page->rect().contains(control->geometry())) << "cut by the page";
    const QRect inWindow(control->mapTo(&w, QPoint(0, 0)), control->size());
    EXPECT_TRUE(client.contains(inWindow)) << "cut by the window";
    EXPECT_GT(inWindow.top(), Tabs()->tabBar()->mapTo(&w, QPoint(0, Tabs()->tabBar()->height())).y())
        << "under the tab row";
  }
}

}  // namespace
}  // namespace qarnis::app
