/*
 * Draws the result badges and the highlight frame once, on first use, and hands out references to
 * the cached pixmaps. ResultPicture keeps one badge per result word in a function-local array.
 * DrawResult paints a filled circle, lightens the lower half for the half results, and writes the
 * word in white. Because these are QPixmaps, the GUI application must exist before the first call.
 */
#include "tips/TipsPictures.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <array>

#include "ui/SharpPixmap.h"
#include "ui/Skin.h"

namespace qarnis::tips {

namespace {

struct ResultLook {
  QColor fill;
  QString glyph;
  bool half;  // half results get a split badge so they differ from the whole ones at a glance
};

QPixmap DrawResult(const ResultLook& look) {
  QPixmap pixmap = ui::SharpPixmap({kResultPictureSize, kResultPictureSize});
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset of 1.5 on each side keeps the 1.5-wide outline inside the pixmap instead of clipped
  // at its edge.
  const QRectF badge(1.5, 1.5, kResultPictureSize - 3, kResultPictureSize - 3);
  p.setPen(QPen(look.fill.darker(140), 1.5));
  p.setBrush(look.fill);
  p.drawEllipse(badge);
  if (look.half) {
    // The lower half lighter: a half win or half loss.
    QPainterPath lower;
    lower.moveTo(badge.left(), badge.center().y());
    // Qt angles run counter-clockwise from three o'clock, so starting at 180 and sweeping 180
    // passes through the bottom: the closed path is the lower half.
    lower.arcTo(badge, 180, 180);
    lower.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(look.fill.lighter(150));
    p.drawPath(lower);
  }
  p.setPen(Qt::white);
  // The half results carry two characters, so they need the smaller size to fit the badge.
  p.setFont(ui::UiFont(look.half ? 12 : 18, true));
  p.drawText(badge, Qt::AlignCenter, look.glyph);
  return pixmap;
}

QPixmap DrawHighlight() {
  QPixmap pixmap = ui::SharpPixmap({kHighlightWidth, kHighlightHeight});
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(230, 120, 20), 2));
  p.setBrush(QColor(255, 200, 40, 110));
  p.drawRoundedRect(QRectF(1, 1, kHighlightWidth - 2, kHighlightHeight - 2), 5, 5);
  return pixmap;
}

}  // namespace

const QPixmap& ResultPicture(ResultWord word) {
  // Indexed by the ResultWord's value. The one slot that none of the five assignments fills stays
  // a null QPixmap, and that is what its word returns.
  static const std::array<QPixmap, 6> pictures = [] {
    std::array<QPixmap, 6> all;
    all[static_cast<int>(ResultWord::kWin)] = DrawResult({QColor(208, 40, 40), QStringLiteral("赢"), false});
    all[static_cast<int>(ResultWord::kHalfWin)] =
        DrawResult({QColor(232, 110, 30), QStringLiteral("赢半"), true});
    all[static_cast<int>(ResultWord::kPush)] =
        DrawResult({QColor(120, 128, 138), QStringLiteral("走"), false});
    all[static_cast<int>(ResultWord::kLoss)] = DrawResult({QColor(30, 130, 60), QStringLiteral("输"), false});
    all[static_cast<int>(ResultWord::kHalfLoss)] =
        DrawResult({QColor(40, 120, 190), QStringLiteral("输半"), true});
    return all;
  }();
  return pictures[static_cast<std::size_t>(word)];
}

const QPixmap& HighlightPicture() {
  static const QPixmap picture = DrawHighlight();
  return picture;
}

}  // namespace qarnis::tips
