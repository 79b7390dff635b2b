#pragma once
// Tells the user, once and without holding anything back, that the data folder refuses writes and the
// records received meanwhile wait in memory; a write that succeeds again takes the notice away.
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace qarnis::app {

class DataFolderNotice : public QObject {
  Q_OBJECT
 public:
  DataFolderNotice(QWidget* window, QString folder);

  static QString Text(const QString& folder);
  // Shows the notice when writes begin to fail; closes it when nothing waits any more.
  void SetWaiting(bool waiting);
  // The open notice, if any.
  QMessageBox* Box() const { return box_; }

 private:
  QWidget* window_;
  QString folder_;
  QPointer<QMessageBox> box_;
  bool waiting_ = false;
};

}  // namespace qarnis::app
