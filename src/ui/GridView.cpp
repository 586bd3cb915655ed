#include "ui/GridView.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace ui {

GridView::GridView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Rows are never measured, whatever their number.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitRowsToFont();
}

void GridView::fitRowsToFont() {
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void GridView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) fitRowsToFont();
    QTableView::changeEvent(event);
}

void GridView::setRowSelection(RowSelection kind) {
    kind_ = kind;
    setSelectionMode(kind == RowSelection::One ? SingleSelection : ExtendedSelection);
}

QItemSelectionModel::SelectionFlags GridView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    using Flags = QItemSelectionModel;
    if (!index.isValid() || !event) return Flags::NoUpdate;
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress;
    const bool drag = type == QEvent::MouseMove;
    const bool key = type == QEvent::KeyPress;
    if (!press && !drag && !key) return Flags::NoUpdate;
    if (kind_ == RowSelection::One) return Flags::ClearAndSelect | Flags::Rows;

    const Qt::KeyboardModifiers modifiers = static_cast<const QInputEvent*>(event)->modifiers();
    const bool space = key && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Space;
    if (space || (press && modifiers.testFlag(Qt::ControlModifier))) return Flags::Toggle | Flags::Rows;
    if (drag || modifiers.testFlag(Qt::ShiftModifier)) return Flags::SelectCurrent | Flags::Rows;
    return press ? Flags::Select | Flags::Rows : Flags::NoUpdate;
}

}  // namespace ui
