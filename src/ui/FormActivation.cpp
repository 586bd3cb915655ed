#include "ui/FormActivation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace ui {

// Follows which window of the application the user is at, and which form it belongs to, so that
// an arriving form knows where the user comes from. Popups never become the active window, and
// leaving for another program activates nothing, so neither moves the last form.
//
// On a real display the toolkit learns of activation after the window system, and a window that
// closes before its activation is delivered never becomes the active window: the window below
// it stays active throughout and gets no activation of its own. So a modal window takes the
// user with it when it is shown, and when the window the user is at hides, the user is back at
// the active window, whether or not the window system still has an activation to deliver.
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

    void arrived(QWidget* form) { at_ = last_ = form; }
    QWidget* lastForm() const { return last_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::WindowActivate && type != QEvent::Show && type != QEvent::Hide) return false;
        if (!watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow()) return false;
        if (type == QEvent::WindowActivate) {
            // A window that closed before its activation came is not where the user is.
            if (window == QApplication::activeWindow() && window->isVisible()) enter(window);
        } else if (type == QEvent::Show) {
            if (window->isModal()) enter(window);
        } else if (window == at_) {
            QWidget* below = QApplication::activeWindow();
            if (below && below != window && below->isVisible()) enter(below);
        }
        return false;
    }

private:
    using QObject::QObject;

    void enter(QWidget* window) {
        at_ = window;
        QWidget* form = formOf(window);
        // A form closed is a null pointer here, and counts as another window.
        if (form == window && last_ != form) helperOf(form)->arrive();
        last_ = form;
    }

    QPointer<QWidget> at_;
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
