#pragma once
// The boxes behind the two menu entries: "关于我们" (program, hosts, files, libraries) and "软件介绍"
// (the two tabs). Every text in them is shown as plain text.
#include <QDialog>
#include <QString>

class QLabel;

namespace qarnis::app {

struct AboutFacts {
  QString serverHost;  // host:port of the tips server in use
  bool connected = false;
  QString liveHost;  // host or host:port of the live-score feeds
  QString settingsFile;
  QString historyFile;
  QString noticesFile;
};

QString AboutText(const AboutFacts& facts);
QString IntroductionText();

// A small box with a title, one block of plain text and an OK button.
class TextBox : public QDialog {
  Q_OBJECT
 public:
  TextBox(const QString& title, const QString& text, int wrapWidth, QWidget* parent);
  QString Text() const;

 private:
  QLabel* text_ = nullptr;
};

}  // namespace qarnis::app
