/*
 * Makes a transparent pixmap sized by the application's device pixel ratio, or by 1 when there is
 * no GUI application.
 */
#include "ui/SharpPixmap.h"

#include <QGuiApplication>

namespace qarnis::ui {

QPixmap SharpPixmap(QSize size) {
  const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  QPixmap pixmap((QSizeF(size) * ratio).toSize());
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace qarnis::ui
