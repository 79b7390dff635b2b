#pragma once
// Texts a list or grid cuts to its column ("门兴格拉德巴…") stay readable: hovering the cell, or the column
// title, shows the whole text as a tooltip. The model's own tooltip of the cell follows on the next lines.
#include <QString>

class QAbstractItemView;
class QHeaderView;
class QModelIndex;

namespace qarnis::ui {

// Watches the view's cells and its column titles; calling it again for the same view changes nothing.
void ShowCutTextsAsTooltips(QAbstractItemView* view);

// Whether the view draws the cell's text, or the section's title, shortened to fit.
bool CellTextIsCut(const QAbstractItemView* view, const QModelIndex& index);
bool SectionTitleIsCut(const QHeaderView* header, int logicalIndex);

// The plain text of the tooltip for the cell: its whole text when cut, then the model's tooltip; empty when
// the text is whole (the model's tooltip alone then shows as usual).
QString CutCellTooltip(const QAbstractItemView* view, const QModelIndex& index);

}  // namespace qarnis::ui
