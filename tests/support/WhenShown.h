#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Acts once on the first visible window of type T, from within the event loop that shows it. A
// window that the act leaves open is closed, so that a failing test does not hang.
template <typename T>
class WhenShown {
public:
    explicit WhenShown(std::function<void(T&)> act) {
        QObject::connect(&poll_, &QTimer::timeout, [this, act = std::move(act)] {
            if (acted_) {
                if (window_ && window_->isVisible()) QMetaObject::invokeMethod(window_, "reject");
                return;
            }
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<T*>(w);
                if (acted_ || !window || !window->isVisible()) continue;
                acted_ = true;
                window_ = window;
                act(*window);
                leftOpen_ = window->isVisible();
            }
        });
        poll_.start(20);
    }
    // Seen, and closed by the act.
    bool done() const { return acted_ && !leftOpen_; }

private:
    QTimer poll_;
    bool acted_ = false;
    QPointer<T> window_;
    bool leftOpen_ = false;
};

// Types a file's path into a file dialog and accepts it, as a user would.
inline void type(QFileDialog& dialog, const QString& path) {
    dialog.setDirectory(QFileInfo(path).path());
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QFileInfo(path).fileName());
    QMetaObject::invokeMethod(&dialog, "accept");
}
