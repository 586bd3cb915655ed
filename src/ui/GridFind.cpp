/*
 * Runs a find bar's search over a grid's shown columns, in slices. find() fixes the sought text,
 * the shown columns and the start row, then searchSlice() looks at rows until a budget of cells is
 * spent, restarting itself through the timer until it meets a match or runs out of rows. found()
 * stops the search and marks, scrolls to and reports the row. forget() cancels any search and
 * clears the mark whenever the text is edited or the model is reset, and close() also hides the
 * bar and hands focus back to the grid.
 */
#include "ui/GridFind.h"

#include "ui/GridModel.h"
#include "ui/GridPages.h"
#include "ui/GridView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

#include <algorithm>

namespace ui {
namespace {

// Cells read in one slice of a search: some tens of milliseconds of work.
constexpr int kCellsPerSlice = 50'000;

bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// The keys the bar handles, which no shortcut of the window may take from it.
bool isBarKey(const QKeyEvent& key) {
    return isEnter(key) || key.key() == Qt::Key_Escape || key.matches(QKeySequence::FindNext) ||
           key.matches(QKeySequence::FindPrevious);
}

}  // namespace

GridFind::GridFind(GridView* view, GridModel* model, QWidget* parent)
    : QWidget(parent),
      view_(view),
      model_(model),
      text_(new QLineEdit(this)),
      status_(new QLabel(this)),
      slices_(new QTimer(this)) {
    setObjectName("FindBar");
    auto* caption = new QLabel("Find:", this);
    caption->setBuddy(text_);
    text_->setObjectName("FindText");
    text_->setAccessibleName("Find in list");
    // The filter lets the bar act on Enter, Escape and the find keys before the line edit does.
    text_->installEventFilter(this);
    // Its text is its accessible name, so that assistive tools read each outcome.
    status_->setObjectName("FindStatus");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(text_, 1);
    layout->addWidget(status_, 1);
    hide();

    connect(slices_, &QTimer::timeout, this, &GridFind::searchSlice);
    connect(text_, &QLineEdit::textEdited, this, &GridFind::forget);
    // A reset makes the row found and the rows still to search meaningless.
    connect(model_, &QAbstractItemModel::modelReset, this, &GridFind::forget);
}

void GridFind::open() {
    show();
    text_->setFocus(Qt::ShortcutFocusReason);
    text_->selectAll();
}

bool GridFind::eventFilter(QObject* watched, QEvent* event) {
    if (watched != text_) return false;
    // Accepting ShortcutOverride stops a window shortcut from taking the key, so it arrives here
    // as a KeyPress.
    if (event->type() == QEvent::ShortcutOverride && isBarKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    // Shift+Enter searches backwards.
    if (isEnter(key))
        find(!key.modifiers().testFlag(Qt::ShiftModifier));
    else if (key.matches(QKeySequence::FindNext))
        findNext();
    else if (key.matches(QKeySequence::FindPrevious))
        findPrevious();
    else if (key.key() == Qt::Key_Escape)
        close();
    else
        return false;
    return true;
}

void GridFind::find(bool forward) {
    // With nothing to seek, the bar just opens for typing.
    if (text_->text().isEmpty()) {
        open();
        return;
    }
    // From the list, the bar shows what it finds, and the focus stays in the list.
    show();
    slices_->stop();
    sought_ = text_->text();
    // A list still arriving is searched whole.
    emit view_->wholeListNeeded();
    columns_.clear();
    for (const GridPages::Column& c : GridPages::shownColumns(*view_->horizontalHeader()))
        columns_.push_back(c.section);
    const int rows = model_->rowCount();
    const QModelIndex current = view_->currentIndex();
    // The search starts next to the last row found, else next to the current row, else at the
    // list's end facing the search; forward with neither gives -1, so row 0 is looked at first,
    // and a repeated Find moves past the match.
    const int from = found_ >= 0 ? found_ : current.isValid() ? current.row() : forward ? -1 : rows;
    forward_ = forward;
    next_ = from + (forward ? 1 : -1);
    // Each row gets one look: with 10 rows, forward from row 5 looks at 6 to 9, wraps, then 0 to
    // 5, so the start row comes last.
    left_ = rows;
    wrapped_ = false;
    searchSlice();
}

void GridFind::searchSlice() {
    const int rows = model_->rowCount();
    const int cellsPerRow = std::max(static_cast<int>(columns_.size()), 1);
    // The budget counts cells, not rows, so a slice takes about the same time whatever the column
    // count; with no columns a row still costs one cell, so the loop ends.
    for (int budget = kCellsPerSlice; left_ > 0 && budget > 0; --left_, budget -= cellsPerRow) {
        // Stepping off either end wraps to the other, and the status then says so.
        if (next_ >= rows || next_ < 0) {
            next_ = forward_ ? 0 : rows - 1;
            wrapped_ = true;
        }
        for (const int c : columns_) {
            if (model_->text(next_, c).contains(sought_, Qt::CaseInsensitive)) {
                found(next_, c);
                return;
            }
        }
        next_ += forward_ ? 1 : -1;
    }
    if (left_ > 0) {
        // The share of rows already looked at; qint64 keeps rows times 100 from overflowing. With
        // 200,000 rows and 120,000 left this gives 40%.
        const auto searched = static_cast<qint64>(rows - left_) * 100 / rows;
        say(QStringLiteral("Searching... %1%").arg(searched));
        slices_->start();
        return;
    }
    slices_->stop();
    found_ = -1;
    view_->setMarkedRow(-1);
    say(QStringLiteral("Not found"));
}

void GridFind::found(int row, int column) {
    slices_->stop();
    left_ = 0;
    found_ = row;
    view_->setMarkedRow(row);
    view_->scrollTo(model_->index(row, column));
    const QLocale locale;
    QString where =
        QStringLiteral("Row %1 of %2").arg(locale.toString(row + 1), locale.toString(model_->rowCount()));
    if (wrapped_) where += forward_ ? QStringLiteral(", from the top") : QStringLiteral(", from the bottom");
    say(where);
}

void GridFind::forget() {
    slices_->stop();
    left_ = 0;
    found_ = -1;
    view_->setMarkedRow(-1);
    say({});
}

void GridFind::close() {
    forget();
    hide();
    view_->setFocus(Qt::OtherFocusReason);
}

void GridFind::say(const QString& text) {
    status_->setText(text);
}

}  // namespace ui
