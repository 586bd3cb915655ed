// The user's gestures on the transaction list, each from a fresh query of three rows.
#include "stamp/StampFixture.h"
#include "ui/GridFixtures.h"

#include <QClipboard>

namespace {

// One gesture: a click on rowOrKey as a row with its modifiers, a key press with rowOrKey as the
// Qt::Key, or a new search.
struct Step {
    enum Kind { Click, Key, Search } kind;
    int rowOrKey = 0;
    Qt::KeyboardModifiers modifiers{};
};
Step clickOn(int row, Qt::KeyboardModifiers modifiers = {}) {
    return {Step::Click, row, modifiers};
}
Step press(Qt::Key key) {
    return {Step::Key, key, {}};
}
const Step searchAgain{Step::Search};

// A named gesture sequence, with the selection expected in the order the rows were added and the
// row expected to be current afterwards.
struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> selection;  // in the order of the list
    int current;
};

}  // namespace

TEST_F(StampWindow, GesturesSelectAsTheUserMeantThem) {
    // Worked case: clicking row 2 selects {2}, and shift-clicking row 0 then adds 0 and 1, giving
    // {2, 0, 1} with row 0 current. A Ctrl+click or Space on the current row unselects it but
    // leaves it current.
    const Case cases[] = {
        {"the first click on row 0 after a query selects it", {clickOn(0)}, {0}, 0},
        {"so does the first click on row 0 after the next query", {clickOn(0), searchAgain, clickOn(0)}, {0}, 0},
        {"clicks and moves add each row visited", {clickOn(2), press(Qt::Key_Up), clickOn(0)}, {2, 1, 0}, 0},
        {"ctrl+click adds an unselected row", {clickOn(0), clickOn(2, Qt::ControlModifier)}, {0, 2}, 2},
        {"ctrl+click as the first gesture selects", {clickOn(1, Qt::ControlModifier)}, {1}, 1},
        {"ctrl+click removes a selected row", {clickOn(0), clickOn(2), clickOn(0, Qt::ControlModifier)}, {2}, 0},
        {"ctrl+click removes the current row", {clickOn(1), clickOn(1, Qt::ControlModifier)}, {}, 1},
        {"shift extends from the row last clicked", {clickOn(2), clickOn(0, Qt::ShiftModifier)}, {2, 0, 1}, 0},
        {"space as the first gesture selects row 0", {press(Qt::Key_Space)}, {0}, 0},
        {"space removes the current row", {clickOn(1), press(Qt::Key_Space)}, {}, 1},
        {"space again adds it back", {clickOn(1), press(Qt::Key_Space), press(Qt::Key_Space)}, {1}, 1},
        {"the first move of the keys selects row 0", {press(Qt::Key_Down)}, {0}, 0},
    };
    // Stamped rows are shown too, so GPO-1 lists three rows.
    click(window->chkStamped);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        search("GPO-1");
        ASSERT_EQ(rows(), 3);
        // Each case must start with nothing selected and no current row, or it would inherit the
        // last case's selection.
        ASSERT_EQ(window->DWGrid->selectedCount(), 0);
        ASSERT_LT(window->DWGrid->row(), 0);
        // Key presses go to the view, so the view takes the focus first.
        window->DWGrid->view()->setFocus();
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Step::Click: clickRow(s.rowOrKey, s.modifiers); break;
                case Step::Key: QTest::keyClick(window->DWGrid->view(), static_cast<Qt::Key>(s.rowOrKey)); break;
                case Step::Search:
                    click(window->cmdButton[0]);
                    // The Search button took the focus; it goes back to the view so that later
                    // keys reach the list.
                    window->DWGrid->view()->setFocus();
                    break;
            }
        }
        EXPECT_EQ(fixtures::listed(*window->DWGrid), c.selection);
        // The view's highlight does not show the order in which rows were added, so it is compared
        // with the expected rows sorted.
        std::vector<int> sorted = c.selection;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(fixtures::highlighted(*window->DWGrid), sorted);
        // Label 10 holds the selection count.
        EXPECT_EQ(label(10), QString::number(c.selection.size()));
        EXPECT_EQ(window->DWGrid->row(), c.current);
    }
}

TEST_F(StampWindow, SelectAllSelectsEveryRowAndTheSelectionCountFollows) {
    click(window->chkStamped);
    search("GPO-1");
    ASSERT_EQ(rows(), 3);
    clickRow(1);
    // Ctrl+A adds the rows not yet selected after row 1, which was already selected, and leaves
    // row 1 current.
    QTest::keyClick(window->DWGrid->view(), Qt::Key_A, Qt::ControlModifier);

    EXPECT_EQ(fixtures::listed(*window->DWGrid), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(label(10), "3");
    EXPECT_EQ(window->DWGrid->row(), 1);

    // cmdButton[3] empties the selection and its count.
    click(window->cmdButton[3]);
    EXPECT_EQ(label(10), "0");
    EXPECT_EQ(window->DWGrid->selectedCount(), 0);
}

TEST_F(StampWindow, CopyTheMenuAndFittingAColumnLeaveTheListAndItsSelectionAsTheyAre) {
    click(window->chkStamped);
    search("GPO-1");
    clickRow(2);
    // None of the gestures below may send a query, so the number of source statements must stay at
    // this value.
    const std::size_t sent = sourceTexts().size();
    ui::DataGrid& grid = *window->DWGrid;

    QTest::keyClick(grid.view(), Qt::Key_C, Qt::ControlModifier);
    const QStringList copied = QGuiApplication::clipboard()->text().split('\n');
    ASSERT_EQ(copied.size(), 3);
    // The first line holds the column captions separated by tabs; the next holds the shown cell
    // texts of row 2, such as its date and amount.
    EXPECT_TRUE(copied[0].startsWith("Per Stamp\tLog #\tRequest #\tGblPO #\tInvoice #\tInv. Date\tAmount\t"));
    EXPECT_EQ(copied[1].split('\t')[6], cell(2, 6));
    EXPECT_EQ(copied[1].split('\t')[5], cell(2, 5));

    // A right-click elsewhere opens the menu; the row under it is not visited, so not selected.
    QMenu* menu = fixtures::rightClickCell(grid, 0, 1);
    ASSERT_NE(menu, nullptr);
    menu->close();

    QHeaderView* header = grid.view()->horizontalHeader();
    // One pixel inside the right edge of section 3, where a double-click on the header fits that
    // column to its content.
    const QPoint edge(header->sectionViewportPosition(3) + header->sectionSize(3) - 1, header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, edge);

    EXPECT_EQ(fixtures::listed(grid), std::vector<int>{2});
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(label(10), "1");
    EXPECT_EQ(label(9), "3");
    EXPECT_EQ(sourceTexts().size(), sent);
}
