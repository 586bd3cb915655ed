#pragma once

#include "ui/SelectionList.h"

#include <QTableView>

namespace ui {

// How the user's own gestures select rows.
enum class RowSelection {
    One = 1,      // a click, or a move of the current cell, selects that row alone
    Several = 3,  // a click adds the row; ctrl-click or Space adds an unselected row and removes a
                  // selected one; shift adds the range from the row last clicked; moving the
                  // current cell without shift selects nothing
};

// The grid's table: read-only, whole rows, Tab leaves it, arrows move within it. Its selection
// is its own list of bookmarks, painted from that list: Qt's selection model, whose every change
// costs the square of its count of separate ranges, holds nothing. A row number is its bookmark,
// as the rows show unsorted and unfiltered.
class GridView : public QTableView {
    Q_OBJECT
public:
    using Bookmark = SelectionList::Bookmark;

    explicit GridView(QWidget* parent = nullptr);

    void setRowSelection(RowSelection kind) { kind_ = kind; }
    RowSelection rowSelection() const { return kind_; }

    const SelectionList& selection() const { return selection_; }
    // The program's own changes; they repaint, and do not signal.
    bool addToSelection(Bookmark row);
    Bookmark removeFromSelection(int position);  // throws std::out_of_range
    void emptySelection();
    // The user's Select All: every row joins the selection after those already in it, in row
    // order, and the change signals as a gesture's does. A grid of one-row selection has none.
    // Rows still arriving are waited for.
    void selectAll() override;
    // How many rows are selected and the total of each amount column, in words.
    QString selectionSummary() const;
    // The row a find in the list found, framed; negative for none. It is neither current nor
    // selected.
    void setMarkedRow(int row);
    int markedRow() const { return marked_; }

    // Typing does not search: a search would read every row.
    void keyboardSearch(const QString&) override {}
    // A new model or record set: no row was clicked in it yet.
    void reset() override;

signals:
    // The user's gestures changed the selection.
    void selectionEdited();
    // What comes next needs every row of the list, also those still arriving (select all, a move
    // to the last row): the handler brings them in before it returns.
    void wholeListNeeded();
    // The user asked for the context menu, by the mouse or the keyboard; where it opens.
    void menuRequested(const QPoint& globalPos);
    // The selection changed, by the user's gestures or the program's own changes.
    void selectionAltered();

protected:
    // Rows as high as a line of the grid's font, as a list of figures reads best.
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The tooltip is the selection's summary.
    bool viewportEvent(QEvent* event) override;
    // Taking the focus moves no row current: only the user's moves do.
    void focusInEvent(QFocusEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

protected slots:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void fitRowsToFont();
    // A click or Space on a row; `wasSelected` is the row's state before the gesture, which the
    // move onto the row (a window may select rows it moves onto) must not change.
    void pick(int row, bool wasSelected, Qt::KeyboardModifiers modifiers);
    void moved(int from, int to, Qt::KeyboardModifiers modifiers);
    bool addRange(int from, int to);
    void updateRow(int row);
    void edited(bool changed);
    // Repaints the selection and tells assistive tools it changed.
    void selectionShown();
    QPoint menuPosition() const;

    SelectionList selection_;
    RowSelection kind_ = RowSelection::Several;
    int anchor_ = -1;  // the row last clicked, where shift ranges start
    int marked_ = -1;
    bool takingFocus_ = false;
    bool inGesture_ = false;  // a click or key of the user's is being handled
};

}  // namespace ui
