/*
 * Gives item views tooltips that show the whole of a text the view shortens to fit a cell or a
 * column title. ShowCutTextsAsTooltips gives each view at most one named watcher, parented to the
 * view, which filters tooltip events on the view's viewport and, for trees and tables, on the
 * column header's viewport. For a cell the watcher asks CutCellTooltip, which relies on
 * CellTextIsCut to compare the text's width with the room the style lays out for it; for a
 * section, SectionTitleIsCut measures the title the same way. Each tip goes through TipMarkUp, so
 * its text is escaped and never read as rich text.
 */
#include "ui/CutTextTips.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>

namespace qarnis::ui {
namespace {

// Object name of the watcher; ShowCutTextsAsTooltips returns early when the view already has a
// direct child with this name.
constexpr const char* kWatcherName = "qarnisCutTextTips";

// The model's FontRole value when it holds a font, else the widget's own font, so the width is
// measured in the font the item asks for.
QFont FontOf(const QVariant& font, const QWidget* widget) {
  return font.isValid() && font.canConvert<QFont>() ? font.value<QFont>() : widget->font();
}

// Only tree and table views give a column header; any other view gets null and only its cells are
// watched.
QHeaderView* ColumnHeader(QAbstractItemView* view) {
  if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->header();
  if (auto* table = qobject_cast<QTableView*>(view)) return table->horizontalHeader();
  return nullptr;
}

// Lines up to this long show unbroken; a longer text wraps.
constexpr qsizetype kUnbrokenChars = 60;

// Texts from the server or the files are shown as they are, never read as mark-up.
QString TipMarkUp(const QString& plain) {
  const QStringList lines = plain.split(QLatin1Char('\n'));
  qsizetype longest = 0;
  for (const QString& line : lines) longest = std::max(longest, line.size());
  // One line over the limit sends the whole text through Qt's plain-text conversion with normal
  // white space, so it may wrap: a 61-character line wraps, while two lines of 60 characters stay
  // unbroken.
  if (longest > kUnbrokenChars) return Qt::convertFromPlainText(plain, Qt::WhiteSpaceNormal);
  QStringList escaped;
  for (const QString& line : lines) escaped << line.toHtmlEscaped();
  // Short texts keep their breaks as <br> and their spaces through white-space:pre, with each line
  // HTML-escaped so a "<" shows as itself.
  return QStringLiteral("<p style='white-space:pre'>") + escaped.join(QStringLiteral("<br>")) +
         QStringLiteral("</p>");
}

void ShowPlainTip(const QPoint& globalPos, const QString& plain, QWidget* over, const QRect& area) {
  // Passing the widget and rectangle ties the tip to that area, so it hides once the pointer
  // leaves it.
  QToolTip::showText(globalPos, TipMarkUp(plain), over, area);
}

class CutTextWatcher : public QObject {
 public:
  // The watcher is a child of the view, so it is deleted with it, and it filters the viewports,
  // where the views receive the hover events.
  CutTextWatcher(QAbstractItemView* view, QHeaderView* header) : QObject(view), view_(view), header_(header) {
    setObjectName(QString::fromLatin1(kWatcherName));
    view_->viewport()->installEventFilter(this);
    if (header_ != nullptr) header_->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only tooltip events are examined; every other event passes on unchanged.
    if (event->type() != QEvent::ToolTip) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    if (watched == view_->viewport()) {
      const QModelIndex index = view_->indexAt(help->pos());
      const QString tip = index.isValid() ? CutCellTooltip(view_, index) : QString();
      if (tip.isEmpty()) return false;  // the view shows the model's own tooltip, or none
      ShowPlainTip(help->globalPos(), tip, view_->viewport(), view_->visualRect(index));
      // Returning true consumes the event, so the view does not replace this tip with the model's
      // tooltip.
      return true;
    }
    if (header_ != nullptr && watched == header_->viewport()) {
      const int section = header_->logicalIndexAt(help->pos());
      // A negative section means the pointer is past the last section; an uncut title lets the
      // header handle the event as usual.
      if (section < 0 || !SectionTitleIsCut(header_, section)) return false;
      // The section's rectangle in viewport coordinates, over the full header height, matching the
      // rectangle SectionTitleIsCut measures.
      const QRect area(header_->sectionViewportPosition(section), 0, header_->sectionSize(section),
                       header_->height());
      ShowPlainTip(help->globalPos(),
                   header_->model()->headerData(section, header_->orientation()).toString(),
                   header_->viewport(), area);
      return true;
    }
    return false;
  }

 private:
  QAbstractItemView* view_;
  QHeaderView* header_;
};

}  // namespace

void ShowCutTextsAsTooltips(QAbstractItemView* view) {
  // A watcher already in place means the view is watched; a second call adds nothing.
  if (view->findChild<QObject*>(QString::fromLatin1(kWatcherName), Qt::FindDirectChildrenOnly) != nullptr)
    return;
  new CutTextWatcher(view, ColumnHeader(view));
}

bool CellTextIsCut(const QAbstractItemView* view, const QModelIndex& index) {
  const QString text = index.data(Qt::DisplayRole).toString();
  // An empty text cannot be cut, so it never gets a tip.
  if (text.isEmpty()) return false;
  // The cell as the view's style lays it out: the text's room is the item's text rectangle less the
  // margin the style keeps on either side.
  QStyleOptionViewItem option;
  // The option carries the view's state, the cell's rectangle, font and text, so the style can lay
  // out the item's text rectangle from it.
  option.initFrom(view);
  option.rect = view->visualRect(index);
  // A table with grid lines gives each cell one pixel less than its column.
  if (auto* table = qobject_cast<const QTableView*>(view); table != nullptr && table->showGrid())
    option.rect.adjust(0, 0, -1, -1);
  option.font = FontOf(index.data(Qt::FontRole), view);
  option.fontMetrics = QFontMetrics(option.font);
  option.text = text;
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.index = index;
  option.widget = view;
  QStyle* style = view->style();
  // One pixel beyond the focus frame margin is taken off each side: a margin metric of 2 trims 3
  // pixels left and 3 right.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const QRect textRect =
      style->subElementRect(QStyle::SE_ItemViewItemText, &option, view).adjusted(margin, 0, -margin, 0);
  // A text that runs past the edge of the view is cut there too.
  const int room = std::min(textRect.width(), (textRect & view->viewport()->rect()).width());
  // Cut only when the text is wider than its room: a 130-pixel text in 120 pixels is cut, a
  // 120-pixel one is not.
  return option.fontMetrics.horizontalAdvance(text) > room;
}

bool SectionTitleIsCut(const QHeaderView* header, int logicalIndex) {
  const QAbstractItemModel* model = header->model();
  // Without a model, or for a hidden section, no title is drawn, so none is cut.
  if (model == nullptr || header->isSectionHidden(logicalIndex)) return false;
  const QString title = model->headerData(logicalIndex, header->orientation()).toString();
  if (title.isEmpty()) return false;
  QStyleOptionHeader option;
  option.initFrom(header);
  option.rect = QRect(header->sectionViewportPosition(logicalIndex), 0, header->sectionSize(logicalIndex),
                      header->height());
  option.section = logicalIndex;
  option.text = title;
  option.orientation = header->orientation();
  option.fontMetrics =
      QFontMetrics(FontOf(model->headerData(logicalIndex, header->orientation(), Qt::FontRole), header));
  const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
  // As with cells, a section partly scrolled out of the header's viewport has only its visible
  // width as room.
  const int room = std::min(label.width(), (label & header->viewport()->rect()).width());
  return option.fontMetrics.horizontalAdvance(title) > room;
}

QString CutCellTooltip(const QAbstractItemView* view, const QModelIndex& index) {
  // A whole text gives an empty tip, which makes the watcher leave the event to the view and the
  // model's own tooltip.
  if (!CellTextIsCut(view, index)) return {};
  QString tip = index.data(Qt::DisplayRole).toString();
  const QString own = index.data(Qt::ToolTipRole).toString();
  // The model's tooltip follows on a new line, unless it is empty or repeats the cell's text.
  if (!own.isEmpty() && own != tip) tip += QLatin1Char('\n') + own;
  return tip;
}

}  // namespace qarnis::ui
