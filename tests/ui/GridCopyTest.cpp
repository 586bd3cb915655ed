// The context menu, Copy, Select All and fitting a column: what every grid offers the user.
#include "ui/DataGrid.h"

#include "GridFixtures.h"
#include "support/DelimitedText.h"
#include "ui/DataControl.h"

#include <QClipboard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <tuple>

using fixtures::clickCell;
using fixtures::listed;
using fixtures::shownGrid;
using ui::DataControl;
using ui::DataGrid;
using Rows = std::vector<int>;

namespace {

// Each test starts with the transaction fixture shown in a grid, in US English so amounts show in
// dollars. The clipboard starts empty, so a copy that writes nothing leaves it empty.
class GridCopy : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        control.setRecordSet(fixtures::transactions());
        grid = shownGrid(&control, fixtures::transactionColumns());
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override {
        // A test that fails with its menu open would otherwise leave the popup to the next test.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }

    QString clipboard() const { return QGuiApplication::clipboard()->text(); }

    DataControl control;
    std::unique_ptr<DataGrid> grid;
};

TEST_F(GridCopy, CtrlCCopiesTheSelectedRowsInRowOrderAsShownUnderTheirCaptions) {
    clickCell(*grid, 3, 0);
    // The Ctrl-clicks add rows 0 and 2 to the selection of row 3, in that order, and make row 2
    // current.
    clickCell(*grid, 0, 0, Qt::ControlModifier);
    clickCell(*grid, 2, 1, Qt::ControlModifier);
    // Spied only after the clicks, so only signals caused by the copy are counted.
    QSignalSpy changes(grid.get(), &DataGrid::selectionChanged);

    QTest::keyClick(grid->view(), Qt::Key_C, Qt::ControlModifier);

    // The captions come first, and rows go out in row order (0, 2, 3), not in the order they were
    // selected. Cells are tab-separated and appear as the grid shows them; Cole's empty amount and
    // date stay as empty fields.
    EXPECT_EQ(clipboard(),
              "Vendor Name\tAmount\tInv. Date\tId\n"
              "Acme\t$1,234.50\t03/07/2001\t1\n"
              "Cole\t\t\t3\n"
              "Dyer\t-$20.00\t01/02/2002\t4\n");
    // Copying leaves the selection, its order and the current row as they were.
    EXPECT_EQ(listed(*grid), (Rows{3, 0, 2}));
    EXPECT_EQ(control.currentRow(), 2);
    EXPECT_EQ(changes.count(), 0);

    // The columns go in the order the header shows them; a hidden one stays out.
    grid->view()->horizontalHeader()->moveSection(3, 0);
    grid->view()->horizontalHeader()->hideSection(2);
    QTest::keyClick(grid->view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(),
              "Id\tVendor Name\tAmount\n"
              "1\tAcme\t$1,234.50\n"
              "3\tCole\t\n"
              "4\tDyer\t-$20.00\n");
}

TEST_F(GridCopy, WithNothingSelectedCtrlCCopiesTheCurrentCellUnderItsCaption) {
    // The arrow keys move the current cell to row 1, column 1 without selecting anything.
    QTest::keyClick(grid->view(), Qt::Key_Down);
    QTest::keyClick(grid->view(), Qt::Key_Right);
    ASSERT_EQ(grid->selectedCount(), 0);

    QTest::keyClick(grid->view(), Qt::Key_C, Qt::ControlModifier);

    EXPECT_EQ(clipboard(), "Amount\n$.50\n");
    EXPECT_EQ(grid->selectedCount(), 0);
}

TEST_F(GridCopy, CellsWithTabsLineBreaksAndQuotesPasteBackAsShown) {
    db::RecordSetBuilder b({{"Note", db::Type::Text, 0}, {"Amount", db::Type::Decimal, 4}});
    // Each note holds a character that a tab-separated paste could split or misread. Every row
    // also gets an amount that the Currency pattern must round.
    for (const char* note : {"plain", "tab\there", "two\nlines", "\"quoted\" start", "inner \"quote\"", "",
                             "café, 5€", "cr\r\nlf"}) {
        b.append(0, db::Value(note));
        b.append(1, db::Value(db::Decimal::parse("-1234567.125")));
        b.endRow();
    }
    control.setRecordSet(b.finish());
    grid->setColumns({{"Note", "Note", 100}, {"Amount", "Amount", 100, "Currency"}});

    QTest::keyClick(grid->view(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid->view(), Qt::Key_C, Qt::ControlModifier);

    // Parsing the clipboard as delimited text must give back each cell exactly as the grid shows
    // it, so the copy has to quote whatever needs quoting.
    const auto lines = readDelimited(clipboard(), u'\t');
    const QAbstractItemModel* model = grid->view()->model();
    // One line per row plus the caption line; a note with a line break must not add lines.
    ASSERT_EQ(lines.size(), std::size_t(model->rowCount() + 1));
    EXPECT_EQ(lines[0][0].text, "Note");
    EXPECT_EQ(lines[0][1].text, "Amount");
    for (int r = 0; r < model->rowCount(); ++r) {
        ASSERT_EQ(lines[r + 1].size(), 2U) << r;
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(lines[r + 1][c].text, fixtures::cell(*grid, r, c)) << r << "," << c;
    }
    // The grid shows and copies the rounded amount, -1234567.125 as -$1,234,567.13, not every
    // decimal it holds.
    EXPECT_EQ(lines[1][1].text, "-$1,234,567.13");
}

// A stored text that a spreadsheet would run as a formula pastes as a text; numbers, amounts and
// dates paste as shown, signs and all.
TEST_F(GridCopy, TextsThatWouldRunAsFormulasPasteAsTexts) {
    db::RecordSetBuilder b(
        {{"Note", db::Type::Text, 0}, {"Amount", db::Type::Decimal, 4}, {"Typed", db::Type::Text, 0}});
    // Note and Typed are text columns, and Typed carries an amount pattern, so its number texts
    // show as amounts.
    const std::tuple<const char*, const char*, const char*> rows[] = {{"=1+2", "-20", "-5"},
                                                                      {"@SUM(A1:A9)", "3", "-x"},
                                                                      {"+CMD|' /C calc'!A0", "-0.5", "=2"},
                                                                      {"-75.50", "1", "12"}};
    for (const auto& [note, amount, typed] : rows) {
        b.append(0, db::Value(note));
        b.append(1, db::Value(db::Decimal::parse(amount).rescaled(4)));
        b.append(2, db::Value(typed));
        b.endRow();
    }
    control.setRecordSet(b.finish());
    grid->setColumns({{"Note", "Note", 100},
                      {"Amount", "Amount", 100, "$#,###,###,###.00"},
                      {"Typed", "Typed", 100, "$#,###,###,###.00"}});

    QTest::keyClick(grid->view(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid->view(), Qt::Key_C, Qt::ControlModifier);

    // Four kinds of text get a leading apostrophe and are quoted: text starting with =, @ or +,
    // and text such as -x that starts with a minus but is no number. The number -75.50 in Note
    // goes out unchanged. The typed numbers -5 and 12 go out as -$5.00 and $12.00.
    EXPECT_EQ(clipboard(),
              "Note\tAmount\tTyped\n"
              "\"'=1+2\"\t-$20.00\t-$5.00\n"
              "\"'@SUM(A1:A9)\"\t$3.00\t\"'-x\"\n"
              "\"'+CMD|' /C calc'!A0\"\t-$.50\t\"'=2\"\n"
              "-75.50\t$1.00\t$12.00\n");
}

TEST_F(GridCopy, ARightClickOpensTheMenuWithoutMovingOrSelecting) {
    clickCell(*grid, 1, 0);
    QSignalSpy moves(grid.get(), &DataGrid::rowColChanged);
    QSignalSpy changes(grid.get(), &DataGrid::selectionChanged);

    // Right-clicking row 3 leaves row 1 current and still the only selected row.
    QMenu* menu = fixtures::rightClickCell(*grid, 3, 1);

    ASSERT_NE(menu, nullptr);
    // Each entry pairs its text with whether it is enabled; "-" marks the separator.
    const std::vector<std::pair<QString, bool>> expected = {{"&Copy\tCtrl+C", true},
                                                            {"Select &All\tCtrl+A", true},
                                                            {"&Find...\tCtrl+F", true},
                                                            {"-", true},
                                                            {"&Export to CSV...\t", true}};
    EXPECT_EQ(fixtures::entries(*menu), expected);
    EXPECT_EQ(control.currentRow(), 1);
    EXPECT_EQ(listed(*grid), Rows{1});
    EXPECT_EQ(moves.count(), 0);

    // Copy acts on the selected row 1, not on the right-clicked row 3. It closes the menu without
    // changing the selection.
    fixtures::choose(menu, "Copy");
    EXPECT_EQ(clipboard(), "Vendor Name\tAmount\tInv. Date\tId\nBrill\t$.50\t12/31/2001\t2\n");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(GridCopy, TheKeyboardOpensTheMenuAtTheCurrentCell) {
    clickCell(*grid, 2, 1);
    const QRect cell = grid->view()->visualRect(grid->view()->currentIndex());
    // The bottom-left corner of the current cell, in screen coordinates, is where the keyboard
    // menu should open.
    const QPoint below = grid->view()->viewport()->mapToGlobal(cell.bottomLeft());

    QTest::keyClick(grid->view(), Qt::Key_F10, Qt::ShiftModifier);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    // Allows a few pixels of slack in where the menu is placed.
    EXPECT_LT((menu->pos() - below).manhattanLength(), 4);
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);

    // The menu key comes as a context-menu event of the keyboard, wherever the mouse is.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1),
                          grid->view()->viewport()->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(grid->view()->viewport(), &key);
    menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    EXPECT_LT((menu->pos() - below).manhattanLength(), 4);
    QTest::keyClick(menu, Qt::Key_A);  // the mnemonic of Select All
    // Select All keeps the current row 2 first in the selection list, adds the other rows in row
    // order, and leaves row 2 current.
    EXPECT_EQ(listed(*grid), (Rows{2, 0, 1, 3}));
    EXPECT_EQ(control.currentRow(), 2);
}

TEST_F(GridCopy, SelectAllAddsEveryOtherRowAndSignalsOnce) {
    clickCell(*grid, 2, 0);
    QSignalSpy changes(grid.get(), &DataGrid::selectionChanged);
    QSignalSpy moves(grid.get(), &DataGrid::rowColChanged);

    QTest::keyClick(grid->view(), Qt::Key_A, Qt::ControlModifier);

    // listed gives rows in the order they joined the selection; highlighted gives them in row
    // order.
    EXPECT_EQ(listed(*grid), (Rows{2, 0, 1, 3}));
    EXPECT_EQ(fixtures::highlighted(*grid), (Rows{0, 1, 2, 3}));
    // A single selectionChanged covers the whole addition, and the current cell does not move.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(moves.count(), 0);

    // A second Select All has nothing to add, so it sends no signal.
    QTest::keyClick(grid->view(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(GridCopy, AGridOfOneRowSelectionHasNoSelectAll) {
    grid->setRowSelection(ui::RowSelection::One);
    clickCell(*grid, 1, 0);
    QSignalSpy changes(grid.get(), &DataGrid::selectionChanged);

    // With one-row selection, Ctrl+A leaves the single selected row as it is and sends no signal.
    QTest::keyClick(grid->view(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(listed(*grid), Rows{1});
    EXPECT_EQ(changes.count(), 0);

    QMenu* menu = fixtures::rightClickCell(*grid, 1, 0);
    ASSERT_NE(menu, nullptr);
    // Select All, entry 1, is disabled, while Copy, entry 0, stays enabled.
    EXPECT_FALSE(fixtures::entries(*menu)[1].second);
    EXPECT_TRUE(fixtures::entries(*menu)[0].second);
}

TEST_F(GridCopy, AnEmptyGridOffersOnlyTheExportOfItsHeadings) {
    db::RecordSetBuilder b({{"Vendor", db::Type::Text, 0}});
    control.setRecordSet(b.finish());
    QMenu* menu = fixtures::rightClick(*grid, QPoint(20, 20));
    ASSERT_NE(menu, nullptr);
    const auto e = fixtures::entries(*menu);
    // With no rows, Copy (entry 0) and Select All (entry 1) are disabled. Export to CSV (entry 4)
    // stays enabled, and Ctrl+C leaves the clipboard as SetUp cleared it.
    EXPECT_FALSE(e[0].second);
    EXPECT_FALSE(e[1].second);
    EXPECT_TRUE(e[4].second);
    QTest::keyClick(grid->view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), "");
}

TEST_F(GridCopy, DoubleClickingAHeaderEdgeFitsTheColumnToItsText) {
    db::RecordSetBuilder b({{"Vendor", db::Type::Text, 0}});
    for (const char* v : {"Acme", "Brill & Sons Steel Fabricators Incorporated", "Cole"}) {
        b.append(0, db::Value(v));
        b.endRow();
    }
    control.setRecordSet(b.finish());
    grid->setColumns({{"Vendor Name", "Vendor", 40}, {"Id", "Id", 40}});
    clickCell(*grid, 0, 0);
    QSignalSpy headerClicks(grid.get(), &DataGrid::headerClicked);
    QSignalSpy changes(grid.get(), &DataGrid::selectionChanged);
    QHeaderView* header = grid->view()->horizontalHeader();

    // The last pixel inside section 0, on the handle between sections 0 and 1, halfway down the
    // header.
    const QPoint edge(header->sectionViewportPosition(0) + header->sectionSize(0) - 1, header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, edge);

    const int textWidth =
        grid->view()->fontMetrics().horizontalAdvance("Brill & Sons Steel Fabricators Incorporated");
    // The fitted width covers the longest vendor name plus less than 40 pixels of margin. The
    // other column keeps its 40, and the double-click neither counts as a header click nor changes
    // the selection.
    EXPECT_GE(grid->column(0).width, textWidth);
    EXPECT_LT(grid->column(0).width, textWidth + 40);
    EXPECT_EQ(grid->column(1).width, 40);
    EXPECT_EQ(headerClicks.count(), 0);
    EXPECT_EQ(listed(*grid), Rows{0});
    EXPECT_EQ(changes.count(), 0);
}

}  // namespace
