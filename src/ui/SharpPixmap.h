#pragma once
#include <QPixmap>
#include <QSize>

namespace qarnis::ui {

// A transparent pixmap of the given size in widget pixels, backed by as many device pixels as the sharpest
// screen has, so pictures drawn in code stay crisp when the desktop is scaled. Paint on it in widget pixels.
QPixmap SharpPixmap(QSize size);

}  // namespace qarnis::ui
