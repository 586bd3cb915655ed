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

namespace {

// A window of the application with the activation helper, counting arrivals.
struct Form {
    explicit Form(QWidget* parent = nullptr) : window(parent) {
        auto* activation = new ui::FormActivation(&window);
        QObject::connect(activation, &ui::FormActivation::activated, [this] { ++arrivals; });
    }
    QDialog window;
    int arrivals = 0;
};

// Closes the modal window the way a user does: once it is the active window.
void closeWhenActive() {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        QWidget* modal = QApplication::activeModalWidget();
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
    QApplication::processEvents();
    EXPECT_EQ(form.arrivals, 1) << "first show";

    struct Case {
        const char* what;
        std::function<void()> leave;  // and come back
        int arrivals;
    };
    const Case cases[] = {
        {"another window of the application, modal over it, closes",
         [&] {
             Form other(&form.window);
             closeWhenActive();
             other.window.exec();
             EXPECT_EQ(other.arrivals, 1);
         },
         1},
        {"another top-level window of the application",
         [&] {
             Form other;
             other.window.show();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other.window));
         },
         1},
        {"a message box of the window",
         [] {
             closeWhenActive();
             ui::inform("Batch 000103 is closed.", "System Administration");
         },
         0},
        {"a confirmation of the window",
         [] {
             closeWhenActive();
             ui::Dialogs::instance().message("Run it?", "System Confirmation Needed", ui::Buttons::OkCancel,
                                             2);
         },
         0},
        {"its drop-down list",
         [&] {
             drop->dropDown();
             ASSERT_TRUE(drop->isDroppedDown());
             QTest::keyClick(drop->listView(), Qt::Key_Escape);
         },
         0},
        {"a print preview of the window",
         [&] {
             QPrinter printer;
             QPrintPreviewDialog preview(&printer, &form.window);
             closeWhenActive();
             preview.exec();
         },
         0},
        {"a file dialog of the window",
         [&] {
             QFileDialog files(&form.window);
             files.setOption(QFileDialog::DontUseNativeDialog);
             closeWhenActive();
             files.exec();
         },
         0},
        {"another program",
         [&] {
             windowsystem::leaveForAnotherProgram();
             windowsystem::comeBackFromAnotherProgram(form.window);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = form.arrivals;
        c.leave();
        ASSERT_TRUE(windowsystem::activate(form.window));
        EXPECT_EQ(form.arrivals - before, c.arrivals);
    }
}

TEST(FormActivation, BoxesBelongToTheWindowTheUserWorksIn) {
    Form form;
    form.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form.window));
    EXPECT_EQ(ui::activeForm(), &form.window);

    QWidget* parentOfBox = nullptr;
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
