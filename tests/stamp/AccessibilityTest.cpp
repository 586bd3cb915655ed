/*
 * Checks what Qt's accessibility layer reports for the stamping window built by StampWindow: the
 * name of each control, the order Tab visits them, and the table interface of the transactions
 * grid, including its description of the selection.
 */
#include "stamp/StampFixture.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QGroupBox>

namespace {

QString accessibleName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

}  // namespace

TEST_F(StampWindow, EveryControlHasTheNameAUserReadsBesideIt) {
    struct Case {
        QWidget* control;
        const char* name;
    };
    // The names match the captions shown beside the controls, and the leading blank of
    // optFindBy[2] is kept.
    const Case cases[] = {
        {window->cmdButton[0], "Search"},
        {window->cmdButton[1], "Stamp Period"},
        {window->cmdButton[7], "GL Processing"},
        {window->optFindBy[2], " Request #"},
        {window->chkStamped, "Show Stamped"},
        {window->TBox[0], "Search For:"},
        {window->TBox[1], "Global Period:  (yyyymm)"},
        {window->Frame[2], "Transaction Type"},
        {window->DWGrid->view(), "Transactions"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accessibleName(c.control), c.name) << c.control->objectName().toStdString();
    // Beyond the listed cases, every widget that takes Tab focus must have a non-empty name.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        EXPECT_FALSE(accessibleName(w).isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
}

TEST_F(StampWindow, TabFollowsTheLayoutIntoTheGrid) {
    // The grid is disabled until a search fills it, and once enabled it joins the Tab order.
    search("GPO-1");  // an enabled grid takes the focus too
    // Tab reaches the chosen option of each group, the arrows move within it; a disabled button
    // is passed by.
    std::vector<QWidget*> expected = {window->optType[0],   window->chkStamped,   window->optFindBy[0],
                                      window->TBox[0],      window->cmdButton[0], window->TBox[1],
                                      window->cmdButton[1], window->cmdButton[3], window->cmdButton[2]};
    // Whether buttons 4 to 7 are enabled depends on the state after the search, so only the
    // enabled ones are expected in the order.
    for (int i : {4, 5, 6, 7})
        if (window->cmdButton[i]->isEnabled()) expected.push_back(window->cmdButton[i]);
    expected.push_back(window->DWGrid->view());
    // The final Tab wraps back to optType[0], so the list closes the cycle with the control it
    // started from.
    expected.push_back(window->optType[0]);

    window->activateWindow();
    window->optType[0]->setFocus();
    std::vector<QWidget*> visited;
    QStringList names;
    // Focus is recorded before each Tab, so expected.size() presses also cover the wrap back to
    // the start.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        visited.push_back(QApplication::focusWidget());
        names << (visited.back() ? visited.back()->objectName() : QString("none"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected) << names.join(", ").toStdString();
}

TEST_F(StampWindow, TheGridShowsItsRowsAndCellsToAssistiveTools) {
    search("GPO-1");
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(window->DWGrid->view());
    ASSERT_NE(grid, nullptr);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    // The search for GPO-1 returns two rows, and column 6 is Amount, shown with a dollar sign and
    // a thousands separator.
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->columnCount(), 10);
    EXPECT_EQ(table->cellAt(0, 6)->text(QAccessible::Name), "$1,234.50");
    EXPECT_EQ(table->columnDescription(6), "Amount");
}

TEST_F(StampWindow, TheGridTellsAssistiveToolsWhichRowsAreSelectedAndTheirTotal) {
    search("GPO-1");
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(window->DWGrid->view());
    ASSERT_NE(grid, nullptr);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(grid->text(QAccessible::Description), "No rows selected");

    // Clicking row 1 and then row 0 leaves both selected, so a second click adds to the selection
    // instead of replacing it.
    clickRow(1);
    clickRow(0);

    EXPECT_EQ(table->selectedRows(), (QList<int>{0, 1}));
    EXPECT_TRUE(table->cellAt(1, 6)->state().selected);
    // The total is the two amounts together: 1,234.50 from row 0 plus 0.50 from row 1 gives
    // $1,235.00.
    EXPECT_EQ(grid->text(QAccessible::Description), "2 rows selected, Amount total $1,235.00");

    // cmdButton[3] clears the selection, and the description returns to the text it had before any
    // row was picked.
    click(window->cmdButton[3]);
    EXPECT_EQ(table->selectedRowCount(), 0);
    EXPECT_FALSE(table->cellAt(1, 6)->state().selected);
    EXPECT_EQ(grid->text(QAccessible::Description), "No rows selected");
}
