/*
 * Registers, on the first ValueLabel built, an accessibility factory that gives each ValueLabel an
 * interface whose name combines its accessible name and its text.
 */
#include "ui/ValueLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace ui {
namespace {

class AccessibleValueLabel : public QAccessibleWidget {
public:
    explicit AccessibleValueLabel(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}

    // Both parts are trimmed. A caption "Total" and text " 12 " give the name "Total: 12"; an
    // empty caption gives just the text, and empty text gives just the caption.
    QString text(QAccessible::Text t) const override {
        const auto* label = static_cast<const QLabel*>(widget());
        const QString value = label->text().trimmed();
        switch (t) {
            case QAccessible::Name: {
                const QString caption = label->accessibleName().trimmed();
                if (caption.isEmpty()) return value;
                return value.isEmpty() ? caption : caption + ": " + value;
            }
            case QAccessible::Value: return value;
            default: return QAccessibleWidget::text(t);
        }
    }
};

// Only objects whose class name is exactly ValueLabel are claimed; for any other object the
// factory returns null.
QAccessibleInterface* valueLabelFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(ValueLabel::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new AccessibleValueLabel(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

ValueLabel::ValueLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // A function-local static is initialised once, even with several threads, so the factory is
    // installed only once per process.
    static const bool installed = [] {
        QAccessible::installFactory(valueLabelFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace ui
