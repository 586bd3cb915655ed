/*
 * Gives GridView an accessibility tree. A factory, installed once, builds a GridTable for each
 * GridView, and the table creates GridCell interfaces on demand for the corner, the header cells
 * and the data cells. Cells are keyed by the child index from childIndex, registered with
 * QAccessible and cached in cells_. They are deleted on a model reset, a reported model change or
 * the table's destruction. Selection answers come from the grid's own SelectionList, whose
 * bookmarks are used as row numbers, and names come from the model's AccessibleTextRole.
 */
#include "ui/GridAccessible.h"

#include "ui/GridView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QPointer>

#include <unordered_map>

namespace ui {
namespace {

// A table's children as Qt numbers them for a table view, whose own events (the focus moving
// to a cell) carry these numbers: the corner is child 0, then the header row, then each row
// led by its row header (hidden in our grids). Row -1 is the header row, column -1 the row headers.
int childIndex(int row, int column, int columns) {
    // Example with 3 columns (width 4): the corner (-1,-1) is 0, header cell (-1,0) is 1, and cell
    // (0,0) is 1*4 + 0 + 1 = 5.
    return (row + 1) * (columns + 1) + column + 1;
}

// A cell is a plain interface rather than a QObject, so object() is null; a row or column of -1
// makes it a header or the corner.
class GridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCell(GridView* view, int row, int column) : view_(view), row_(row), column_(column) {}

    // Becomes invalid once the view is destroyed, which the QPointer detects, or when it has no
    // model.
    bool isValid() const override { return view_ && view_->model(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return {};
        if (isCell()) return view_->model()->index(row_, column_).data(Qt::AccessibleTextRole).toString();
        if (row_ < 0 && column_ >= 0)
            return view_->model()->headerData(column_, Qt::Horizontal, Qt::AccessibleTextRole).toString();
        // Row headers are named by their one-based row number, and the corner has no name.
        return row_ >= 0 ? QString::number(row_ + 1) : QString();
    }

    QAccessible::Role role() const override {
        if (isCell()) return QAccessible::Cell;
        if (row_ < 0 && column_ >= 0) return QAccessible::ColumnHeader;
        return column_ < 0 && row_ >= 0 ? QAccessible::RowHeader : QAccessible::Pane;
    }

    QRect rect() const override {
        if (isCell()) {
            const QRect r = view_->visualRect(view_->model()->index(row_, column_));
            return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
        }
        if (row_ < 0 && column_ >= 0) {
            const QHeaderView* header = view_->horizontalHeader();
            // The section's viewport position follows horizontal scrolling, so the header
            // rectangle matches what is on screen.
            const QPoint at(header->sectionViewportPosition(column_), 0);
            return QRect(header->viewport()->mapToGlobal(at),
                         QSize(header->sectionSize(column_), header->height()));
        }
        return {};
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isCell()) {
            // Row headers and the corner are always invisible; a column header is invisible when
            // its section is hidden.
            s.invisible = column_ < 0 || view_->horizontalHeader()->isSectionHidden(column_);
            return s;
        }
        s.selectable = true;
        s.selected = isSelected();
        s.focusable = true;
        s.readOnly = true;
        const QModelIndex current = view_->currentIndex();
        s.focused = view_->hasFocus() && current.row() == row_ && current.column() == column_;
        // A cell scrolled out of the viewport is reported offscreen.
        s.offscreen =
            !view_->viewport()->rect().intersects(view_->visualRect(view_->model()->index(row_, column_)));
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        // Only data cells expose the table-cell interface.
        return t == QAccessible::TableCellInterface && isCell()
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override {
        // Selection is by whole row: every cell of a selected row reports selected.
        return view_->selection().contains(static_cast<SelectionList::Bookmark>(row_));
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        // Going through the parent returns the same cached header interface every time instead of
        // building a new one.
        return {parent()->child(childIndex(-1, column_, view_->model()->columnCount()))};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    const GridView* view() const { return view_; }
    int row() const { return row_; }
    int column() const { return column_; }

private:
    bool isCell() const { return row_ >= 0 && column_ >= 0; }

    QPointer<GridView> view_;
    int row_;
    int column_;
};

class GridTable : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // Qt tells a table of a reset only while an assistive tool listens; the cells must not
    // outlive their rows in any case.
    explicit GridTable(GridView* view)
        : QAccessibleWidget(view, QAccessible::Table),
          reset_(view->model() ? QObject::connect(view->model(), &QAbstractItemModel::modelReset, view,
                                                  [this] { forgetCells(); })
                               : QMetaObject::Connection()) {}
    // Disconnecting first ensures the lambda capturing this cannot run after destruction; the
    // cells are then deleted.
    ~GridTable() override {
        QObject::disconnect(reset_);
        forgetCells();
    }
    // Not copyable: the reset connection captures this, and the table owns the ids in cells_.
    GridTable(const GridTable&) = delete;
    GridTable& operator=(const GridTable&) = delete;

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Unless the program gave the grid a description, it describes its selection.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description && view()->accessibleDescription().isEmpty())
            return view()->selectionSummary();
        return QAccessibleWidget::text(t);
    }

    // Includes the header row and the row-header column. Example: 10 rows and 3 columns give 11 *
    // 4 = 44 children.
    int childCount() const override { return (rowCount() + 1) * (columnCount() + 1); }

    // Repeated calls return the same registered interface. Otherwise the index is decoded back
    // into a row and column: index 5 at width 4 is row 0, column 0. The new cell is then
    // registered so QAccessible owns it.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        const auto known = cells_.find(index);
        if (known != cells_.end()) return QAccessible::accessibleInterface(known->second);
        const int width = columnCount() + 1;
        auto* cell = new GridCell(view(), index / width - 1, index % width - 1);
        cells_.emplace(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        // Only GridCells of this same view are recognised; anything else gives -1.
        const auto* cell = dynamic_cast<const GridCell*>(child);
        return cell && cell->view() == view() ? childIndex(cell->row(), cell->column(), columnCount()) : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint global(x, y);
        const QHeaderView* header = view()->horizontalHeader();
        const QPoint inHeader = header->viewport()->mapFromGlobal(global);
        // The header viewport is checked before the cell viewport, so a point over a column header
        // resolves to that header cell.
        if (header->viewport()->rect().contains(inHeader)) {
            const int column = header->logicalIndexAt(inHeader);
            return column >= 0 ? child(childIndex(-1, column, columnCount())) : nullptr;
        }
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(global));
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }

    // Reports a focused cell only while the view has keyboard focus.
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }

    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
        return child(childIndex(row, column, columnCount()));
    }

    // Because selection is by whole rows, the count is selected rows times columns.
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (const int row : selectedRows())
            for (int column = 0; column < columnCount(); ++column) cells.append(cellAt(row, column));
        return cells;
    }

    QString columnDescription(int column) const override {
        return model() ? model()->headerData(column, Qt::Horizontal, Qt::AccessibleTextRole).toString()
                       : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return view()->selection().count(); }
    int columnCount() const override { return model() ? model()->columnCount() : 0; }
    int rowCount() const override { return model() ? model()->rowCount() : 0; }
    QList<int> selectedColumns() const override { return {}; }
    // Follows the selection's row order, not the order in which rows were selected.
    QList<int> selectedRows() const override {
        QList<int> rows;
        for (const SelectionList::Bookmark b : view()->selection().inRowOrder())
            rows.append(static_cast<int>(b));
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        return row >= 0 && view()->selection().contains(static_cast<SelectionList::Bookmark>(row));
    }
    // Rows are selected by the user's gestures on the grid, which the windows follow.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    // Every change of our models is a reset: the cells of the old rows designate nothing.
    void modelChange(QAccessibleTableModelChangeEvent*) override { forgetCells(); }

private:
    // widget() is the GridView given to the constructor.
    GridView* view() const { return static_cast<GridView*>(widget()); }
    const QAbstractItemModel* model() const { return view()->model(); }

    // Deleting an id destroys its interface, so pointers handed out before no longer refer to live
    // cells; the next child() call builds fresh ones.
    void forgetCells() {
        for (const auto& [index, id] : cells_) QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
    }

    QMetaObject::Connection reset_;
    // Mutable because the const child() fills the cache.
    mutable std::unordered_map<int, QAccessible::Id> cells_;
};

// Ignores the class name and answers only for GridView objects; for any other object it returns
// null.
QAccessibleInterface* gridAccessible(const QString&, QObject* object) {
    auto* view = qobject_cast<GridView*>(object);
    return view ? new GridTable(view) : nullptr;
}

}  // namespace

void installGridAccessibility() {
    // A function-local static is initialised once, even with concurrent first calls, so the
    // factory is installed only once per process.
    static const bool installed = [] {
        QAccessible::installFactory(gridAccessible);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace ui
