#pragma once

#include "db/RecordSet.h"
#include "db/Value.h"
#include "ui/DataControl.h"
#include "ui/GridColumn.h"
#include "ui/GridView.h"
#include "ui/SelectionList.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QLabel;

namespace ui {

class GridFind;
class GridModel;
class GridPages;

enum class ScrollBars { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };  // each shown when needed

// A read-only grid bound to a data control: it shows the control's record set through its
// column layout and follows the control's current record both ways. It keeps its own ordered
// list of selected bookmarks, which is what the view highlights.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    using Bookmark = db::RecordSet::Bookmark;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSource(DataControl* source);
    DataControl* dataSource() const { return source_; }

    // Throw std::invalid_argument for an unknown format name, std::out_of_range for a bad index.
    void setColumns(std::vector<GridColumn> columns);
    void setColumn(int index, GridColumn column);
    int columnCount() const;
    GridColumn column(int index) const;  // its width as shown now
    QString columnName(int index) const { return column(index).field; }
    // The column's value in the current row; throws db::Error without one.
    db::Value columnValue(int index) const;

    void setCaption(const QString& caption);
    QString caption() const;
    // What the grid lists, in a few words ("Transactions"): its name for assistive tools where
    // no caption names it.
    void setListName(const QString& name);
    // The column whose header shows the sort mark, in the order given; negative for none.
    void setSortColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
    void setScrollBars(ScrollBars bars);
    ScrollBars scrollBars() const { return scrollBars_; }
    void setRowSelection(RowSelection kind) { view_->setRowSelection(kind); }
    RowSelection rowSelection() const { return view_->rowSelection(); }
    void refresh();

    // The current row number, negative when there is none.
    int row() const;
    void setRow(int row);  // throws std::out_of_range

    int selectedCount() const { return view_->selection().count(); }
    Bookmark selectedBookmark(int position) const { return view_->selection().at(position); }
    void addSelected(Bookmark bookmark);  // a listed bookmark stays where it is; throws std::out_of_range
    void removeSelected(int position);    // throws std::out_of_range
    // Empties the selection in one step, whatever its size.
    void clearSelection() { view_->emptySelection(); }

    // The conveniences of every grid, on its context menu and keys. None of them moves the
    // current row or changes the selection, except Select All, which selects every row and
    // signals selectionChanged as the user's gestures do, so that a window's selection counter
    // follows.
    // Ctrl+C: the selected rows in row order, or else the current cell, under their captions, as
    // shown, in tab-separated lines that paste into a spreadsheet.
    void copy();
    // Ctrl+A.
    void selectAll() { view_->selectAll(); }
    // Asks for a file name, then writes every row of the record set into it (exportCsv).
    void exportCsv();
    // The same without the question; false when the file was not written.
    bool exportCsv(const QString& path);
    // The grid's tooltip and its accessible description: the rows selected and the exact total
    // of each amount column. A grid with an amount column also shows it in a status line under
    // its rows, brought up to date once the event loop turns, however many changes came before.
    QString selectionSummary() const { return view_->selectionSummary(); }
    // Ctrl+F: the bar that finds a row by its text (GridFind); F3 and Shift+F3 find again.
    void find();
    void findNext();
    void findPrevious();

    // Shows the print preview of the grid as shown, from which the user prints.
    void print();
    // The same pages; throws std::runtime_error when the file cannot be written.
    void printToPdf(const QString& path) const;
    std::unique_ptr<GridPages> printPages() const;

    GridView* view() const { return view_; }

signals:
    void headerClicked(int column);
    void rowColChanged();
    // The user's gestures changed the selection list; the program's own changes do not signal.
    void selectionChanged();
    void clicked();

private:
    void loadRecordSet();
    // Brings in the rows of the list still arriving, for what acts on every row.
    void wholeList() const;
    void followCurrent();
    void followCurrentAfterReset(bool hadCurrent);
    void onCurrentChanged(const QModelIndex& current);
    void checkBookmark(Bookmark bookmark) const;
    void updateAccessibleName();
    GridFind* finder();
    // Shows the status line if an amount column has it; its text comes later (showTotals).
    void placeTotals();
    void totalsLater();
    void showTotals();
    QAction* gridAction(const QString& text, const QKeySequence& keys, void (DataGrid::*act)());
    void showMenu(const QPoint& globalPos);
    // The columns as the header shows them, in its order.
    std::vector<int> shownColumns() const;

    QLabel* caption_;
    GridView* view_;
    GridModel* model_;
    QPointer<DataControl> source_;
    QString listName_;
    ScrollBars scrollBars_ = ScrollBars::Both;
    QAction* copyAction_;
    QAction* selectAllAction_;
    QAction* exportAction_;
    QAction* findAction_;
    GridFind* find_ = nullptr;  // made when first wanted
    QLabel* totals_;
    bool totalsPending_ = false;
};

}  // namespace ui
