/*
 * Shows the client's message boxes: MakeClientBox sets plain text, removes the button icons and
 * applies the skin, and both service calls run one modal OK box through RunBox.
 */
#include "ui/MessageService.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include "ui/Skin.h"

namespace qarnis::ui {

void MakeClientBox(QMessageBox& box) {
  box.setTextFormat(Qt::PlainText);
  for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
  ApplySkin(&box);
}

namespace {

void RunBox(QWidget* parent, const QString& text, bool toFront) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("信息："), text, QMessageBox::Ok, parent);
  MakeClientBox(box);
  if (toFront) {
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // For replies the zero-delay timer fires inside exec, once the box is up, to raise and
    // activate it.
    QTimer::singleShot(0, &box, [&box] {
      box.raise();
      box.activateWindow();
    });
  }
  box.exec();
}

}  // namespace

void QtMessageService::Show(QWidget* parent, const QString& text) { RunBox(parent, text, false); }

void QtMessageService::ShowForReply(QWidget* parent, const QString& text) { RunBox(parent, text, true); }

}  // namespace qarnis::ui
