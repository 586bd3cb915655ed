#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QTimer;

namespace ui {

class GridModel;
class GridView;

// Find in a list: a bar under a grid where the user types a text. Enter or F3 finds the next
// row whose shown text contains it, in any shown column and whatever the letter case;
// Shift+Enter or Shift+F3 the previous one; the search goes round the ends of the list. The row
// found is scrolled into view and marked, and the bar says which row it is, or that there is
// none. The current row and the selection stay as they are: in these windows a move of the
// current row selects the row or reads the server. Escape closes the bar.
//
// A long list is searched a slice at a time, so that the window keeps painting while the bar
// says how far the search has got.
class GridFind : public QWidget {
    Q_OBJECT
public:
    // Hidden until opened.
    GridFind(GridView* view, GridModel* model, QWidget* parent);

    // Shows the bar with its text selected, ready for typing.
    void open();
    // The bar opens instead while it has no text.
    void findNext() { find(true); }
    void findPrevious() { find(false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void find(bool forward);
    void searchSlice();
    void found(int row, int column);
    void forget();
    void close();
    void say(const QString& text);

    GridView* view_;
    GridModel* model_;
    QLineEdit* text_;
    QLabel* status_;
    QTimer* slices_;

    int found_ = -1;  // the row found last, marked in the view
    // The search under way.
    QString sought_;
    std::vector<int> columns_;
    bool forward_ = true;
    int next_ = 0;  // the row to look at next
    int left_ = 0;  // rows still to look at
    bool wrapped_ = false;
};

}  // namespace ui
