// The user's gestures on the transaction list, each from a fresh query of three rows.
#include "stamp/StampFixture.h"
#include "ui/GridFixtures.h"

namespace {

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

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> selection;  // in the order of the list
    int current;
};

}  // namespace

TEST_F(StampWindow, GesturesSelectAsTheUserMeantThem) {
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
    click(window->chkStamped);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        search("GPO-1");
        ASSERT_EQ(rows(), 3);
        ASSERT_EQ(window->DWGrid->selectedCount(), 0);
        ASSERT_LT(window->DWGrid->row(), 0);
        window->DWGrid->view()->setFocus();
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Step::Click: clickRow(s.rowOrKey, s.modifiers); break;
                case Step::Key: QTest::keyClick(window->DWGrid->view(), static_cast<Qt::Key>(s.rowOrKey)); break;
                case Step::Search:
                    click(window->cmdButton[0]);
                    window->DWGrid->view()->setFocus();
                    break;
            }
        }
        EXPECT_EQ(fixtures::listed(*window->DWGrid), c.selection);
        std::vector<int> sorted = c.selection;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(fixtures::highlighted(*window->DWGrid), sorted);
        EXPECT_EQ(label(10), QString::number(c.selection.size()));
        EXPECT_EQ(window->DWGrid->row(), c.current);
    }
}
