#pragma once
#include <QIcon>

class QApplication;

namespace qarnis::app {

// The id shared by the desktop entry, the icon and the AppStream metadata.
inline constexpr const char* kAppId = "io.qarnis.Qarnis";

// The program's icon in every size the program holds (16 to 256 pixels).
QIcon AppIcon();

// Gives every window the program's icon and ties the windows to the desktop entry.
void ApplyAppIdentity(QApplication& app);

}  // namespace qarnis::app
