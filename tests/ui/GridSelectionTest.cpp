#include "ui/DataGrid.h"

#include "GridFixtures.h"
#include "ui/DataControl.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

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
        EXPECT_EQ(listed(*grid), inOrder);
        Rows sorted = inOrder;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(highlighted(*grid), sorted);
    }

    DataControl control;
    std::unique_ptr<DataGrid> grid;
};

TEST_F(GridSelection, SeveralRowsKindExtendsTheSelectionByTheUsersGestures) {
    EXPECT_EQ(grid->rowSelection(), ui::RowSelection::Several);
    QSignalSpy changes(grid.get(), &DataGrid::selectionChanged);
    QSignalSpy clicks(grid.get(), &DataGrid::clicked);

    clickCell(*grid, 4, 0);
    clickCell(*grid, 1, 1);
    expectSelection({4, 1});

    clickCell(*grid, 4, 0, Qt::ControlModifier);
    expectSelection({1});

    QTest::keyClick(grid->view(), Qt::Key_Down);
    EXPECT_EQ(control.currentRow(), 5);
    expectSelection({1});

    // The range runs from the row last clicked.
    clickCell(*grid, 7, 0, Qt::ShiftModifier);
    expectSelection({1, 4, 5, 6, 7});

    QTest::keyClick(grid->view(), Qt::Key_Space);
    expectSelection({1, 4, 5, 6});

    EXPECT_EQ(changes.count(), 5);
    EXPECT_EQ(clicks.count(), 4);
}

TEST_F(GridSelection, OneRowKindKeepsOnlyTheRowTheUserChose) {
    grid->setRowSelection(ui::RowSelection::One);
    grid->addSelected(2);
    grid->addSelected(5);
    expectSelection({2, 5});

    clickCell(*grid, 7, 1);
    expectSelection({7});
    QTest::keyClick(grid->view(), Qt::Key_Down);
    expectSelection({8});
    clickCell(*grid, 3, 0, Qt::ControlModifier);
    expectSelection({3});

    grid->setRowSelection(ui::RowSelection::Several);
    clickCell(*grid, 0, 0);
    expectSelection({3, 0});
}

TEST_F(GridSelection, BookmarkListOperationsStayInStepWithTheHighlight) {
    QSignalSpy changes(grid.get(), &DataGrid::selectionChanged);

    for (DataGrid::Bookmark b : {3u, 0u, 7u, 3u}) grid->addSelected(b);
    expectSelection({3, 0, 7});
    EXPECT_EQ(grid->selectedCount(), 3);
    EXPECT_EQ(grid->selectedBookmark(1), 0u);

    grid->removeSelected(0);
    expectSelection({0, 7});
    grid->removeSelected(1);
    expectSelection({0});
    while (grid->selectedCount() != 0) grid->removeSelected(0);
    expectSelection({});

    EXPECT_THROW(grid->selectedBookmark(0), std::out_of_range);
    EXPECT_THROW(grid->removeSelected(0), std::out_of_range);
    EXPECT_THROW(grid->addSelected(10), std::out_of_range);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(GridSelection, AWindowCanSelectEveryRowTheUserVisits) {
    QObject::connect(grid.get(), &DataGrid::rowColChanged, grid.get(), [&] {
        if (grid->row() >= 0) grid->addSelected(control.bookmark());
    });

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
    QSignalSpy resets(grid->view()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(grid->view()->model(), &QAbstractItemModel::rowsInserted);

    control.setRecordSet(fixtures::numbered(5));

    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    expectSelection({});
    EXPECT_EQ(grid->row(), 0);
    EXPECT_EQ(fixtures::cell(*grid, 4, 1), "row 4");
    clickCell(*grid, 4, 0);
    expectSelection({4});
}

}  // namespace
