#pragma once

#include <QDialog>

class QTextBrowser;

namespace common {

// The user guide, read in a window of its own beside the window it was asked from.
class UserGuide : public QDialog {
    Q_OBJECT
public:
    // Shows the guide of `window`, opening it the first time.
    static void showFor(QWidget& window);

    QTextBrowser* text() const { return text_; }

private:
    explicit UserGuide(QWidget& window);

    QTextBrowser* text_;
};

}  // namespace common
