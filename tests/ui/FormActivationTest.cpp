/*
 * Checks when the activation helper on a form window reports that the user has arrived at it. It
 * should report at the first show and on coming back from another window of the application. It
 * should not report on coming back from the form's own boxes, dialogs and drop-down list, or from
 * another program. Form pairs a dialog with the helper and counts its activated signals. Each case
 * leaves the form, closeModal ends any modal loop the case opens, and the window-system helpers
 * make the form active again before the count is compared.
 */
#include "ui/FormActivation.h"

#include "support/WindowSystem.h"
#include "ui/Dialogs.h"
#include "ui/DropDown.h"
#include "ui/GridView.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A window of the application with the activation helper, counting arrivals.
struct Form {
    // The helper is a child of the window, so Qt destroys it with the window. The lambda holds
    // this, so a Form must stay where it was built while its window lives.
    explicit Form(QWidget* parent = nullptr) : window(parent) {
        auto* activation = new ui::FormActivation(&window);
        QObject::connect(activation, &ui::FormActivation::activated, [this] { ++arrivals; });
    }
    QDialog window;
    int arrivals = 0;
};

// When the user closes the modal window: once the application has it as its active window, or as
// soon as the window system has made it active, before the application hears of it (offscreen
// both come at once; on a real display the application hears later).
enum class Closing { OnceActive, AtOnce };

// Must be called before the exec() that opens the modal window, because exec() blocks: the timers
// set here fire inside its nested event loop, and closing the window makes exec() return. AtOnce
// closes on the first pass of that loop, as soon as the window system reports the modal window
// active. OnceActive polls every 5 ms until the application also counts the modal window as its
// active window.
void closeModal(Closing when) {
    if (when == Closing::AtOnce) {
        QTimer::singleShot(0, qApp, [] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
            modal->close();
        });
        return;
    }
    // Parented to the application so it outlives this call; after its one close it stops and
    // deletes itself.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal window that exists but is not yet the application's active window stays open and
        // is checked again on the next tick.
        if (!modal || modal != QApplication::activeWindow()) return;
        poll->stop();
        poll->deleteLater();
        modal->close();
    });
    poll->start(5);
}

TEST(FormActivation, ArrivesAtFirstShowAndFromOtherWindowsOfTheApplicationOnly) {
    Form form;
    auto* layout = new QVBoxLayout(&form.window);
    auto* drop = new ui::DropDown(&form.window);
    layout->addWidget(drop);
    form.window.resize(300, 120);
    form.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.window));
    // Delivers pending events so that any activation signal queued by the show is counted before
    // the check.
    QApplication::processEvents();
    EXPECT_EQ(form.arrivals, 1) << "first show";

    // A modal window opened and closed; the others are left and come back from.
    struct Case {
        const char* what;
        std::function<void(Closing)> leave;
        int arrivals;
        bool modal = true;
    };
    const Case cases[] = {
        {"another window of the application, modal over it, closes",
         [&](Closing when) {
             // A child form with its own helper, run modally over the form; its own arrival is
             // counted on its own Form.
             Form other(&form.window);
             closeModal(when);
             other.window.exec();
             // Closed at once, it may be gone before its own arrival comes round.
             if (when == Closing::OnceActive) {
                 EXPECT_EQ(other.arrivals, 1);
             }
         },
         1},
        {"a message box of the window",
         [](Closing when) {
             closeModal(when);
             ui::inform("Batch 000103 is closed.", "System Administration");
         },
         0},
        {"a confirmation of the window",
         [](Closing when) {
             closeModal(when);
             ui::Dialogs::instance().message("Run it?", "System Confirmation Needed", ui::Buttons::OkCancel,
                                             2);
         },
         0},
        {"a print preview of the window",
         [&](Closing when) {
             QPrinter printer;
             QPrintPreviewDialog preview(&printer, &form.window);
             closeModal(when);
             preview.exec();
         },
         0},
        {"a file dialog of the window",
         [&](Closing when) {
             QFileDialog files(&form.window);
             // Makes the dialog a Qt window, so activeModalWidget finds it and closeModal can
             // close it.
             files.setOption(QFileDialog::DontUseNativeDialog);
             closeModal(when);
             files.exec();
         },
         0},
        {"another top-level window of the application",
         [](Closing) {
             Form other;
             other.window.show();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other.window));
         },
         1, false},
        {"its drop-down list",
         [&](Closing) {
             drop->dropDown();
             ASSERT_TRUE(drop->isDroppedDown());
             // Escape closes the list and returns to the form through its own drop-down, which
             // must not count as an arrival.
             QTest::keyClick(drop->listView(), Qt::Key_Escape);
         },
         0, false},
        {"another program",
         [&](Closing) {
             windowsystem::leaveForAnotherProgram();
             windowsystem::comeBackFromAnotherProgram(form.window);
         },
         0, false},
    };
    for (const Case& c : cases) {
        for (const Closing when : {Closing::OnceActive, Closing::AtOnce}) {
            if (!c.modal && when == Closing::AtOnce) continue;
            SCOPED_TRACE(std::string(c.what) + (when == Closing::AtOnce ? ", closed at once" : ""));
            // Counts only the arrivals this case causes, whatever earlier cases added.
            const int before = form.arrivals;
            c.leave(when);
            // If the form cannot be made active again, the test stops, since every later count
            // would be wrong.
            ASSERT_TRUE(windowsystem::activate(form.window));
            EXPECT_EQ(form.arrivals - before, c.arrivals);
        }
    }
}

TEST(FormActivation, BoxesBelongToTheWindowTheUserWorksIn) {
    Form form;
    form.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.window));
    EXPECT_EQ(ui::activeForm(), &form.window);

    QWidget* parentOfBox = nullptr;
    // Closes the first modal box that appears and records its parent; inform below blocks until
    // then.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        poll->stop();
        poll->deleteLater();
        parentOfBox = box->parentWidget();
        box->close();
    });
    poll->start(5);
    // Even while the application is in the background, the box stays the window's own.
    windowsystem::leaveForAnotherProgram();
    ui::inform("Saved.", "System Administration");
    EXPECT_EQ(parentOfBox, &form.window);
}

}  // namespace
