#pragma once

#include <QTableView>

namespace ui {

// How the user's own gestures select rows.
enum class RowSelection {
    One = 1,      // a click, or a move of the current cell, selects that row alone
    Several = 3,  // a click adds the row, ctrl-click or Space toggles it, shift adds the range;
                  // moving the current cell without shift selects nothing
};

// The grid's table: read-only, whole rows, Tab leaves it, arrows move within it.
class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    void setRowSelection(RowSelection kind);
    RowSelection rowSelection() const { return kind_; }

    // Typing does not search: a search would read every row.
    void keyboardSearch(const QString&) override {}

protected:
    // Rows as high as a line of the grid's font, as a list of figures reads best.
    void changeEvent(QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    void fitRowsToFont();

    RowSelection kind_ = RowSelection::Several;
};

}  // namespace ui
