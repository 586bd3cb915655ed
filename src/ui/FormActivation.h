#pragma once

#include <QObject>

class QWidget;

namespace ui {

// The event "the window becomes active": the user arrives at the window. It fires when the
// window is first shown, and each time the user comes back to it from another window of the
// application, such as a modal window it opened that has closed. Coming back from the window's
// own boxes, drop-down lists, previews and dialogs (windows whose parent chain leads to it) is
// no arrival, and neither is coming back from another program: several windows reload on
// arrival and would lose the user's choice mid-operation.
//
// The event comes from the event loop, once the activation itself is over.
class FormActivation : public QObject {
    Q_OBJECT
public:
    // Becomes a child of the window, which it makes a form: a window of the application in its
    // own right.
    explicit FormActivation(QWidget* window);

    QWidget* window() const;

signals:
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ActivationTracker;
    void arrive();

    bool shown_ = false;
    bool pending_ = false;
};

// The window the user works in now: the active window, else the form that was active last.
// Boxes take it as their parent, so that they count as that window's own.
QWidget* activeForm();

}  // namespace ui
