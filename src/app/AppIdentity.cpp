/*
 * Sets the application version, the desktop file name and the window icon. The icon is built from
 * one PNG per listed size, taken from Qt resources.
 */
#include "app/AppIdentity.h"

#include <QApplication>

#include "settings/ClientVersion.h"

namespace qarnis::app {

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/%1x%1/%2.png").arg(size).arg(QLatin1String(kAppId)),
                 QSize(size, size));
  return icon;
}

void ApplyAppIdentity(QApplication& app) {
  app.setApplicationVersion(QLatin1String(settings::kClientVersion));
  app.setDesktopFileName(QLatin1String(kAppId));
  app.setWindowIcon(AppIcon());
}

}  // namespace qarnis::app
