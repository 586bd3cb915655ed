/*
 * Shows a table whose row selection is kept in its own list rather than in Qt's selection model,
 * which is switched off; a delegate paints the listed rows as selected. Clicks, Space and moves of
 * the current row all go through pick() and moved(), which apply the rules of one-row or
 * several-row selection. edited() and selectionShown() repaint, emit selectionAltered on every
 * change and selectionEdited only for the user's own edits, and tell accessibility tools. A
 * separately marked row gets an outline painted over the rows. The inGesture_ and takingFocus_
 * flags, each set just for one base-class call, let currentChanged and moveCursor tell a user
 * gesture and arriving focus apart.
 */
#include "ui/GridView.h"

#include "ui/GridAccessible.h"
#include "ui/GridHeader.h"
#include "ui/GridModel.h"
#include "ui/SelectionSummary.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace ui {
namespace {

// Beyond this many rows leaving the selection at once, the whole view is painted again.
constexpr int kRowsRepaintedAlone = 8;

// Paints the rows of the grid's own list as selected.
class SelectedRowsDelegate : public QStyledItemDelegate {
public:
    SelectedRowsDelegate(const SelectionList& selection, QObject* parent)
        : QStyledItemDelegate(parent), selection_(selection) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The flag comes from the list for every cell, overriding whatever the base class set.
        option->state.setFlag(QStyle::State_Selected,
                              selection_.contains(static_cast<SelectionList::Bookmark>(index.row())));
    }

private:
    const SelectionList& selection_;
};

}  // namespace

GridView::GridView(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new GridHeader(this));
    setSelectionBehavior(SelectRows);
    // Qt's selection stays empty; the selected rows live in selection_.
    setSelectionMode(NoSelection);
    setItemDelegate(new SelectedRowsDelegate(selection_, this));
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Rows are never measured, whatever their number.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitRowsToFont();
    installGridAccessibility();
}

void GridView::fitRowsToFont() {
    // Six pixels above the font's height; this runs again on every font change.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void GridView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) fitRowsToFont();
    QTableView::changeEvent(event);
}

bool GridView::addToSelection(Bookmark row) {
    const bool added = selection_.add(row);
    if (added) selectionShown();
    return added;
}

GridView::Bookmark GridView::removeFromSelection(int position) {
    const Bookmark row = selection_.removeAt(position);
    selectionShown();
    return row;
}

void GridView::emptySelection() {
    selection_.clear();
    selectionShown();
}

void GridView::selectAll() {
    // Only several-row mode selects all; the whole list is asked for before the row count is read.
    if (kind_ != RowSelection::Several || !model()) return;
    emit wholeListNeeded();
    if (model()->rowCount() == 0) return;
    edited(addRange(0, model()->rowCount() - 1));
}

QString GridView::selectionSummary() const {
    const auto* grid = qobject_cast<const GridModel*>(model());
    return grid ? ui::selectionSummary(*grid, selection_) : QString();
}

void GridView::setMarkedRow(int row) {
    if (row == marked_) return;
    // The old and new marked rows are both repainted, so the outline moves.
    if (marked_ >= 0) updateRow(marked_);
    marked_ = row;
    if (row >= 0) updateRow(row);
}

void GridView::reset() {
    // Row numbers held as the anchor and the mark mean nothing after a reset.
    anchor_ = -1;
    marked_ = -1;
    QTableView::reset();
}

void GridView::mousePressEvent(QMouseEvent* event) {
    // The right button opens the menu over what is selected: it neither moves the current cell
    // nor selects.
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QTableView::mousePressEvent(event);
        return;
    }
    const bool wasSelected = selection_.contains(static_cast<Bookmark>(index.row()));
    const QModelIndex before = currentIndex();
    // Before the first click, Shift ranges start from the current row.
    if (anchor_ < 0 && before.isValid()) anchor_ = before.row();
    const QScopedValueRollback gesture(inGesture_, true);
    QTableView::mousePressEvent(event);
    // A pick happens only if the press really made that cell current; the rollback clears
    // inGesture_ once the base call returns.
    if (currentIndex() == index) pick(index.row(), wasSelected, event->modifiers());
}

void GridView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        QModelIndex current = currentIndex();
        const bool wasSelected =
            current.isValid() && selection_.contains(static_cast<Bookmark>(current.row()));
        if (!current.isValid() && model() && model()->rowCount() > 0) {
            current = model()->index(0, 0);
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        }
        // Space toggles the current row like a Ctrl+click; with no current row, row 0 is made
        // current first without touching Qt's selection.
        if (current.isValid()) pick(current.row(), wasSelected, Qt::ControlModifier);
        event->accept();
        return;
    }
    // The menu key sends its own context-menu event; Shift+F10 is the other way to the menu.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        emit menuRequested(menuPosition());
        event->accept();
        return;
    }
    const QModelIndex before = currentIndex();
    {
        const QScopedValueRollback gesture(inGesture_, true);
        QTableView::keyPressEvent(event);
    }
    const QModelIndex after = currentIndex();
    // Only a move onto another row counts; with no row before, the new row starts its own range.
    if (after.isValid() && after.row() != (before.isValid() ? before.row() : -1))
        moved(before.isValid() ? before.row() : after.row(), after.row(), event->modifiers());
}

void GridView::contextMenuEvent(QContextMenuEvent* event) {
    emit menuRequested(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : menuPosition());
    event->accept();
}

void GridView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (marked_ < 0) return;
    const QRect row(0, rowViewportPosition(marked_), viewport()->width(), rowHeight(marked_));
    if (!event->rect().intersects(row)) return;
    QPainter painter(viewport());
    const bool selected = selection_.contains(static_cast<Bookmark>(marked_));
    // On a selected row the outline takes the highlighted text colour, so that it stays visible.
    painter.setPen(QPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Highlight), 2));
    painter.drawRect(row.adjusted(1, 1, -1, -1));
}

bool GridView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // Over any cell the tooltip is the selection summary, or nothing when no row is selected.
    if (selection_.count() > 0)
        QToolTip::showText(help->globalPos(), selectionSummary(), viewport());
    else
        QToolTip::hideText();
    return true;
}

QPoint GridView::menuPosition() const {
    const QRect cell = visualRect(currentIndex());
    // When the current cell is absent or off screen, the menu opens at the viewport's top-left
    // corner.
    const QPoint at =
        cell.isValid() && viewport()->rect().intersects(cell) ? cell.bottomLeft() : QPoint(0, 0);
    return viewport()->mapToGlobal(at);
}

void GridView::focusInEvent(QFocusEvent* event) {
    const QScopedValueRollback taking(takingFocus_, true);
    QTableView::focusInEvent(event);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The row a gesture moves onto is selected before the window hears of the move: what the
    // window paints meanwhile shows the row current and selected together.
    if (inGesture_ && kind_ == RowSelection::One && current.isValid()) pick(current.row(), false, {});
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // While focus arrives no cell is offered, so gaining focus never moves the current row.
    if (takingFocus_) return {};
    // Ctrl+End asks for the whole list first, so that the jump reaches its real last row.
    if (action == MoveEnd && modifiers.testFlag(Qt::ControlModifier)) emit wholeListNeeded();
    return QTableView::moveCursor(action, modifiers);
}

void GridView::pick(int row, bool wasSelected, Qt::KeyboardModifiers modifiers) {
    const auto b = static_cast<Bookmark>(row);
    if (kind_ == RowSelection::One) {
        // Picking the one row already selected changes nothing.
        if (selection_.count() == 1 && selection_.at(0) == b) return;
        // A move through the list repaints the rows whose look changes, not every row in sight.
        if (selection_.count() > kRowsRepaintedAlone)
            viewport()->update();
        else
            for (int i = 0; i < selection_.count(); ++i) updateRow(static_cast<int>(selection_.at(i)));
        selection_.clear();
        selection_.add(b);
        updateRow(row);
        emit selectionAltered();
        emit selectionEdited();
        return;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        // Shift extends from the anchor without moving it; a later plain or Ctrl pick sets a new
        // anchor.
        edited(addRange(anchor_ < 0 ? row : anchor_, row));
        return;
    }
    anchor_ = row;
    // Ctrl on a selected row deselects it; any other pick adds the row, and a plain click never
    // clears the other rows.
    if (modifiers.testFlag(Qt::ControlModifier) && wasSelected) {
        edited(selection_.remove(b));
    } else {
        edited(selection_.add(b));
    }
}

void GridView::moved(int from, int to, Qt::KeyboardModifiers modifiers) {
    if (kind_ == RowSelection::One)
        pick(to, false, {});
    else if (modifiers.testFlag(Qt::ShiftModifier))
        edited(addRange(anchor_ < 0 ? from : anchor_, to));
}

bool GridView::addRange(int from, int to) {
    bool changed = false;
    // Both directions are covered inclusively, and add() comes before the ||, so each row is added
    // even after a change.
    for (int r = std::min(from, to); r <= std::max(from, to); ++r)
        changed = selection_.add(static_cast<Bookmark>(r)) || changed;
    return changed;
}

void GridView::updateRow(int row) {
    viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

void GridView::edited(bool changed) {
    // When the list did not change, nothing is repainted or signalled.
    if (!changed) return;
    selectionShown();
    emit selectionEdited();
}

void GridView::selectionShown() {
    viewport()->update();
    emit selectionAltered();
    // Accessibility events are sent only while a client is listening.
    if (!QAccessible::isActive()) return;
    QAccessibleEvent within(this, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&within);
    QAccessibleEvent description(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
}

}  // namespace ui
