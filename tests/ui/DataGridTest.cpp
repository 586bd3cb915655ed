/*
 * Tests ui::DataGrid, a table widget that shows a DataControl's record set through its model,
 * built and shown by the shownGrid fixture from a control and a column list. The tests cover
 * captions, widths, display formats and alignment, and header clicks. They also check the sort
 * mark as actually drawn, the current row kept in step with the control and with every other grid
 * on it, and behaviour with no record set. Enabled state and scroll bars, caption and
 * accessibility naming, and painting only the visible rows of a very large set are covered too.
 */
#include "ui/DataGrid.h"

#include "GridFixtures.h"
#include "db/Error.h"
#include "ui/DataControl.h"
#include "ui/WindowLook.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using fixtures::cell;
using fixtures::clickCell;
using fixtures::shownGrid;
using ui::DataControl;
using ui::DataGrid;

namespace {

class DataGridTest : public ::testing::Test {
protected:
    // The expected strings use dollar signs, thousands commas and month/day/year dates, which hold
    // only under this locale, so it is set before each test.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

TEST_F(DataGridTest, ShowsItsColumnsWithCaptionsWidthsFormatsAndAlignment) {
    DataControl control;
    control.setRecordSet(fixtures::transactions());
    const auto grid = shownGrid(&control, fixtures::transactionColumns());
    const QAbstractItemModel* model = grid->view()->model();

    const QString captions[] = {"Vendor Name", "Amount", "Inv. Date", "Id"};
    const int widths[] = {120, 110, 85, 40};
    ASSERT_EQ(model->columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), captions[c]);
        EXPECT_EQ(grid->view()->columnWidth(c), widths[c]);
    }
    // columnName gives the field behind a column, which can differ from the caption shown.
    EXPECT_EQ(grid->columnName(0), "VENDOR");

    // Cells hold formatted text. For example, 0.5 under the currency format shows as "$.50", -20
    // as "-$20.00", and a null as an empty string.
    const QStringList rows[] = {{"Acme", "$1,234.50", "03/07/2001", "1"},
                                {"Brill", "$.50", "12/31/2001", "2"},
                                {"Cole", "", "", "3"},
                                {"Dyer", "-$20.00", "01/02/2002", "4"}};
    ASSERT_EQ(model->rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(cell(*grid, r, c), rows[r][c]) << r << "," << c;
    // Amounts are right-aligned and dates centred through TextAlignmentRole, and cells are not
    // editable.
    EXPECT_EQ(model->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_FALSE(model->flags(model->index(0, 0)).testFlag(Qt::ItemIsEditable));
    // columnValue returns the raw value of the grid's current row, row 0 here, not its formatted
    // text.
    EXPECT_EQ(grid->columnValue(1), db::Value(db::Decimal::parse("1234.5")));

    ui::GridColumn amount = grid->column(1);
    amount.format = "Currency";
    amount.width = 90;
    // setColumn reapplies both format and width at once, and rejects a format it cannot use with
    // std::invalid_argument.
    grid->setColumn(1, amount);
    EXPECT_EQ(cell(*grid, 3, 1), "-$20.00");
    EXPECT_EQ(grid->view()->columnWidth(1), 90);
    amount.format = "#.000";
    EXPECT_THROW(grid->setColumn(1, amount), std::invalid_argument);
}

TEST_F(DataGridTest, HeaderClickReportsTheColumnIndex) {
    DataControl control;
    control.setRecordSet(fixtures::transactions());
    const auto grid = shownGrid(&control, fixtures::transactionColumns());
    QSignalSpy clicks(grid.get(), &DataGrid::headerClicked);

    fixtures::clickHeader(*grid, 2);
    fixtures::clickHeader(*grid, 0);

    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 2);
    EXPECT_EQ(clicks.at(1).at(0).toInt(), 0);
    // A header click only reports the section; it selects nothing and leaves row order as it was.
    EXPECT_EQ(grid->selectedCount(), 0);
    EXPECT_EQ(cell(*grid, 0, 0), "Acme");
}

// Which way the sort mark of a column points: its first inked row narrower than its last is up.
enum class Points { Up, Down, Nowhere };
// Reads the mark from a screenshot, so it checks what is drawn rather than the header's sort
// state. For each pixel row it counts pixels in the strip from 24 to 2 pixels left of the
// section's right edge whose contrast with the button colour exceeds 2. Rows with no ink or more
// than 12 inked pixels are skipped. If the kept rows count 1, 3, 5, 7, then first 1 < last 7 gives
// Up, since an upward triangle widens downward.
Points sortMark(DataGrid& grid, int column) {
    QHeaderView* header = grid.view()->horizontalHeader();
    const QImage image = header->grab().toImage();
    const int left = header->sectionViewportPosition(column), right = left + header->sectionSize(column);
    const QColor ground = header->palette().color(QPalette::Button);
    int first = 0, last = 0;
    // The mark stands at the right end of the section, clear of the caption.
    for (int y = 0; y < image.height(); ++y) {
        int inked = 0;
        for (int x = right - 24; x < right - 2; ++x)
            inked += ui::contrastRatio(image.pixelColor(x, y), ground) > 2.0 ? 1 : 0;
        if (inked == 0 || inked > 12) continue;
        if (first == 0) first = inked;
        last = inked;
    }
    // No pixel row with 1 to 12 inked pixels means no mark is drawn.
    if (first == 0) return Points::Nowhere;
    return first < last ? Points::Up : Points::Down;
}

TEST_F(DataGridTest, TheSortMarkPointsUpForAnAscendingOrderAndDownForADescendingOne) {
    DataControl control;
    control.setRecordSet(fixtures::transactions());
    auto columns = fixtures::transactionColumns();
    // The wider Id column leaves the scanned strip at its right end clear of the caption.
    columns[3].width = 120;
    const auto grid = shownGrid(&control, columns);
    EXPECT_EQ(sortMark(*grid, 3), Points::Nowhere);
    grid->setSortColumn(3, Qt::AscendingOrder);
    EXPECT_EQ(sortMark(*grid, 3), Points::Up);
    grid->setSortColumn(3, Qt::DescendingOrder);
    EXPECT_EQ(sortMark(*grid, 3), Points::Down);
}

TEST_F(DataGridTest, AmountsStandRightAlignedWhateverTheLayoutAsked) {
    DataControl control;
    control.setRecordSet(fixtures::transactions());
    auto columns = fixtures::transactionColumns();
    columns[1].alignment = Qt::AlignLeft | Qt::AlignVCenter;
    const auto grid = shownGrid(&control, columns);
    const QAbstractItemModel* model = grid->view()->model();
    // The amount column stays right-aligned although left was asked for; other columns keep the
    // alignment asked for.
    EXPECT_EQ(model->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
}

// Two grids share one control, so a move on either grid moves the control, and both grids follow
// it.
TEST_F(DataGridTest, MovingTheCurrentCellMovesTheDataControlAndEveryGridOnIt) {
    DataControl control;
    control.setRecordSet(fixtures::transactions());
    const auto first = shownGrid(&control, fixtures::transactionColumns());
    const auto second = shownGrid(&control, fixtures::transactionColumns());
    QSignalSpy firstMoves(first.get(), &DataGrid::rowColChanged);
    QSignalSpy secondMoves(second.get(), &DataGrid::rowColChanged);
    EXPECT_EQ(first->row(), 0);

    QTest::keyClick(first->view(), Qt::Key_Down);
    EXPECT_EQ(control.currentRow(), 1);
    EXPECT_EQ(second->row(), 1);

    clickCell(*second, 3, 2);
    EXPECT_EQ(control.currentRow(), 3);
    EXPECT_EQ(first->row(), 3);
    EXPECT_EQ(first->columnValue(0), db::Value("Dyer"));

    QTest::keyClick(first->view(), Qt::Key_Right);
    EXPECT_EQ(first->view()->currentIndex().column(), 1);
    EXPECT_EQ(control.currentRow(), 3);
    // The first grid counts three rowColChanged signals: Down, the click on the second grid, and
    // its own Right move. The second grid counts two, because Right changed only the first grid's
    // column.
    EXPECT_EQ(firstMoves.count(), 3);
    EXPECT_EQ(secondMoves.count(), 2);

    control.moveTo(0);
    EXPECT_EQ(first->row(), 0);
    EXPECT_EQ(second->row(), 0);
    // setRow on a grid moves the control and therefore the other grid; a row past the last throws
    // std::out_of_range.
    second->setRow(2);
    EXPECT_EQ(control.field("Vendor"), db::Value("Cole"));
    EXPECT_EQ(first->row(), 2);
    EXPECT_THROW(second->setRow(4), std::out_of_range);
}

TEST_F(DataGridTest, WithoutRecordSetTheGridIsEmptyAndHasNoCurrentRow) {
    DataControl control;
    const auto bound = shownGrid(&control, fixtures::transactionColumns());
    const auto unbound = shownGrid(nullptr, fixtures::transactionColumns());
    // A grid on a control with no set and a grid with no control behave alike: columns show but no
    // rows, row() is negative, and reads and moves by row throw.
    for (DataGrid* grid : {bound.get(), unbound.get()}) {
        EXPECT_EQ(grid->view()->model()->rowCount(), 0);
        EXPECT_EQ(grid->view()->model()->columnCount(), 4);
        EXPECT_LT(grid->row(), 0);
        EXPECT_THROW(grid->columnValue(0), db::Error);
        EXPECT_THROW(grid->addSelected(0), std::out_of_range);
        EXPECT_THROW(grid->setRow(0), std::out_of_range);
    }

    control.setRecordSet(fixtures::transactions());
    EXPECT_EQ(bound->view()->model()->rowCount(), 4);
    EXPECT_EQ(bound->row(), 0);

    QSignalSpy moves(bound.get(), &DataGrid::rowColChanged);
    // A refresh with no record source empties the control, so the grid loses its rows and reports
    // the loss of its current row with one rowColChanged.
    control.refresh();
    EXPECT_EQ(bound->view()->model()->rowCount(), 0);
    EXPECT_LT(bound->row(), 0);
    EXPECT_EQ(moves.count(), 1);
}

TEST_F(DataGridTest, EnabledStateAndScrollBarsShowAsSet) {
    DataControl control;
    control.setRecordSet(fixtures::numbered(200));
    // 200 rows in two 300-pixel columns overflow the view both ways, so both scroll bars have
    // something to show when allowed.
    const auto grid = shownGrid(&control, {{"N", "N", 300}, {"Name", "Name", 300}});
    QScrollBar* vertical = grid->view()->verticalScrollBar();
    QScrollBar* horizontal = grid->view()->horizontalScrollBar();

    grid->setScrollBars(ui::ScrollBars::None);
    grid->setEnabled(false);
    // processEvents lets the view apply the enabled and visibility changes before they are
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(grid->view()->isEnabled());
    EXPECT_FALSE(vertical->isVisible());
    EXPECT_FALSE(horizontal->isVisible());
    // A click on the disabled grid leaves the control on row 0.
    clickCell(*grid, 5, 0);
    EXPECT_EQ(control.currentRow(), 0);

    grid->setScrollBars(ui::ScrollBars::Both);
    grid->setEnabled(true);
    QApplication::processEvents();
    EXPECT_TRUE(vertical->isVisible());
    EXPECT_TRUE(horizontal->isVisible());
    clickCell(*grid, 5, 0);
    EXPECT_EQ(control.currentRow(), 5);
}

TEST_F(DataGridTest, CaptionShowsAboveAndNamesTheGridForAssistiveTools) {
    DataControl control;
    control.setRecordSet(fixtures::transactions());
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* grid = new DataGrid(&window);
    auto* after = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    for (QWidget* w :
         {static_cast<QWidget*>(before), static_cast<QWidget*>(grid), static_cast<QWidget*>(after)})
        layout->addWidget(w);
    // Parented to the grid, the model tester checks the model's consistency for the grid's
    // lifetime and aborts the test on any violation.
    new QAbstractItemModelTester(grid->view()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                 grid);
    grid->setColumns(fixtures::transactionColumns());
    grid->setDataSource(&control);
    // Named by what it lists, never by its control name; a caption names it first.
    grid->setObjectName("DWGrid");
    // An object name alone gives the table no accessible name. setListName sets one, and a
    // caption, once set, becomes the name in its place.
    EXPECT_EQ(grid->view()->accessibleName(), "");
    grid->setListName("Distributions");
    EXPECT_EQ(grid->view()->accessibleName(), "Distributions");
    grid->setCaption("AP Distribution Transactions");
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const auto* caption = grid->findChild<QLabel*>();
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text(), "AP Distribution Transactions");
    // The caption label sits above the table: its bottom edge is above the view's top.
    EXPECT_LT(caption->geometry().bottom(), grid->view()->geometry().top());

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid->view());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->text(QAccessible::Name), "AP Distribution Transactions");
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->rowCount(), 4);
    EXPECT_EQ(cells->columnCount(), 4);
    // Accessible cells carry the same formatted text that is drawn, and column descriptions carry
    // the captions.
    EXPECT_EQ(cells->cellAt(1, 1)->text(QAccessible::Name), "$.50");
    EXPECT_EQ(cells->columnDescription(2), "Inv. Date");

    // Tab moves focus into the table and then on to the next field rather than between cells,
    // while arrow keys still move the control's row.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grid->view());
    QTest::keyClick(grid->view(), Qt::Key_Down);
    EXPECT_EQ(control.currentRow(), 1);
    QTest::keyClick(grid->view(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
}

// Remembers the rows it was asked to paint.
class PaintedRows : public QStyledItemDelegate {
public:
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Records the row before normal painting, so every row the view asks to paint is counted.
        rows.insert(index.row());
        QStyledItemDelegate::paint(painter, option, index);
    }
    // Mutable because paint is a const override.
    mutable std::set<int> rows;
};

TEST_F(DataGridTest, AMillionRowsPaintOnlyTheRowsOnScreen) {
    constexpr int kRows = 1'000'000;
    PaintedRows painted;
    DataControl control;
    control.setRecordSet(fixtures::numbered(kRows));
    // The N column groups digits in thousands, so 999999 shows as "999,999".
    const auto grid = shownGrid(&control, {{"N", "N", 100, "###,###,###"}, {"Name", "Name", 150}});
    grid->view()->setItemDelegate(&painted);
    const QAbstractItemModel* model = grid->view()->model();
    EXPECT_EQ(model->rowCount(), kRows);

    // Each grab forces a paint of the viewport: first at the top, then after Ctrl+End moves to the
    // last row.
    grid->view()->viewport()->grab();
    QTest::keyClick(grid->view(), Qt::Key_End, Qt::ControlModifier);
    grid->view()->viewport()->grab();

    EXPECT_EQ(control.currentRow(), kRows - 1);
    EXPECT_EQ(cell(*grid, kRows - 1, 0), "999,999");
    EXPECT_EQ(cell(*grid, kRows - 1, 1), "row 999999");
    // onScreen is the number of rows the viewport fits, plus one for a partly shown row. Two
    // screens were painted, so at most twice that many rows may be painted, all near the start or
    // the end.
    const int onScreen = grid->view()->viewport()->height() / grid->view()->rowHeight(0) + 1;
    ASSERT_FALSE(painted.rows.empty());
    EXPECT_TRUE(painted.rows.contains(0));
    EXPECT_TRUE(painted.rows.contains(kRows - 1));
    EXPECT_LE(painted.rows.size(), static_cast<std::size_t>(2 * onScreen));
    for (int r : painted.rows) EXPECT_TRUE(r < onScreen || r >= kRows - onScreen) << r;
}

}  // namespace
