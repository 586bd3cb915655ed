// Find in a list: Ctrl+F, then Enter, F3 and their Shift forms, over the text the grid shows.
#include "GridFixtures.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"

#include <QAccessible>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using fixtures::clickCell;
using fixtures::listed;
using ui::DataControl;
using ui::DataGrid;
using Rows = std::vector<int>;

namespace {

// Each test fills `control` and shows a grid over it. The find bar's parts are found as the grid's
// children named "FindBar", "FindText" and "FindStatus", and findChild returns null until the grid
// has made them.
class GridFind : public ::testing::Test {
protected:
    // The English (US) locale fixes the shown text the expectations depend on, such as
    // "$1,234.50", "03/07/2001" and "300,000".
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void show(db::RecordSet records, std::vector<ui::GridColumn> columns) {
        // The control receives its rows before shownGrid binds the grid to it.
        control.setRecordSet(std::move(records));
        grid = fixtures::shownGrid(&control, std::move(columns));
    }

    QWidget* bar() const { return grid->findChild<QWidget*>("FindBar"); }
    QLineEdit* box() const { return grid->findChild<QLineEdit*>("FindText"); }
    // What the bar says, as the user and assistive tools have it.
    QString said() const {
        auto* status = grid->findChild<QLabel*>("FindStatus");
        // When no status label exists this returns a readable placeholder, so a comparison fails
        // on text instead of dereferencing null.
        if (!status) return "(no bar)";
        // Every read also checks that the accessible name matches the label, so each expected
        // status checks what assistive tools get as well.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name), status->text());
        return status->text();
    }
    // Replaces the box's text as the user does.
    void type(const QString& text) {
        // Ctrl+A selects the whole box first, so the typed text replaces what was there instead of
        // being appended.
        QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box(), text);
    }
    // The row framed as found, where it is on screen.
    bool onScreen(int row) const {
        // A row counts as on screen when the centre of its column-0 cell lies inside the
        // viewport's rect; a row scrolled away has a rect outside it.
        const QRect cell = grid->view()->visualRect(grid->view()->model()->index(row, 0));
        return grid->view()->viewport()->rect().contains(cell.center());
    }

    DataControl control;
    std::unique_ptr<DataGrid> grid;
};

TEST_F(GridFind, FindsTheNextOrPreviousRowByItsShownTextWithoutMovingOrSelecting) {
    show(fixtures::transactions(), fixtures::transactionColumns());
    // The click makes Brill (row 1) the current row and puts it in the selection list; the two
    // spies then count any move or selection change that the search causes.
    clickCell(*grid, 1, 0);
    QSignalSpy moves(grid.get(), &DataGrid::rowColChanged);
    QSignalSpy changes(grid.get(), &DataGrid::selectionChanged);

    // Ctrl+F on the view must open the bar and move keyboard focus into its text box.
    QTest::keyClick(grid->view(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), box());

    // `marked` is the row the view frames as found, or -1 when nothing is framed.
    struct Step {
        const char* text;  // typed first; null: the text stays
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString said;
        int marked;
    };
    // Acme $1,234.50 03/07/2001 1 | Brill $.50 12/31/2001 2 | Cole (no amount, no date) 3 |
    // Dyer -20 01/02/2002 4. The search starts after the row found last, or after the current
    // row, Brill, once the text is typed anew.
    const Step steps[] = {
        {"dyer", Qt::Key_Return, {}, "Row 4 of 4", 3},
        {nullptr, Qt::Key_F3, {}, "Row 4 of 4, from the top", 3},
        {"12/31", Qt::Key_Enter, {}, "Row 2 of 4, from the top", 1},
        {"e", Qt::Key_Return, {}, "Row 3 of 4", 2},
        {nullptr, Qt::Key_Return, {}, "Row 4 of 4", 3},
        {nullptr, Qt::Key_Return, {}, "Row 1 of 4, from the top", 0},
        {nullptr, Qt::Key_F3, Qt::ShiftModifier, "Row 4 of 4, from the bottom", 3},
        {nullptr, Qt::Key_Return, Qt::ShiftModifier, "Row 3 of 4", 2},
        {"$1,234.5", Qt::Key_Return, {}, "Row 1 of 4, from the top", 0},
        {"01/02", Qt::Key_Return, {}, "Row 4 of 4", 3},
        {"Zeta", Qt::Key_Return, {}, "Not found", -1},
    };
    // Search is case-insensitive, over the shown text, and wraps. "dyer" typed after Brill finds
    // row 4 straight away, and F3 then wraps back to Dyer itself. "e" after Brill finds Cole,
    // Return finds Dyer, and the next Return wraps to Acme. Shift+F3 wraps backward to Dyer, and
    // Shift+Return goes back to Cole. "$1,234.5" matches the shown "$1,234.50", not the stored
    // 1234.5. "01/02", typed anew, starts after Brill again.
    for (const Step& s : steps) {
        // Failures are labelled with the typed text, or "(same)", and the key sequence.
        SCOPED_TRACE(std::string(s.text ? s.text : "(same)") + " " +
                     QKeySequence(s.key | s.modifiers).toString().toStdString());
        if (s.text) type(s.text);
        QTest::keyClick(box(), s.key, s.modifiers);
        EXPECT_EQ(said(), s.said);
        EXPECT_EQ(grid->view()->markedRow(), s.marked);
        // A found row must also be scrolled into view; when nothing is found (-1) there is nothing
        // to check.
        EXPECT_TRUE(s.marked < 0 || onScreen(s.marked));
    }
    // After every step the current row is still Brill, the list still holds only row 1, and
    // neither signal fired: finding only marks a row.
    EXPECT_EQ(control.currentRow(), 1);
    EXPECT_EQ(listed(*grid), Rows{1});
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(changes.count(), 0);

    // Escape closes the bar and goes back to the list; F3 there finds again with the same text.
    type("brill");
    // Return finds Brill before Escape, so a search text is left for F3 to reuse.
    QTest::keyClick(box(), Qt::Key_Return);
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_FALSE(bar()->isVisible());
    // Closing the bar also clears the mark and hands focus back to the view.
    EXPECT_EQ(grid->view()->markedRow(), -1);
    EXPECT_EQ(QApplication::focusWidget(), grid->view());
    // F3 on the view reopens the bar and searches "brill" again. Because the search starts after
    // the current row, Brill, it wraps around to Brill "from the top".
    QTest::keyClick(grid->view(), Qt::Key_F3);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(said(), "Row 2 of 4, from the top");
    EXPECT_EQ(control.currentRow(), 1);
}

// Inside a dialog whose OK button is the default, Return and Escape in the find box must be
// consumed by the bar. Return must not press OK, and Escape must hide the bar without closing the
// dialog.
TEST_F(GridFind, TheBarsKeysStayWithItInADialog) {
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    DataGrid* inWindow = new DataGrid(&window);
    layout->addWidget(inWindow);
    auto* ok = new QPushButton("OK", &window);
    ok->setDefault(true);
    layout->addWidget(ok);
    QSignalSpy pressed(ok, &QPushButton::clicked);
    control.setRecordSet(fixtures::numbered(3));
    inWindow->setColumns({{"Name", "Name", 120}});
    inWindow->setDataSource(&control);
    window.show();
    // The test stops here if the window system does not report the dialog ready, since key clicks
    // sent before then would prove nothing.
    ASSERT_TRUE(windowsystem::ready(window));

    QTest::keyClick(inWindow->view(), Qt::Key_F, Qt::ControlModifier);
    auto* text = inWindow->findChild<QLineEdit*>("FindText");
    ASSERT_NE(text, nullptr);
    QTest::keyClicks(text, "row 2");
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_FALSE(text->isVisible());
}

TEST_F(GridFind, ALongListIsSearchedASliceAtATimeAndANewListEndsTheSearch) {
    constexpr int kRows = 300'000;
    // The format "###,###,###" on N makes counts show with separators, as in "Row 300,000 of
    // 300,000".
    show(fixtures::numbered(kRows), {{"N", "N", 80, "###,###,###"}, {"Name", "Name", 120}});
    const int current = control.currentRow();
    grid->find();
    QTest::keyClicks(box(), "row 299999");
    QTest::keyClick(box(), Qt::Key_Return);
    // Right after Return the status already reads "Searching... ", so the key handler returns
    // before the whole list has been searched. Only the last row matches, and it must be reached
    // within 20 seconds.
    EXPECT_TRUE(said().startsWith("Searching... ")) << said().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return said() == "Row 300,000 of 300,000"; }, 20'000))
        << said().toStdString();
    // The found row is scrolled into view, while the current row stays where it was before the
    // search.
    EXPECT_TRUE(onScreen(kRows - 1));
    EXPECT_EQ(control.currentRow(), current);

    // A backward search is still running when a new record set replaces the list. The status must
    // go empty at once, and stay empty after a 50 ms wait, with no mark: no slice may report on
    // the old list.
    QTest::keyClick(box(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(said().startsWith("Searching... "));
    control.setRecordSet(fixtures::numbered(kRows));
    EXPECT_EQ(said(), "");
    QTest::qWait(50);
    EXPECT_EQ(said(), "");
    EXPECT_EQ(grid->view()->markedRow(), -1);
}

}  // namespace
