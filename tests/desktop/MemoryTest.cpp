/*
 * Checks what windows remember across closing and reopening. Each window must bring back its
 * place, its size and the width of its first column. ResetLayout must restore the defaults both at
 * once and at the next opening, and a place off every screen must come back wholly on one. The
 * main window must remember its search key and text without searching, and must rewrite the
 * settings file only when something changed. reopen() mirrors how each kind is reopened.
 */
#include "desktop/Desktop.h"

#include "stamp/frmStamp.h"
#include "ui/DataGrid.h"
#include "ui/WindowMemory.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace {

// Null for windows without a grid.
ui::DataGrid* firstGrid(QWidget& w) {
    return w.findChild<ui::DataGrid*>();
}

// Found by the object name "ResetLayout".
QAction* resetLayout(QWidget& w) {
    return w.findChild<QAction*>("ResetLayout");
}

}  // namespace

class WindowsRemember : public Desktop, public ::testing::WithParamInterface<Desktop::Kind> {
protected:
    // The window closed as the user closes it and opened again, as at the next start of the
    // program for the main window.
    QWidget& reopen(QWidget& w) {
        // The main window is hidden and replaced by a new one that loads the saved settings.
        // Assigning the new pointer destroys the old window.
        if (&w == main.get()) {
            main->hide();
            main = std::make_unique<frmStamp>();
            EXPECT_TRUE(main->Load());
            main->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
            return *main;
        }
        // Other kinds are closed by their Close buttons and opened anew from the test's kind.
        closeOthers();
        return show(GetParam());
    }
};

TEST_P(WindowsRemember, PlaceSizeAndColumnWidthsComeBackUntilTheLayoutIsReset) {
    QWidget& w = showFirstTimeOn(largestScreen(), GetParam());
    const QRect area = w.screen()->availableGeometry();
    const QSize defaultSize = w.size();
    // Placed 40,30 inside the available area, at least 700x560 and never below the minimum size
    // hint, so the window can take the geometry unchanged.
    const QRect chosen(area.topLeft() + QPoint(40, 30), w.minimumSizeHint().expandedTo(QSize(700, 560)));
    w.setGeometry(chosen);
    QApplication::processEvents();
    ui::DataGrid* grid = firstGrid(w);
    const int defaultWidth = grid ? grid->column(0).width : 0;
    // Widened by 37 pixels through the header, as a user's drag would.
    if (grid) grid->view()->horizontalHeader()->resizeSection(0, defaultWidth + 37);

    // After this, `grid` is only tested for null. The reopened window's grid is looked up afresh.
    QWidget& again = reopen(w);
    EXPECT_EQ(again.geometry(), chosen);
    if (grid) {
        EXPECT_EQ(firstGrid(again)->column(0).width, defaultWidth + 37);
    }

    ASSERT_NE(resetLayout(again), nullptr);
    resetLayout(again)->trigger();
    // The reset restores the default size at once.
    EXPECT_EQ(again.size(), defaultSize);
    if (grid) {
        EXPECT_EQ(firstGrid(again)->column(0).width, defaultWidth);
    }
    // The defaults are what the next opening shows.
    QWidget& afterReset = reopen(again);
    EXPECT_EQ(afterReset.size(), defaultSize);
}

TEST_P(WindowsRemember, APlaceOffEveryScreenComesBackWhollyOnOne) {
    QWidget& w = show(GetParam());
    // Far off every screen.
    w.move(-5000, 9000);
    QApplication::processEvents();
    QWidget& again = reopen(w);
    const auto onOne = [&again] {
        for (QScreen* s : QGuiApplication::screens())
            if (s->availableGeometry().contains(again.frameGeometry())) return true;
        return false;
    };
    // A window manager frames the window, and places it, once it shows.
    EXPECT_TRUE(QTest::qWaitFor(onOne, 2000))
        << again.frameGeometry().x() << "," << again.frameGeometry().y() << " "
        << again.frameGeometry().width() << "x" << again.frameGeometry().height();
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowsRemember, ::testing::ValuesIn(Desktop::kinds()),
                         [](const auto& p) { return p.param.name; });

TEST_F(Desktop, TheMainWindowRemembersTheKeyAndTextOfItsLastSearchWithoutSearching) {
    main->optFindBy[3]->click();
    main->TBox[0]->setText("125000-0042");
    // Only the find-by option and the text change. No search is clicked.
    main->close();
    // The databases closed with the window; the next start opens them again.
    Desktop::TearDown();
    Desktop::SetUp();
    EXPECT_TRUE(main->optFindBy[3]->isChecked());
    EXPECT_EQ(main->TBox[0]->text(), "125000-0042");
    // A disabled grid and a count of "0" show that no search ran at the start.
    EXPECT_FALSE(main->DWGrid->isEnabled());
    EXPECT_EQ(main->Label[9]->text(), "0");
}

// A window closed as it opened leaves the settings file as it was; a change writes it again.
TEST_F(Desktop, ClosingTheMainWindowAsItOpenedRewritesNoSettings) {
    main->TBox[0]->setText("125000-0042");
    // This close writes the settings for the changed text.
    main->close();
    const QString file = ui::UserSettings().fileName();
    // Appended after that write. Any later rewrite of the file drops it.
    const QString mark = "; left here unless the file is written again";
    const auto kept = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(mark);
    };
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(("\n" + mark + "\n").toUtf8());
    }
    const auto reopen = [this] {
        Desktop::TearDown();
        Desktop::SetUp();
    };

    // An unchanged close keeps the mark. After the second reopen the changed text makes the close
    // write the file, so the mark is gone.
    reopen();
    main->close();
    EXPECT_TRUE(kept());

    reopen();
    main->TBox[0]->setText("125000-0043");
    main->close();
    EXPECT_FALSE(kept());
}
