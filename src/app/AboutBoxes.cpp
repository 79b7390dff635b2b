/*
 * Builds the plain texts for the "about" and introduction boxes, plus a small dialog that shows
 * one text with an OK button. The about text joins the client version, the licence, the server
 * host with its connection status, the live-score host, three file paths and the library versions.
 */
#include "app/AboutBoxes.h"

#include <curl/curl.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/ClientVersion.h"
#include "ui/Skin.h"

namespace qarnis::app {

QString AboutText(const AboutFacts& facts) {
  // The libcurl version is read from the library at run time; if it reports none, the text shows
  // an empty version.
  const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
  const QString curlVersion = curl != nullptr ? QString::fromLatin1(curl->version) : QString();
  // %1 appears twice in the library line, so the run-time Qt version fills both the Qt entry and
  // the Qt Charts entry.
  return QStringLiteral("Qarnis-足球决策版\n版本：") + QLatin1String(settings::kClientVersion) +
         QStringLiteral("\n许可证：GNU GPL 3.0 或更新版本（GPL-3.0-or-later）\n\n") +
         QStringLiteral("服务器：%1（%2）\n")
             .arg(facts.serverHost, facts.connected ? QStringLiteral("已连接") : QStringLiteral("未连接")) +
         QStringLiteral("即时比分：%1\n\n").arg(facts.liveHost) +
         QStringLiteral("设置文件：%1\n历史记录：%2\n公告记录：%3\n\n")
             .arg(facts.settingsFile, facts.historyFile, facts.noticesFile) +
         QStringLiteral(
             "使用的程序库：\nQt %1（GNU LGPL 3.0）\nQt Charts %1（GNU GPL 3.0）\nlibcurl %2（curl 许可证）\n"
             "GNU C 库 iconv（GNU LGPL 2.1）")
             .arg(QString::fromLatin1(qVersion()), curlVersion);
}

QString IntroductionText() {
  return QStringLiteral(
      "Qarnis-足球决策版有两个页面。\n\n"
      "今日推介：连接服务器并登录后，显示服务器推送的最新推介、最近50场历史记录和公告。"
      "有新推介或公告时，按“相关设置”中的选择播放提示音并在屏幕右下角弹出提示。"
      "双击推介或历史记录查看比赛详情，双击公告查看公告全文。\n\n"
      "即时比分：每隔几秒取回各联赛的即时比分，无需登录。点击列标题按该列排序。\n\n"
      "在帐号或密码框中按回车键即可登录；按 Ctrl+Q 退出程序。");
}

TextBox::TextBox(const QString& title, const QString& text, int wrapWidth, QWidget* parent)
    : QDialog(parent) {
  ui::ApplySkin(this);
  setWindowTitle(title);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("TextBoxText"));
  // Plain text keeps any markup-like characters in host names or paths from being read as rich
  // text.
  text_->setTextFormat(Qt::PlainText);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text_->setText(text);
  // A width of zero or less leaves the text unwrapped, so the label takes the width of its longest
  // line.
  if (wrapWidth > 0) {
    text_->setWordWrap(true);
    text_->setFixedWidth(wrapWidth);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setText(QStringLiteral("确定"));
  ok->setIcon(QIcon());  // plain, like the program's message boxes
  ok->setMinimumSize(72, 26);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 16, 18, 12);
  layout->setSpacing(14);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  // The dialog takes the size of its contents and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TextBox::Text() const { return text_->text(); }

}  // namespace qarnis::app
