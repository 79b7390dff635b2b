// Qt's standard texts follow the user's language: the message box's one button and the edit boxes' context
// menu read Chinese on a Chinese system, English on an English one, and the button never carries an icon.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProxyStyle>
#include <QTranslator>
#include <memory>

#include "ModalDriver.h"
#include "app/DataFolderNotice.h"
#include "ui/MessageService.h"
#include "ui/QtTranslations.h"

namespace qarnis::ui {
namespace {

using qarnis::testing::ModalDriver;

// The look of desktops whose standard buttons carry icons (a green tick on "OK").
class IconButtonsStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

struct SeenBox {
  QString caption;
  QString text;
  QStringList buttons;
  bool buttonIcon = false;
  bool boxIcon = false;
};

// Shows a box through the client's message service and notes what it showed before pressing its button.
SeenBox ShowBox(MessageService& service, const QString& text) {
  SeenBox seen;
  ModalDriver driver([&seen](QWidget* window) {
    auto* box = qobject_cast<QMessageBox*>(window);
    if (box == nullptr) {
      ADD_FAILURE() << "not a message box: " << window->metaObject()->className();
      window->close();
      return;
    }
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.boxIcon = box->icon() != QMessageBox::NoIcon || !box->iconPixmap().isNull();
    for (QAbstractButton* button : box->buttons()) {
      seen.buttons << button->text();
      seen.buttonIcon = seen.buttonIcon || !button->icon().isNull();
    }
    if (!box->buttons().isEmpty()) box->buttons().front()->click();
  });
  service.Show(nullptr, text);
  EXPECT_TRUE(driver.Acted()) << "no box came";
  EXPECT_FALSE(driver.ClosedByDriver());
  return seen;
}

// The texts of an edit box's context menu, without their shortcut marks' ampersands.
QStringList EditMenuTexts() {
  QLineEdit edit;
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList texts;
  for (QAction* action : menu->actions())
    if (!action->isSeparator()) texts << action->text().remove(QLatin1Char('&'));
  return texts;
}

bool AnyStartsWith(const QStringList& texts, const QString& start) {
  for (const QString& t : texts)
    if (t.startsWith(start)) return true;
  return false;
}

class StandardTextsTest : public ::testing::Test {
 protected:
  StandardTextsTest() {
    previousStyle_ = QApplication::style()->name();
    QApplication::setStyle(new IconButtonsStyle);
  }
  ~StandardTextsTest() override {
    delete translator;
    QApplication::setStyle(previousStyle_);
  }

  QTranslator* translator = nullptr;
  QtMessageService service;

 private:
  QString previousStyle_;
};

// The box that stays open while the data folder refuses writes is not shown through the service: it must look
// the same.
TEST_F(StandardTextsTest, TheDataFolderNoticeIsTextOnlyToo) {
  QWidget window;
  app::DataFolderNotice notice(&window, QStringLiteral("/data"));
  notice.SetWaiting(true);
  ASSERT_NE(notice.Box(), nullptr);
  EXPECT_EQ(notice.Box()->textFormat(), Qt::PlainText);
  EXPECT_EQ(notice.Box()->icon(), QMessageBox::NoIcon);
  ASSERT_EQ(notice.Box()->buttons().size(), 1);
  EXPECT_TRUE(notice.Box()->buttons().front()->icon().isNull()) << "the button carries an icon";
  notice.SetWaiting(false);
}

TEST_F(StandardTextsTest, StandardTextsFollowTheLanguage) {
  struct Case {
    const char* locale;
    const char* file;  // the translation that is loaded
    QString ok;
    QString copy;
    QString paste;
  };
  const Case cases[] = {
      {"zh_CN", "qtbase_zh_CN.qm", QStringLiteral("确定"), QStringLiteral("复制"), QStringLiteral("粘贴")},
      {"zh_SG", "qtbase_zh_CN.qm", QStringLiteral("确定"), QStringLiteral("复制"), QStringLiteral("粘贴")},
      {"zh_TW", "qtbase_zh_TW.qm", QStringLiteral("確定"), QStringLiteral("複製"), QStringLiteral("貼上")},
      {"en_US", "qtbase_en.qm", QStringLiteral("OK"), QStringLiteral("Copy"), QStringLiteral("Paste")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    translator = LoadQtTranslations(*qApp, QLocale(QString::fromLatin1(c.locale)));
    ASSERT_NE(translator, nullptr);
    EXPECT_TRUE(translator->filePath().endsWith(QString::fromLatin1(c.file)))
        << translator->filePath().toStdString();

    const SeenBox box = ShowBox(service, QStringLiteral("连接服务器失败，请更换服务器进行尝试。"));
    EXPECT_EQ(box.caption, QStringLiteral("信息："));
    EXPECT_EQ(box.text, QStringLiteral("连接服务器失败，请更换服务器进行尝试。"));
    EXPECT_EQ(box.buttons, QStringList{c.ok});
    EXPECT_FALSE(box.buttonIcon) << "the button carries an icon";
    EXPECT_FALSE(box.boxIcon);

    const QStringList menu = EditMenuTexts();
    EXPECT_TRUE(AnyStartsWith(menu, c.copy)) << menu.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(AnyStartsWith(menu, c.paste)) << menu.join(QLatin1Char(' ')).toStdString();
    delete translator;
    translator = nullptr;
  }
}

TEST_F(StandardTextsTest, ALanguageQtHasNoTextsForKeepsTheEnglishOnes) {
  translator = LoadQtTranslations(*qApp, QLocale(QLocale::Esperanto));
  EXPECT_EQ(translator, nullptr);
  EXPECT_EQ(ShowBox(service, QStringLiteral("x")).buttons, QStringList{QStringLiteral("OK")});
}

// Run by the ctest entry that sets the user's languages as a Chinese desktop session does.
TEST_F(StandardTextsTest, SystemLanguagesChooseTheTexts) {
  if (qEnvironmentVariable("LANGUAGE") != QStringLiteral("zh_CN:en"))
    GTEST_SKIP() << "runs as widgets_standard_texts_chinese_system";
  translator = LoadQtTranslations(*qApp);
  ASSERT_NE(translator, nullptr);
  EXPECT_EQ(ShowBox(service, QStringLiteral("x")).buttons, QStringList{QStringLiteral("确定")});
  EXPECT_TRUE(AnyStartsWith(EditMenuTexts(), QStringLiteral("粘贴")));
}

}  // namespace
}  // namespace qarnis::ui
