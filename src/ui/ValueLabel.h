#pragma once

#include <QLabel>

namespace ui {

// A label that shows a value (a count, an id, an amount) under the caption of a label beside it.
// Its accessible name is that caption and the value together, "Result Count: 1,808", so that
// assistive tools read what the number counts and the number itself. The caption is the
// label's accessibleName().
class ValueLabel : public QLabel {
    Q_OBJECT
public:
    explicit ValueLabel(const QString& text, QWidget* parent = nullptr);
};

}  // namespace ui
