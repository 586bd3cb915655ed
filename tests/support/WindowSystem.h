#pragma once

#include "ui/FormActivation.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

// What the window system does to the application's windows, where a test needs it done.
namespace windowsystem {

// The user turns to another program: the application's active window goes, nothing else does.
inline void leaveForAnotherProgram() {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(nullptr);
    QT_WARNING_POP
    QApplication::processEvents();
}

// The user comes back from another program to the window it left.
inline void comeBackFromAnotherProgram(QWidget& window) {
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(&window);
    QT_WARNING_POP
    QApplication::processEvents();
}

// Waits until the user can work in the window: on screen, and the application's active window,
// as a desktop makes a window newly opened. On a real display the application hears of the
// activation after the window system has made it; keys go by the application's active window.
[[nodiscard]] inline bool ready(QWidget& window) {
    QWidget* top = window.window();
    return QTest::qWaitForWindowExposed(top) &&
           QTest::qWaitFor([top] { return QApplication::activeWindow() == top; });
}

// The window becomes the active window again, as when a window above it closes. Returns whether
// it did.
[[nodiscard]] inline bool activate(QWidget& window) {
    window.activateWindow();
    const bool active = ready(window);
    QApplication::processEvents();
    return active;
}

// The user opens another window of the application over this one and closes it again, then
// comes back: an arrival. Returns whether the window is the active window again.
[[nodiscard]] inline bool arriveFromAnotherWindow(QWidget& window) {
    {
        QDialog other(&window);
        new ui::FormActivation(&other);
        QTimer::singleShot(0, &other, [&other] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
            other.close();
        });
        other.exec();
    }
    return activate(window);
}

}  // namespace windowsystem
