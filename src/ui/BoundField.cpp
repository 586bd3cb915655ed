/*
 * Shows one field of a data control's current record in a line edit or a label. The text refreshes
 * whenever the control's record set or current record changes, and changed is emitted only when
 * the displayed text differs.
 */
#include "ui/BoundField.h"

#include "ui/DataControl.h"

#include <QLabel>
#include <QLineEdit>

namespace ui {

BoundField::BoundField(QObject* widget, DataControl* source, FieldRef field, const QString& format)
    : QObject(widget), source_(source), field_(std::move(field)), pattern_(patternNamed(format)) {
    connect(source, &DataControl::recordSetChanged, this, &BoundField::follow);
    connect(source, &DataControl::currentChanged, this, &BoundField::follow);
}

BoundField::BoundField(QLineEdit* box, DataControl* source, FieldRef field, const QString& format,
                       BoxAccess access)
    : BoundField(static_cast<QObject*>(box), source, std::move(field), format) {
    box_ = box;
    box->setReadOnly(access == BoxAccess::ReadOnly);
    follow();
}

BoundField::BoundField(QLabel* label, DataControl* source, FieldRef field, const QString& format)
    : BoundField(static_cast<QObject*>(label), source, std::move(field), format) {
    label_ = label;
    follow();
}

void BoundField::follow() {
    QString text;
    // source_ turns null if the data control is destroyed, and the widget then shows empty text.
    const int row = source_ ? source_->currentRow() : -1;
    if (row >= 0) {
        const db::RecordSet& records = source_->recordSet();
        std::optional<std::size_t> column;
        // A name is looked up through findField; a position outside the field count leaves no
        // column, so the text stays empty.
        if (const auto* name = std::get_if<QString>(&field_)) {
            column = records.findField(name->toStdString());
        } else if (const int position = std::get<int>(field_);
                   position >= 0 && static_cast<std::size_t>(position) < records.fieldCount()) {
            column = static_cast<std::size_t>(position);
        }
        if (column) text = formatCell(records, static_cast<std::size_t>(row), *column, pattern_);
    }
    if (box_) box_->setText(text);
    if (label_) label_->setText(text);
    // The widget gets its text on every call, but changed fires only on a difference.
    if (text == text_) return;
    text_ = text;
    emit changed(text_);
}

}  // namespace ui
