/*
 * Opens a non-blocking notice when writes start waiting and closes it when they stop.
 */
#include "app/DataFolderNotice.h"

#include "ui/MessageService.h"

namespace qarnis::app {

DataFolderNotice::DataFolderNotice(QWidget* window, QString folder)
    : QObject(window), window_(window), folder_(std::move(folder)) {}

QString DataFolderNotice::Text(const QString& folder) {
  return QStringLiteral(
             "无法写入数据文件夹：\n%1\n\n磁盘可能已满或只读。收到的历史记录和公告照常显示，并暂存在内存中；"
             "文件夹可以写入后会自动补写，不会丢失。")
      .arg(folder);
}

void DataFolderNotice::SetWaiting(bool waiting) {
  // A repeated value does nothing, so a notice opens only on a change from not waiting to waiting.
  if (waiting == waiting_) return;
  waiting_ = waiting;
  if (!waiting) {
    // The box deletes itself on close and box_ is a QPointer, so a box the user already dismissed
    // is null here.
    if (box_) box_->close();
    return;
  }
  // Not modal: pushes go on being shown while it is open.
  box_ =
      new QMessageBox(QMessageBox::NoIcon, QStringLiteral("信息："), Text(folder_), QMessageBox::Ok, window_);
  box_->setObjectName(QStringLiteral("DataFolderNotice"));
  ui::MakeClientBox(*box_);
  box_->setWindowModality(Qt::NonModal);
  box_->setAttribute(Qt::WA_DeleteOnClose);
  box_->show();
}

}  // namespace qarnis::app
