// The selection in words, on the grid's tooltip and to assistive tools: how many rows, and the
// exact total of each amount column.
#include "ui/ExactSum.h"
#include "ui/SelectionSummary.h"

#include "GridFixtures.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include <gtest/gtest.h>

#include <limits>

using fixtures::clickCell;
using ui::DataControl;
using ui::DataGrid;

namespace {

// Debit is a decimal column with scale 4, and Credit holds text, so the summary must read amounts
// from strings. A nullptr entry gives a null value, and every row carries a "memo" Memo.
db::RecordSet amounts(const std::vector<const char*>& debit, const std::vector<const char*>& credit) {
    db::RecordSetBuilder b(
        {{"Debit", db::Type::Decimal, 4}, {"Credit", db::Type::Text, 0}, {"Memo", db::Type::Text, 0}});
    for (std::size_t r = 0; r < debit.size(); ++r) {
        b.append(0, debit[r] ? db::Value(db::Decimal::parse(debit[r])) : db::Value());
        b.append(1, credit[r] ? db::Value(credit[r]) : db::Value());
        b.append(2, db::Value("memo"));
        b.endRow();
    }
    return b.finish();
}

class SelectionSummary : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Replaces the record set before building the grid. Assigning grid destroys the grid from any
    // earlier call.
    void show(db::RecordSet records, std::vector<ui::GridColumn> columns) {
        control.setRecordSet(std::move(records));
        grid = fixtures::shownGrid(&control, std::move(columns));
    }

    DataControl control;
    std::unique_ptr<DataGrid> grid;
};

TEST_F(SelectionSummary, CountsTheRowsAndTotalsEachAmountColumnExactly) {
    // A column counts as an amount column by its format; the same Debit column with no format
    // gives no total.
    const std::vector<ui::GridColumn> both = {{"Memo", "Memo", 60},
                                              {"Debit", "Debit", 90, "$#,###,###,###.00"},
                                              {"Credit", "Credit", 90, "Currency"}};
    struct Case {
        const char* name;
        std::vector<const char*> debit, credit;
        std::vector<ui::GridColumn> columns;
        std::vector<int> rows;
        QString expected;
    };
    // The largest whole amount whose scale-4 value fits in 64 bits. Two of them added overflow, so
    // the total reads "too large to show".
    const std::string big = std::to_string(std::numeric_limits<std::int64_t>::max() / 10000);
    // clang-format off
    const Case cases[] = {
        {"nothing selected", {"1"}, {"1"}, both, {}, "No rows selected"},
        {"one row", {"1234.5"}, {"-20"}, both, {0}, "1 row selected, Debit total $1,234.50, Credit total -$20.00"},
        {"nulls and text that is no amount count as nothing", {"1.25", nullptr, "2"}, {"n/a", "($1,000.00)", nullptr},
         both, {0, 1, 2}, "3 rows selected, Debit total $3.25, Credit total -$1,000.00"},
        {"fractions of a cent stay", {"0.0025", "0.0025", "10"}, {"0.001", "0", "0"}, both, {0, 1},
         "2 rows selected, Debit total $.005, Credit total $0.001"},
        {"only the selected rows", {"1", "2", "4"}, {"0", "0", "0"}, both, {2, 0},
         "2 rows selected, Debit total $5.00, Credit total $0.00"},
        {"a total beyond the range says so", {big.c_str(), big.c_str()}, {"0", "0"}, both, {0, 1},
         "2 rows selected, Debit total too large to show, Credit total $0.00"},
        {"no amount column, no total", {"1", "2"}, {"1", "2"}, {{"Memo", "Memo", 60}, {"Debit", "Debit", 60}},
         {0, 1}, "2 rows selected"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(amounts(c.debit, c.credit), c.columns);
        // Row indices serve as bookmarks here, and the order of selection does not change the
        // total: rows 2 and 0 give 4 + 1 = 5.
        for (int r : c.rows) grid->addSelected(static_cast<DataGrid::Bookmark>(r));
        EXPECT_EQ(grid->selectionSummary(), c.expected);
    }
}

TEST_F(SelectionSummary, ThousandsOfRowsCountWithSeparators) {
    show(fixtures::numbered(12'345), {{"N", "N", 60, "$#,###,###,###.00"}});
    QTest::keyClick(grid->view(), Qt::Key_A, Qt::ControlModifier);
    // 0 + 1 + … + 12,344
    EXPECT_EQ(grid->selectionSummary(), "12,345 rows selected, N total $76,193,340.00");
}

TEST_F(SelectionSummary, TheTooltipShowsTheSummaryWhileRowsAreSelected) {
    show(fixtures::transactions(), fixtures::transactionColumns());
    QWidget* viewport = grid->view()->viewport();
    const auto hover = [&] {
        const QPoint at(10, 10);
        // Sends the tool-tip event straight to the viewport and reads the tool tip only if it is
        // visible. The result is empty when no tool tip shows.
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hover(), "");
    clickCell(*grid, 0, 0);
    clickCell(*grid, 3, 0);
    EXPECT_EQ(hover(), "2 rows selected, Amount total $1,214.50");
    clickCell(*grid, 1, 0, Qt::ControlModifier);
    EXPECT_EQ(hover(), "3 rows selected, Amount total $1,215.00");
}

TEST_F(SelectionSummary, AssistiveToolsReadTheSelectionFromTheGridsOwnList) {
    show(fixtures::transactions(), fixtures::transactionColumns());
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid->view());
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface* t = table->tableInterface();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(table->text(QAccessible::Description), "No rows selected");

    clickCell(*grid, 3, 0);
    clickCell(*grid, 1, 2, Qt::ControlModifier);

    EXPECT_EQ(t->selectedRowCount(), 2);
    // The selected rows come back sorted, whatever the order of the clicks.
    EXPECT_EQ(t->selectedRows(), (QList<int>{1, 3}));
    EXPECT_TRUE(t->isRowSelected(3));
    EXPECT_FALSE(t->isRowSelected(0));
    // The eight selected cells all belong to the two selected rows, and their texts are formatted
    // values.
    EXPECT_EQ(t->selectedCellCount(), 8);
    ASSERT_EQ(t->selectedCells().size(), 8);
    EXPECT_EQ(t->selectedCells().at(5)->text(QAccessible::Name), "-$20.00");
    EXPECT_TRUE(t->cellAt(3, 1)->state().selected);
    EXPECT_FALSE(t->cellAt(0, 1)->state().selected);
    EXPECT_EQ(table->text(QAccessible::Description), "2 rows selected, Amount total -$19.50");

    // The current cell is the focused one, and its headers name it.
    grid->view()->setFocus();
    QAccessibleInterface* focused = table->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused, t->cellAt(1, 2));
    EXPECT_TRUE(focused->state().focused);
    QAccessibleTableCellInterface* cell = focused->tableCellInterface();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->rowIndex(), 1);
    EXPECT_EQ(cell->columnHeaderCells().at(0)->text(QAccessible::Name), "Inv. Date");
    // The expected child index 2 * 5 + 3 for the focused cell at row 1, column 2 ties
    // indexOfChild, child and childAt to one numbering.
    EXPECT_EQ(table->indexOfChild(focused), 2 * 5 + 3);
    EXPECT_EQ(table->child(2 * 5 + 3), focused);
    EXPECT_EQ(table->childAt(focused->rect().center().x(), focused->rect().center().y()), focused);

    // A new record set: no row of the old one stays selected, nor any of its cells known.
    EXPECT_EQ(t->cellAt(0, 2)->text(QAccessible::Name), "03/07/2001");
    // The new set has only two rows, so row 4 no longer exists, and the old selection must be
    // dropped rather than carried over.
    control.setRecordSet(fixtures::numbered(2));
    EXPECT_EQ(t->selectedRowCount(), 0);
    EXPECT_EQ(t->rowCount(), 2);
    EXPECT_EQ(t->cellAt(1, 3)->text(QAccessible::Name), "");
    EXPECT_EQ(t->cellAt(4, 0), nullptr);
    // Nor after a new layout, whose cells are numbered anew.
    grid->setColumns({{"No.", "N", 40}, {"Name", "Name", 80}});
    // After setColumns, cells are looked up again and report their new row and column.
    QAccessibleInterface* moved = t->cellAt(1, 1);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->tableCellInterface()->rowIndex(), 1);
    EXPECT_EQ(moved->tableCellInterface()->columnIndex(), 1);
    EXPECT_EQ(moved->text(QAccessible::Name), "row 1");
}

TEST_F(SelectionSummary, AGridWithAnAmountColumnShowsItInAStatusLineThatFollowsEveryChange) {
    show(fixtures::transactions(), fixtures::transactionColumns());
    auto* line = grid->findChild<QLabel*>("SelectionTotals");
    ASSERT_NE(line, nullptr);
    // What the user sees once the event loop has turned; assistive tools read the same.
    const auto shown = [&] {
        // The line is updated only once events are processed, and its accessible name must always
        // equal its text.
        QApplication::processEvents();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name), line->text());
        return line->isVisible() ? line->text() : QString("(hidden)");
    };
    EXPECT_EQ(shown(), "No rows selected");

    clickCell(*grid, 0, 0);
    EXPECT_EQ(shown(), "1 row selected, Amount total $1,234.50");
    clickCell(*grid, 3, 0, Qt::ControlModifier);
    EXPECT_EQ(shown(), "2 rows selected, Amount total $1,214.50");
    QTest::keyClick(grid->view(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(shown(), "4 rows selected, Amount total $1,215.00");
    // The program's own changes too, and a new record set.
    grid->removeSelected(1);
    EXPECT_EQ(shown(), "3 rows selected, Amount total $1,235.00");
    // A new record set starts with nothing selected.
    control.setRecordSet(fixtures::transactions());
    EXPECT_EQ(shown(), "No rows selected");
    grid->addSelected(1);
    EXPECT_EQ(shown(), "1 row selected, Amount total $.50");

    // No amount column, no status line; the rows take its room.
    const int rowsHigh = grid->view()->height();
    grid->setColumns({{"Vendor Name", "VENDOR", 120}, {"Id", "Id", 40}});
    EXPECT_EQ(shown(), "(hidden)");
    // When the hidden line no longer has an amount column to total, the grid's rows grow into the
    // room it took.
    EXPECT_GT(grid->view()->height(), rowsHigh);
    grid->setColumn(1, {"Id", "Id", 40, "Currency"});
    // Giving Id a currency format makes it an amount column, and the selection of row 1 is kept.
    EXPECT_EQ(shown(), "1 row selected, Id total $2.00");
}

TEST_F(SelectionSummary, HalfAMillionRowsSelectedAtOnceShowTheirTotal) {
    db::RecordSetBuilder b({{"Amount", db::Type::Decimal, 2}});
    for (int r = 0; r < 500'000; ++r) {
        // Decimal{value, scale} gives -0.03 on even rows and 0.01 on odd ones. 250,000 × (-0.03) +
        // 250,000 × 0.01 = -5,000.00.
        b.append(0, db::Value(db::Decimal{r % 2 ? 1 : -3, 2}));
        b.endRow();
    }
    show(b.finish(), {{"Amount", "Amount", 90, "$#,###,###,###.00"}});
    auto* line = grid->findChild<QLabel*>("SelectionTotals");
    ASSERT_NE(line, nullptr);
    QTest::keyClick(grid->view(), Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(line->text(), "500,000 rows selected, Amount total -$5,000.00");
}

TEST(ExactSum, KeepsTheLargestScaleAndKnowsWhenItLeavesItsRange) {
    ui::ExactSum sum;
    sum.add(db::Decimal::parse("1.5"));
    sum.add(db::Decimal::parse("0.0025"));
    sum.add(db::Decimal{-3, 0});
    // The total takes the largest scale added, 4: 1.5 + 0.0025 - 3 = -1.4975.
    EXPECT_EQ(sum.total(), db::Decimal::parse("-1.4975"));
    EXPECT_EQ(sum.total()->scale, 4);

    ui::ExactSum edge;
    edge.add(db::Decimal{std::numeric_limits<std::int64_t>::max(), 0});
    edge.add(db::Decimal{-1, 0});
    edge.add(db::Decimal{1, 0});
    // Steps that stay within 64 bits keep the sum exact, even right at the maximum.
    EXPECT_EQ(edge.total(), (db::Decimal{std::numeric_limits<std::int64_t>::max(), 0}));
    edge.add(db::Decimal{1, 0});
    // One more unit overflows, and the total stays unknown even after adding -5.
    EXPECT_EQ(edge.total(), std::nullopt);
    edge.add(db::Decimal{-5, 0});
    EXPECT_EQ(edge.total(), std::nullopt);

    ui::ExactSum rescale;
    rescale.add(db::Decimal{std::numeric_limits<std::int64_t>::max() / 10, 0});
    rescale.add(db::Decimal::parse("0.01"));
    // Adding a scale-2 value rescales the running sum by 100, and that overflows.
    EXPECT_EQ(rescale.total(), std::nullopt);
}

}  // namespace
