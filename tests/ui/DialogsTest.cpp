/*
 * Tests the dialog layer: ui::QtDialogs message boxes, the busy pointer, and ui::guarded, which
 * runs an action and reports an uncaught exception in a box. Each box is answered by a
 * WhenBoxShows hook that acts on the box as it appears.
 */
#include "support/ScriptedDialogs.h"
#include "ui/ActionGuard.h"
#include "ui/BusyPointer.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(QtDialogs, EnterAnswersTheDefaultButton) {
    QApplication::setApplicationDisplayName("Bovanel");
    ui::QtDialogs dialogs;
    struct Case {
        ui::Buttons buttons;
        int defaultButton;
        ui::Answer expected;
    };
    // defaultButton is 1-based: on OK/Cancel, 2 makes Enter answer Cancel and 1 makes it answer
    // OK.
    for (const Case& c :
         {Case{ui::Buttons::OkCancel, 2, ui::Answer::Cancel}, Case{ui::Buttons::OkCancel, 1, ui::Answer::Ok},
          Case{ui::Buttons::Ok, 1, ui::Answer::Ok}}) {
        QString title, text;
        int buttons = 0;
        const WhenBoxShows answer([&](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            buttons = static_cast<int>(box.buttons().size());
            QTest::keyClick(&box, Qt::Key_Return);
        });
        EXPECT_EQ(dialogs.message("Create Solomon PO Batch, Are You Sure?", "", c.buttons, c.defaultButton),
                  c.expected);
        EXPECT_EQ(text, "Create Solomon PO Batch, Are You Sure?");
        // With an empty title the box takes the application display name as its title.
        EXPECT_EQ(title, "Bovanel");
        EXPECT_EQ(buttons, c.buttons == ui::Buttons::Ok ? 1 : 2);
    }
}

TEST(QtDialogs, EscapeCancels) {
    ui::QtDialogs dialogs;
    // Escape answers Cancel even though OK is the default.
    const WhenBoxShows answer([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(dialogs.message("Stamp Group Now ?", "System Confirmation Needed", ui::Buttons::OkCancel, 1),
              ui::Answer::Cancel);
}

// A short prompt under a long title: the box is wide enough for the title as the title bar shows
// it, with room for the bar's icon and buttons.
TEST(QtDialogs, ABoxIsWideEnoughForItsWholeTitle) {
    QApplication::setApplicationDisplayName("Bovanel");
    ui::QtDialogs dialogs;
    int width = 0;
    const WhenBoxShows answer([&](QMessageBox& box) {
        width = box.width();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    dialogs.message("Bad period.", "Period Stamp Entry Error", ui::Buttons::Ok, 1);
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    // The title bar shows the title, a dash and the display name. Six title-font line heights are
    // the allowance for the bar's icon and buttons.
    EXPECT_GE(width, title.horizontalAdvance("Period Stamp Entry Error — Bovanel") + 6 * title.height());
}

TEST(QtDialogs, BusyPointerIsOneStateAndComesBack) {
    ui::QtDialogs dialogs;
    // install returns the instance it replaces, and it is put back at the end for the tests that
    // follow.
    ui::Dialogs* previous = ui::Dialogs::install(&dialogs);
    {
        // Nested busy pointers show one wait cursor, and leaving both scopes leaves no override
        // cursor at all.
        ui::BusyPointer outer;
        ui::BusyPointer inner;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ui::Dialogs::install(previous);
}

TEST(ActionGuard, ReportsAnUncaughtFailureAndRestoresThePointer) {
    ScriptedDialogs dialogs;
    // guarded catches the exception and clears the busy state set inside the action before the box
    // shows. The box carries the exception text, the action's name as title and an OK button only,
    // and guarded returns false.
    const bool ok = ui::guarded("Stamp Period", [] {
        ui::Dialogs::instance().setBusy(true);
        throw std::runtime_error("attempt to write a readonly database");
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(dialogs.busy);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].prompt, "attempt to write a readonly database");
    EXPECT_EQ(dialogs.boxes[0].title, "Stamp Period");
    EXPECT_EQ(dialogs.boxes[0].buttons, ui::Buttons::Ok);
    EXPECT_FALSE(dialogs.boxes[0].busyWhenShown);

    // An action that finishes returns true and shows no box.
    EXPECT_TRUE(ui::guarded("Search", [] {}));
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}
