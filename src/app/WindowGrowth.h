#pragma once
// The main window is laid out for one size. When the user makes it larger, the four lists (the notices, the
// recommendations, the history grid and the live list) take the room with their group boxes; every other
// control keeps its size and stays with the group it belongs to: the settings and login groups beside the
// notices, the group captions centred on their groups, the notice line at the bottom. Back at its size, or
// smaller, every control stands where it was laid out.
#include <QSize>

class QWidget;

namespace qarnis::app {

// `client` holds the header and the tab control, whose controls stand now where they are laid out for a
// client area of `layoutSize`. Every later resize of `client` places them for its new size.
void GrowListsWithWindow(QWidget* client, QSize layoutSize);

}  // namespace qarnis::app
