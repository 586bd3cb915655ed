/*
 * Tests DataGrid's row selection, which is kept as a bookmark list in the order rows were added
 * and shown as highlighted rows on screen. Each check goes through expectSelection, which compares
 * the list order with listed() and the highlighted rows with what the viewport paints, so the two
 * must agree. Cases cover mouse and key gestures under both the Several and One kinds, which
 * signals fire and how often, the repaint region of a move, a million-row list, direct list calls
 * and a record-set reset. The fixture shows ten numbered rows.
 */
#include "ui/DataGrid.h"

#include "GridFixtures.h"
#include "ui/DataControl.h"

#include <QApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

using fixtures::clickCell;
using fixtures::highlighted;
using fixtures::listed;
using fixtures::shownGrid;
using ui::DataControl;
using ui::DataGrid;
using Rows = std::vector<int>;

namespace {

class GridSelection : public ::testing::Test {
protected:
    void SetUp() override {
        control.setRecordSet(fixtures::numbered(10));
        grid = shownGrid(&control, {{"N", "N", 60}, {"Name", "Name", 120}});
    }

    // The list in its order, and the rows the view highlights.
    void expectSelection(const Rows& inOrder) {
        // The list is in the order rows were added, while highlighted() reads top to bottom, so a
        // sorted copy is compared with the highlight.
        EXPECT_EQ(listed(*grid), inOrder);
        Rows sorted = inOrder;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(highlighted(*grid), sorted);
    }

    DataControl control;
    std::unique_ptr<DataGrid> grid;
};

TEST_F(GridSelection, EachGestureThatChangesTheSelectionSignalsIt) {
    // Several is the default kind.
    EXPECT_EQ(grid->rowSelection(), ui::RowSelection::Several);
    QSignalSpy changes(grid.get(), &DataGrid::selectionChanged);
    QSignalSpy clicks(grid.get(), &DataGrid::clicked);

    // Under Several a plain click adds its row rather than replacing the selection, giving {4, 1}.
    clickCell(*grid, 4, 0);
    clickCell(*grid, 1, 1);
    expectSelection({4, 1});

    clickCell(*grid, 4, 0, Qt::ControlModifier);
    expectSelection({1});

    // An arrow without Shift only moves the current row and leaves the list unchanged.
    QTest::keyClick(grid->view(), Qt::Key_Down);
    EXPECT_EQ(control.currentRow(), 5);
    expectSelection({1});

    // The range runs from the row last clicked.
    clickCell(*grid, 7, 0, Qt::ShiftModifier);
    expectSelection({1, 4, 5, 6, 7});

    QTest::keyClick(grid->view(), Qt::Key_Space);
    expectSelection({1, 4, 5, 6});

    // Five changes: two clicks, the Ctrl+click, the Shift+click and Space; the Down key changed
    // nothing. The four clicks are the four mouse gestures.
    EXPECT_EQ(changes.count(), 5);
    EXPECT_EQ(clicks.count(), 4);
}

// One gesture of the user's: a click with its keys held, or a key.
struct Gesture {
    int row;  // -1 for a key
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
};
// Builds a click gesture; Key_unknown fills the unused key field.
Gesture click(int row, Qt::KeyboardModifiers modifiers = {}) {
    return {row, modifiers, Qt::Key_unknown};
}
// Builds a key gesture; row -1 marks it as a key.
Gesture key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
    return {-1, modifiers, k};
}
constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;

struct GestureCase {
    const char* name;
    ui::RowSelection kind;
    bool windowAddsRowsVisited;  // as the main window's row change does
    std::vector<Gesture> gestures;
    Rows selection;
};

// Each case starts from a fresh list with no current row, so earlier cases cannot leak in. With
// `windowAddsRowsVisited` set, every row reached is also added to the list, and a Ctrl+click onto
// such a row must still leave it selected, as the case names say.
TEST_F(GridSelection, EachKindSelectsAsItsGesturesSay) {
    using ui::RowSelection;
    const GestureCase cases[] = {
        {"a click adds the row", RowSelection::Several, false, {click(4), click(1)}, {4, 1}},
        {"the first click on row 0 of a new list selects it", RowSelection::Several, false, {click(0)}, {0}},
        {"ctrl+click adds an unselected row", RowSelection::Several, false, {click(4), click(1, ctrl)}, {4, 1}},
        {"ctrl+click removes a selected row", RowSelection::Several, false, {click(4), click(1), click(4, ctrl)},
         {1}},
        {"moving without shift selects nothing", RowSelection::Several, false,
         {click(4), key(Qt::Key_Down), key(Qt::Key_Down)}, {4}},
        {"shift+click adds the range from the row last clicked", RowSelection::Several, false,
         {click(2), key(Qt::Key_Down), click(5, shift)}, {2, 3, 4, 5}},
        {"shift+arrows extend from the row last clicked", RowSelection::Several, false,
         {click(6), key(Qt::Key_Up, shift), key(Qt::Key_Up, shift)}, {6, 5, 4}},
        {"space removes the current row", RowSelection::Several, false, {click(4), key(Qt::Key_Space)}, {}},
        {"space adds it again", RowSelection::Several, false,
         {click(4), key(Qt::Key_Space), key(Qt::Key_Space)}, {4}},
        {"space with no current row selects the first", RowSelection::Several, false, {key(Qt::Key_Space)}, {0}},
        {"ctrl+click selects a row the move onto it already added", RowSelection::Several, true,
         {click(1), click(4, ctrl)}, {1, 4}},
        {"ctrl+click removes a selected row the move onto it kept", RowSelection::Several, true,
         {click(1), click(4), click(1, ctrl)}, {4}},
        {"a click selects that row alone", RowSelection::One, false, {click(2), click(7)}, {7}},
        {"a move selects the row moved onto alone", RowSelection::One, false, {click(7), key(Qt::Key_Down)}, {8}},
        {"ctrl+click selects one row too", RowSelection::One, false, {click(7), click(3, ctrl)}, {3}},
        {"shift+click selects one row too", RowSelection::One, false, {click(7), click(3, shift)}, {3}},
        {"space selects the current row alone", RowSelection::One, false, {key(Qt::Key_Space)}, {0}},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setRowSelection(c.kind);
        control.setRecordSet(fixtures::numbered(10), DataControl::Start::NoRecord);
        ASSERT_LT(grid->row(), 0);
        grid->view()->setFocus();
        // When the flag is off this is an empty Connection, and disconnecting it does nothing.
        const auto visiting = c.windowAddsRowsVisited
                                  ? QObject::connect(grid.get(), &DataGrid::rowColChanged, grid.get(),
                                                     [&] {
                                                         if (grid->row() >= 0) grid->addSelected(control.bookmark());
                                                     })
                                  : QMetaObject::Connection();
        for (const Gesture& g : c.gestures) {
            if (g.row >= 0)
                clickCell(*grid, g.row, 0, g.modifiers);
            else
                QTest::keyClick(grid->view(), g.key, g.modifiers);
        }
        QObject::disconnect(visiting);
        expectSelection(c.selection);
    }
}

// Moving through a list that selects the row moved onto paints the two rows whose look changes,
// not every row in sight.
TEST_F(GridSelection, AMoveRepaintsTheRowsLeftAndReachedOnly) {
    grid->setRowSelection(ui::RowSelection::One);
    // The window must be active so that highlights paint in the Active colours. The short wait
    // lets the click's own repaints finish before the filter starts recording.
    grid->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
    clickCell(*grid, 3, 0);
    QTest::qWait(20);
    // What the first paint after the move covers: the region the move made dirty.
    struct FirstPaint : QObject {
        std::optional<QRegion> region;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && !region) region = static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } painted;
    QWidget* viewport = grid->view()->viewport();
    viewport->installEventFilter(&painted);

    QTest::keyClick(grid->view(), Qt::Key_Down);
    QApplication::processEvents();

    expectSelection({4});
    const auto rowRect = [&](int row) {
        return QRect(0, grid->view()->rowViewportPosition(row), viewport->width(), grid->view()->rowHeight(row));
    };
    ASSERT_TRUE(painted.region.has_value());
    // Worked: the move from row 3 to row 4 must dirty exactly those two full-width row rects, not
    // the whole viewport.
    EXPECT_EQ(*painted.region, QRegion(rowRect(3)) + rowRect(4));
}

// A window hearing of the move (and painting while it handles it) finds the row reached
// selected already.
TEST_F(GridSelection, TheRowReachedIsSelectedWhenTheMoveIsHeardOf) {
    grid->setRowSelection(ui::RowSelection::One);
    // Each notification of a new current row records that row together with the list as it stands
    // at that moment.
    std::vector<std::pair<int, Rows>> heard;
    QObject::connect(&control, &DataControl::currentChanged, grid.get(),
                     [&](int row) { heard.emplace_back(row, listed(*grid)); });
    clickCell(*grid, 2, 1);
    QTest::keyClick(grid->view(), Qt::Key_Down);
    clickCell(*grid, 7, 0);
    // At each notification the list already holds only the new row.
    EXPECT_EQ(heard, (std::vector<std::pair<int, Rows>>{{2, {2}}, {3, {3}}, {7, {7}}}));
}

TEST_F(GridSelection, HalfAMillionScatteredRowsSelectAndEmptyInOneCall) {
    constexpr int kRows = 1'000'000;
    control.setRecordSet(fixtures::numbered(kRows));
    QSignalSpy changes(grid.get(), &DataGrid::selectionChanged);
    // Every odd row, from 999,999 down to 1, is added: 500,000 bookmarks in the order added.
    for (int r = kRows - 1; r >= 0; r -= 2) grid->addSelected(static_cast<DataGrid::Bookmark>(r));
    ASSERT_EQ(grid->selectedCount(), kRows / 2);
    EXPECT_EQ(grid->selectedBookmark(0), static_cast<DataGrid::Bookmark>(kRows - 1));
    EXPECT_EQ(grid->selectedBookmark(kRows / 2 - 1), 1u);
    // The rows on screen show every other one highlighted.
    const Rows shown = highlighted(*grid);
    ASSERT_GE(shown.size(), 5u);
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], static_cast<int>(2 * i + 1));

    grid->clearSelection();
    expectSelection({});
    EXPECT_THROW(grid->selectedBookmark(0), std::out_of_range);
    // Neither addSelected nor clearSelection fires selectionChanged.
    EXPECT_EQ(changes.count(), 0);
    // After emptying a huge list, a click still selects normally.
    clickCell(*grid, 2, 0);
    expectSelection({2});
}

TEST_F(GridSelection, BookmarkListOperationsStayInStepWithTheHighlight) {
    QSignalSpy changes(grid.get(), &DataGrid::selectionChanged);

    // Adding 3 a second time is ignored and keeps its first position.
    for (DataGrid::Bookmark b : {3u, 0u, 7u, 3u}) grid->addSelected(b);
    expectSelection({3, 0, 7});
    EXPECT_EQ(grid->selectedCount(), 3);
    EXPECT_EQ(grid->selectedBookmark(1), 0u);

    // removeSelected takes a position in the list: 0 removes bookmark 3, and then 1 removes
    // bookmark 7.
    grid->removeSelected(0);
    expectSelection({0, 7});
    grid->removeSelected(1);
    expectSelection({0});
    while (grid->selectedCount() != 0) grid->removeSelected(0);
    expectSelection({});

    EXPECT_THROW(grid->selectedBookmark(0), std::out_of_range);
    EXPECT_THROW(grid->removeSelected(0), std::out_of_range);
    // Only rows 0 to 9 exist, so bookmark 10 is rejected; none of these calls fires a signal.
    EXPECT_THROW(grid->addSelected(10), std::out_of_range);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(GridSelection, AWindowCanSelectEveryRowTheUserVisits) {
    QObject::connect(grid.get(), &DataGrid::rowColChanged, grid.get(), [&] {
        if (grid->row() >= 0) grid->addSelected(control.bookmark());
    });

    // Down, Down, a click on 6 and Up visit 1, 2, 6 and 5. The list grows in that order, and row
    // 0, which was current before the connection was made, never gets added.
    QTest::keyClick(grid->view(), Qt::Key_Down);
    QTest::keyClick(grid->view(), Qt::Key_Down);
    clickCell(*grid, 6, 1);
    QTest::keyClick(grid->view(), Qt::Key_Up);
    expectSelection({1, 2, 6, 5});
}

TEST_F(GridSelection, ANewRecordSetResetsTheModelAndEmptiesTheSelection) {
    clickCell(*grid, 2, 0);
    clickCell(*grid, 3, 0);
    expectSelection({2, 3});
    // The spies attach to the current model so the swap can be counted.
    QSignalSpy resets(grid->view()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(grid->view()->model(), &QAbstractItemModel::rowsInserted);

    control.setRecordSet(fixtures::numbered(5));

    // The new set arrives as a single reset with no row insertions; the selection is emptied and
    // row 0 becomes current.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    expectSelection({});
    EXPECT_EQ(grid->row(), 0);
    EXPECT_EQ(fixtures::cell(*grid, 4, 1), "row 4");
    clickCell(*grid, 4, 0);
    expectSelection({4});
}

}  // namespace
