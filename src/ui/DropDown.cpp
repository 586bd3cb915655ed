/*
 * A drop-down made of a line edit and an arrow button, with a popup frame holding a grid view over
 * a model of the list data control's record set. Each text change runs findRowOfText, which keeps
 * row_ on the row whose text field matches the text. Typed characters also run complete, which
 * extends the text to the first row that begins with it. The event filter sends keys of the edit
 * to editorKey and keys of the list to listKey, and choose, reached by a click or Enter, closes
 * the popup, sets row_ and the text and emits closeUp. loadList runs for every new record set of
 * the list source, and followBound copies a bound field of another control's current record into
 * the text.
 */
#include "ui/DropDown.h"

#include "db/Error.h"
#include "ui/ActionGuard.h"
#include "ui/DataControl.h"
#include "ui/Formats.h"
#include "ui/GridModel.h"
#include "ui/GridView.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <string_view>

namespace ui {
namespace {

// placePopup clamps the row count to 1..12 for the popup's height: a 3-row list is 3 rows tall,
// and a 40-row list is 12 rows with a scroll bar.
constexpr int kListRows = 12;  // rows the open list shows at most

// Letter case is folded for ASCII letters only: a comparison of a million rows must not build
// a string per row.
char folded(char c) {
    // Bytes outside 'a'..'z', including those of multibyte UTF-8 characters, compare unchanged.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Only the first prefix.size() characters are compared, so an empty prefix matches any text and
// "Abc" begins with "aB".
bool beginsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                      [](char a, char b) { return folded(a) == folded(b); });
}

// Only spaces are trimmed; tabs and other blanks count.
std::string_view withoutTrailingBlanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// As the server compares texts: trailing blanks and letter case do not count.
bool sameText(std::string_view a, std::string_view b) {
    a = withoutTrailingBlanks(a);
    b = withoutTrailingBlanks(b);
    // Once trimmed, equal length plus a case-folded prefix match is case-folded equality: "Abc  "
    // and "aBC" both trim to size 3 and match.
    return a.size() == b.size() && beginsWith(a, b);
}

}  // namespace

DropDown::DropDown(QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      button_(new QToolButton(this)),
      popup_(new QFrame(this, Qt::Popup)),
      view_(new GridView(popup_)),
      model_(new GridModel(view_)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    button_->setArrowType(Qt::DownArrow);
    // With no focus of its own, the arrow leaves focus in the edit when clicked.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setAccessibleName("Open the list");
    // Focus given to the drop-down, by Tab or its label's buddy, lands in the edit.
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);

    popup_->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* popupLayout = new QHBoxLayout(popup_);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    popupLayout->addWidget(view_);
    view_->setModel(model_);
    view_->setRowSelection(RowSelection::One);
    view_->horizontalHeader()->setSectionsClickable(false);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // All three filters are this object's eventFilter: keys of the edit and of the list, and
    // presses on the popup.
    edit_->installEventFilter(this);
    view_->installEventFilter(this);
    popup_->installEventFilter(this);
    // Every change, typed or set, brings row_ up to date before textChanged goes out, so a
    // listener reads a listRow that agrees with the text.
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        findRowOfText();
        emit textChanged(edit_->text());
    });
    connect(button_, &QToolButton::clicked, this, [this] {
        if (isDroppedDown())
            popup_->hide();
        else
            dropDown();
    });
    connect(view_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { choose(index.row()); });
}

void DropDown::setListSource(DataControl* source) {
    // Drops every connection from the old source to this object, so its record-set changes no
    // longer reload the list.
    if (list_) disconnect(list_, nullptr, this, nullptr);
    list_ = source;
    if (source) connect(source, &DataControl::recordSetChanged, this, &DropDown::loadList);
    // Runs for a null source too, which empties the model.
    loadList();
}

void DropDown::setColumns(std::vector<GridColumn> columns) {
    model_->setColumns(std::move(columns));
    // The header takes each column's width once the model holds the columns.
    for (int i = 0; i < model_->columnCount(); ++i)
        view_->horizontalHeader()->resizeSection(i, model_->column(i).width);
}

int DropDown::columnCount() const {
    return model_->columnCount();
}

const GridColumn& DropDown::column(int index) const {
    return model_->column(index);
}

void DropDown::bindText(DataControl* source, const QString& field) {
    if (bound_) disconnect(bound_, nullptr, this, nullptr);
    bound_ = source;
    boundField_ = field;
    // A null source only ends the following; the text keeps its last value.
    if (!source) return;
    connect(source, &DataControl::recordSetChanged, this, &DropDown::followBound);
    connect(source, &DataControl::currentChanged, this, &DropDown::followBound);
    followBound();
}

QString DropDown::text() const {
    return edit_->text();
}

void DropDown::setText(const QString& text) {
    edit_->setText(text);
}

db::Value DropDown::columnValue(int index) const {
    const GridColumn& c = model_->column(index);
    const auto& records = model_->recordSet();
    // row_ is a row of the model's record set.
    if (!records || row_ < 0) throw db::Error("No current record.");
    const auto field = model_->fieldOf(index);
    // A column whose field the record set lacks has no value.
    if (!field) throw db::Error("Item not found in this collection: " + c.field.toStdString());
    return records->value(static_cast<std::size_t>(row_), *field);
}

void DropDown::dropDown() {
    if (isDroppedDown()) return;
    placePopup();
    // Clears the mark eventFilter may have set on the press that closed the list last time.
    popup_->setAttribute(Qt::WA_NoMouseReplay, false);
    popup_->show();
    // With focus in the view, its keys reach listKey while the list is open.
    view_->setFocus();
    // Highlights the text's row, or else the first row beginning with the text; with neither,
    // highlight clears the selection.
    highlight(row_ >= 0 ? row_ : firstRow(edit_->text(), false));
}

bool DropDown::isDroppedDown() const {
    return popup_->isVisible();
}

void DropDown::setLabel(QLabel* label) {
    label->setBuddy(this);
    for (QWidget* w :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(edit_), static_cast<QWidget*>(view_)})
        w->setAccessibleName(plainCaption(label->text()));
}

bool DropDown::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        if (watched == edit_) return editorKey(static_cast<QKeyEvent*>(event));
        if (watched == view_) return listKey(static_cast<QKeyEvent*>(event));
    } else if (watched == popup_ && event->type() == QEvent::MouseButtonPress) {
        // A press outside closes the list; on the arrow it must not open the list again.
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // Without replay, the press that closes the popup is not delivered again to the arrow
        // beneath it, whose clicked handler would open the list again.
        if (button_->rect().contains(button_->mapFromGlobal(at))) popup_->setAttribute(Qt::WA_NoMouseReplay);
    }
    return QWidget::eventFilter(watched, event);
}

bool DropDown::editorKey(QKeyEvent* key) {
    const int k = key->key();
    // The keypad modifier is masked so keypad Down counts as plain Down.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (k == Qt::Key_F4 ||
        (k == Qt::Key_Down && (modifiers == Qt::NoModifier || modifiers == Qt::AltModifier))) {
        dropDown();
        return true;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        // Text matching no whole row chooses the first row beginning with it; with none, false
        // lets the edit have Enter.
        const int row = row_ >= 0 ? row_ : firstRow(edit_->text(), false);
        if (row < 0) return false;
        choose(row);
        return true;
    }
    const QString typed = key->text();
    // Backspace, Delete, arrows and other non-printing keys go to the edit unhandled, so deleting
    // never completes.
    if (typed.isEmpty() || !typed.at(0).isPrint()) return false;
    // The box takes the character first; the completion follows what it made of it.
    static_cast<QObject*>(edit_)->event(key);
    complete();
    return true;
}

bool DropDown::listKey(QKeyEvent* key) {
    const int k = key->key();
    const bool alt = key->modifiers().testFlag(Qt::AltModifier);
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (view_->currentIndex().isValid())
                choose(view_->currentIndex().row());
            else
                popup_->hide();
            return true;
        case Qt::Key_Escape:
        case Qt::Key_F4:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: popup_->hide(); return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Up and Down without Alt go on to the view, which moves the current row.
            if (!alt) return false;
            popup_->hide();
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        // Left to the view's own navigation.
        case Qt::Key_End: return false;
        // sendEvent passes the edit's filter, so the key reaches editorKey and typing goes on,
        // completion included, while the list stays open.
        default: QApplication::sendEvent(edit_, key); return true;
    }
}

void DropDown::loadList() {
    // No source, or a source without a record set, leaves the model empty.
    model_->setRecordSet(list_ && list_->hasRecordSet() ? std::optional(list_->recordSet()) : std::nullopt);
    // The old row number designates a row of another snapshot.
    row_ = -1;
    findRowOfText();
    // The popup's selection is moved to the new row, or cleared when the text matches none.
    if (isDroppedDown()) highlight(row_);
}

void DropDown::followBound() {
    QString text;
    if (bound_ && bound_->currentRow() >= 0) {
        const db::RecordSet& records = bound_->recordSet();
        // A field the record set lacks, like a missing current row, leaves the text empty.
        if (const auto field = records.findField(boundField_.toStdString()))
            text =
                formatCell(records, static_cast<std::size_t>(bound_->currentRow()), *field, Pattern::General);
    }
    // setText emits textChanged, so row_ follows the new text.
    setText(text);
}

void DropDown::complete() {
    const QString typed = edit_->text();
    // Completes only with the cursor at the end and nothing selected, so editing inside the text
    // is left alone.
    if (typed.isEmpty() || edit_->hasSelectedText() || edit_->cursorPosition() != typed.size()) return;
    const int row = firstRow(typed, false);
    if (row < 0) return;
    const QString full = rowText(row);
    // Set before setText so that findRowOfText, run by the text change, finds row_ still matching
    // and keeps it rather than taking the first equal row.
    row_ = row;
    // Typing "ca" for a row "Carlsson" makes the text "Carlsson" with "rlsson" selected, so the
    // next key replaces the completed tail; the typed part takes the row's case.
    if (full != typed) {
        edit_->setText(full);
        edit_->setSelection(static_cast<int>(typed.size()), static_cast<int>(full.size() - typed.size()));
    }
    highlight(row);
}

void DropDown::findRowOfText() {
    const QString text = edit_->text();
    // A current row that still matches stays, so the one chosen among several equal rows is kept;
    // the bounds check covers a row_ past the model's rows.
    if (row_ >= 0 && row_ < model_->rowCount() && sameText(rowText(row_).toStdString(), text.toStdString()))
        return;
    row_ = firstRow(text, true);
}

void DropDown::choose(int row) {
    popup_->hide();
    // Set before the text for the same reason as in complete.
    row_ = row;
    edit_->setText(rowText(row));
    // All selected, so the next key replaces the chosen text.
    edit_->selectAll();
    emit closeUp();
}

void DropDown::highlight(int row) {
    // -1 and rows past the end clear the highlight.
    if (row < 0 || row >= model_->rowCount()) {
        view_->selectionModel()->clear();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    view_->selectionModel()->setCurrentIndex(index,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void DropDown::placePopup() {
    // The popup's frame and margin, and the view's own frame, around the columns and rows.
    const int edges = 2 * (popup_->frameWidth() + 1 + view_->frameWidth());
    // The vertical scroll bar's width is counted even when every row fits.
    int width = edges + view_->verticalScrollBar()->sizeHint().width();
    for (int i = 0; i < model_->columnCount(); ++i) width += view_->horizontalHeader()->sectionSize(i);
    width = std::max(width, this->width());
    const int rows = std::clamp(model_->rowCount(), 1, kListRows);
    const int height = edges + view_->horizontalHeader()->sizeHint().height() +
                       rows * view_->verticalHeader()->defaultSectionSize();
    QPoint at = mapToGlobal(QPoint(0, this->height()));
    // Above the box when there is no room below it, and never past the screen's sides.
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // Placed above the drop-down when the popup would pass the bottom of the screen's
        // available area.
        if (at.y() + height > area.bottom()) at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
        // The max keeps the range valid when the popup is wider than the area: width 2000 on
        // 0..1919 gives the bound max(0, -81) = 0, the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width)));
    }
    popup_->setGeometry(QRect(at, QSize(width, height)));
}

std::optional<std::size_t> DropDown::textColumn() const {
    const auto& records = model_->recordSet();
    if (!records) return std::nullopt;
    // Looked up by name on each call; none without a record set or with an unknown text field.
    return records->findField(textField_.toStdString());
}

QString DropDown::rowText(int row) const {
    const auto column = textColumn();
    if (!column) return {};
    // The caller must have a record set and a row in range.
    return formatCell(*model_->recordSet(), static_cast<std::size_t>(row), *column, Pattern::General);
}

int DropDown::firstRow(const QString& text, bool whole) const {
    const auto column = textColumn();
    const std::string wanted = text.toStdString();
    // A text of only blanks matches no row.
    if (!column || withoutTrailingBlanks(wanted).empty()) return -1;
    const db::RecordSet& records = *model_->recordSet();
    // Text fields compare their stored text; other types compare their formatted text, as the list
    // shows them.
    const bool isText = records.field(*column).type == db::Type::Text;
    std::string other;
    for (std::size_t r = 0; r < records.rowCount(); ++r) {
        // Null cells match nothing.
        if (records.isNull(r, *column)) continue;
        // One buffer serves every row, so non-text fields allocate no new string per row.
        if (!isText) other = rowText(static_cast<int>(r)).toStdString();
        const std::string_view value = isText ? records.text(r, *column) : std::string_view(other);
        if (whole ? sameText(value, wanted) : beginsWith(value, wanted)) return static_cast<int>(r);
    }
    return -1;
}

}  // namespace ui
