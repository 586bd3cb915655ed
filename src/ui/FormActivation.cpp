#include "ui/FormActivation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

// Follows which window of the application is active, and which form it belongs to, so that an
// arriving form knows where the user comes from. Popups never become the active window, and
// leaving for another program activates nothing, so neither moves the last form.
class ActivationTracker : public QObject {
public:
    // One for the life of the application object, created on first use.
    static ActivationTracker& instance() {
        static QPointer<ActivationTracker> tracker;
        if (!tracker) {
            tracker = new ActivationTracker(qApp);
            qApp->installEventFilter(tracker);
        }
        return *tracker;
    }

    static FormActivation* helperOf(QWidget* window) {
        return window->findChild<FormActivation*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // The form a window belongs to: itself, or the nearest form up its parent chain.
    static QWidget* formOf(QWidget* window) {
        for (QWidget* w = window; w; w = w->parentWidget())
            if (w->isWindow() && helperOf(w)) return w;
        return nullptr;
    }

    void arrived(QWidget* form) { last_ = form; }
    QWidget* lastForm() const { return last_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched == QApplication::activeWindow()) {
            auto* window = static_cast<QWidget*>(watched);
            QWidget* form = formOf(window);
            // A form closed is a null pointer here, and counts as another window.
            if (form == window && last_ != form) helperOf(form)->arrive();
            last_ = form;
        }
        return false;
    }

private:
    using QObject::QObject;
    QPointer<QWidget> last_;
};

FormActivation::FormActivation(QWidget* window) : QObject(window) {
    ActivationTracker::instance();
    window->installEventFilter(this);
}

QWidget* FormActivation::window() const {
    return static_cast<QWidget*>(parent());
}

bool FormActivation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Show && !shown_) {
        shown_ = true;
        arrive();
    }
    return false;
}

void FormActivation::arrive() {
    ActivationTracker::instance().arrived(window());
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            if (window()->isVisible()) emit activated();
        },
        Qt::QueuedConnection);
}

QWidget* activeForm() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    QWidget* last = ActivationTracker::instance().lastForm();
    return last && last->isVisible() ? last : nullptr;
}

}  // namespace ui
