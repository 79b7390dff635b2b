/*
 * Gives the client's look: one style sheet set on each window, a font with CJK fallbacks at a
 * pixel size, and the largest such font that fits a line height, cached per height.
 */
#include "ui/Skin.h"

#include <QFontMetrics>
#include <QHash>
#include <QWidget>
#include <algorithm>

namespace qarnis::ui {

void ApplySkin(QWidget* window) {
  // A quiet blue-grey look; the window keeps every size and place it was given.
  static const QString kSheet = QStringLiteral(
      "QWidget { color: #1d2733; }"
      "QGroupBox { border: 1px solid #9fb3c8; border-radius: 3px; margin-top: 7px; }"
      "QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 2px; }"
      "QPushButton { background: #e4ecf5; border: 1px solid #8aa2bb; border-radius: 3px; }"
      "QPushButton:hover { background: #d3e1f0; }"
      "QPushButton:disabled { color: #8d96a0; background: #eef1f4; }"
      "QHeaderView::section { background: #dfe7f0; border: 0; border-right: 1px solid #b8c7d6;"
      " border-bottom: 1px solid #b8c7d6; padding: 2px; }");
  window->setStyleSheet(kSheet);
}

QFont UiFont(int pixelSize, bool bold) {
  QFont font(QStringLiteral("微软雅黑"));
  font.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"),
                    QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QFont UiFontOfLineHeight(int lineHeight) {
  // Asked for at every paint of a cell: measured once per height.
  static QHash<int, QFont> fonts;
  auto found = fonts.constFind(lineHeight);
  if (found != fonts.constEnd()) return *found;
  // Heights of 0 or below are treated as a 1-pixel font.
  int pixelSize = std::max(lineHeight, 1);
  while (pixelSize > 1 && QFontMetrics(UiFont(pixelSize)).height() > lineHeight) --pixelSize;
  // The font is cached under the requested height, so each height is measured only once per
  // process.
  return *fonts.insert(lineHeight, UiFont(pixelSize));
}

}  // namespace qarnis::ui
