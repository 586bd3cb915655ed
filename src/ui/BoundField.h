#pragma once

#include "ui/Formats.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <variant>

class QLabel;
class QLineEdit;

namespace ui {

class DataControl;

// A field of a data control's records: by name (without regard to letter case) or by position.
using FieldRef = std::variant<QString, int>;

enum class BoxAccess { Editable, ReadOnly };

// Binds a text box or a label to a field of a data control's current record. The widget shows
// the field's value under the format, and empty text when there is no current record, no such
// field, or a null value; it changes with the record set and the current record, and a box then
// raises its own change signal (QLineEdit::textChanged). The binding is a child of the widget.
class BoundField : public QObject {
    Q_OBJECT
public:
    // Throw std::invalid_argument for an unknown format name.
    BoundField(QLineEdit* box, DataControl* source, FieldRef field, const QString& format = {},
               BoxAccess access = BoxAccess::Editable);
    BoundField(QLabel* label, DataControl* source, FieldRef field, const QString& format = {});

    QString text() const { return text_; }

signals:
    // The text shown changed; the one change signal a label has.
    void changed(const QString& text);

private:
    BoundField(QObject* widget, DataControl* source, FieldRef field, const QString& format);
    void follow();

    QPointer<DataControl> source_;
    FieldRef field_;
    Pattern pattern_;
    QString text_;
    QLineEdit* box_ = nullptr;
    QLabel* label_ = nullptr;
};

}  // namespace ui
