/*
 * Checks the search and the transaction list on the StampWindow fixture. It covers the window's
 * opening state, the statements each search sends, and the rows each key, type and stamped option
 * finds. It also covers the column formats, how moving the current cell fills the selection and
 * the information line, and the header sort. The last tests cover when the result count empties
 * and how a failing list is reported. Each search sends two statements on the source handle, the
 * list and then its count, and the recorder keeps them in order.
 */
#include "stamp/StampFixture.h"

#include <QApplication>
#include <QScrollBar>

TEST_F(StampWindow, OpensEmptyWithItsPatternsShowing) {
    EXPECT_EQ(window->windowTitle(), "Transaction Date Stamping to Global Period");
    EXPECT_FALSE(window->DWGrid->isEnabled());
    // With no rows, the grid is disabled and shows no scroll bars.
    EXPECT_EQ(window->DWGrid->scrollBars(), ui::ScrollBars::None);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(label(9), "0");
    EXPECT_EQ(label(10), "0");
    // Labels 2 and 4 show the input patterns until a row becomes current.
    EXPECT_EQ(label(2), "125000-xxxx");
    EXPECT_EQ(label(4), "yy-xxx");
    EXPECT_EQ(label(6), "");
    EXPECT_TRUE(sourceTexts().empty());
    // It can be resized and maximised, but has no close button: Close is the way out.
    EXPECT_NE(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window->optType[0]->isChecked() && window->optFindBy[0]->isChecked() &&
                !window->chkStamped->isChecked());
}

TEST_F(StampWindow, StatementsReachTheServerAsBuilt) {
    search(" GPO-1 ");
    // A direct click() turns Show Stamped on, so the invoice search that follows drops the
    // PERIODSTAMP test.
    window->chkStamped->click();
    search("JO'N-1", 1);
    QTest::mouseClick(window->DWGrid->view()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(window->DWGrid->view()->horizontalHeader()->sectionViewportPosition(6) + 5, 5));
    // The key is trimmed and its quote doubled. The header click sends the list again with ORDER
    // BY, while its count keeps none.
    const std::vector<std::string> expected = {
        "SELECT * FROM VW_BV_GETTRANS WHERE GLOBALPO = 'GPO-1' AND SYSTEM_CD = 'CN' AND "
        "(PERIODSTAMP = '' OR PERIODSTAMP IS NULL)",
        "SELECT COUNT(*) FROM VW_BV_GETTRANS WHERE GLOBALPO = 'GPO-1' AND SYSTEM_CD = 'CN' AND "
        "(PERIODSTAMP = '' OR PERIODSTAMP IS NULL)",
        "SELECT * FROM VW_BV_GETTRANS WHERE INVOICENO = 'JO''N-1' AND SYSTEM_CD = 'CN'",
        "SELECT COUNT(*) FROM VW_BV_GETTRANS WHERE INVOICENO = 'JO''N-1' AND SYSTEM_CD = 'CN'",
        "SELECT * FROM VW_BV_GETTRANS WHERE INVOICENO = 'JO''N-1' AND SYSTEM_CD = 'CN' ORDER BY [AMOUNT] ASC",
        "SELECT COUNT(*) FROM VW_BV_GETTRANS WHERE INVOICENO = 'JO''N-1' AND SYSTEM_CD = 'CN'",
    };
    EXPECT_EQ(sourceTexts(), expected);
}

TEST_F(StampWindow, SearchFindsExactlyTheKeyWithinTypeAndStampedState) {
    struct Case {
        const char* text;
        int key;
        int type;
        bool showStamped;
        int expectedCount;
    };
    // The last case finds nothing even with stamped rows shown: its quotes are doubled, so the
    // whole text is matched as one key.
    const Case cases[] = {
        {" GPO-1 ", 0, 0, false, 2},  // blanks trimmed; stamped row 3 left out
        {"GPO-1", 0, 0, true, 3},     // "Show Stamped" lists stamped rows too
        {"GPO", 0, 0, true, 0},       // equality, not a pattern
        {"gpo-1  ", 0, 0, false, 2},  // letter case and trailing blanks aside, as SQL Server compares
        {"GPO-1", 0, 2, false, 1},    // Receipt lists AP rows
        {"GPO-1", 0, 1, false, 1},    // Project Charge lists PA rows
        {"GP'Q", 0, 0, false, 1},     // a quote is a character; a blank stamp is unstamped
        {"", 0, 0, false, 1},         // the empty key finds rows whose key is empty
        {"R-77", 2, 0, false, 2},     // " Request #" searches TRSTATUS
        {"RQ-1", 2, 0, false, 0},     // ... not the REQUESTNO shown under "Request #"
        {"JO'N-1", 1, 0, false, 1},  {"125000-0101", 3, 0, false, 2}, {"x' OR '1'='1", 0, 0, true, 0},
    };
    // The cases share one window, so each case sets its type option and toggles Show Stamped only
    // when it differs from what the case needs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        click(window->optType[c.type]);
        if (window->chkStamped->isChecked() != c.showStamped) click(window->chkStamped);
        search(c.text, c.key);
        EXPECT_EQ(rows(), c.expectedCount);
        EXPECT_EQ(label(9), QString::number(c.expectedCount));
        EXPECT_EQ(label(10), "0");
        // The grid is enabled, with both scroll bars, only when rows were found.
        EXPECT_EQ(window->DWGrid->isEnabled(), c.expectedCount != 0);
        EXPECT_EQ(window->DWGrid->scrollBars(),
                  c.expectedCount ? ui::ScrollBars::Both : ui::ScrollBars::None);
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(StampWindow, OptionsOnlyEmptyTheCountUntilTheNextQuery) {
    search("GPO-1");
    const std::size_t sent = sourceTexts().size();
    // Each option click empties the count label without sending a query; the list keeps its rows
    // until the next search.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{window->optType[2], window->chkStamped,
                                                                      window->optFindBy[1]}) {
        // The label is set before each click, so every click is seen to empty it, not only the
        // first.
        window->Label[9]->setText("2");
        click(b);
        EXPECT_EQ(label(9), "") << b->objectName().toStdString();
    }
    EXPECT_EQ(sourceTexts().size(), sent);
    EXPECT_EQ(rows(), 2);
    // The search key's click hands the focus to the search text, which selects it.
    EXPECT_TRUE(window->TBox[0]->hasFocus());
    // The selection of the search text is checked only after pending events have run.
    QApplication::processEvents();
    EXPECT_EQ(window->TBox[0]->selectedText(), "GPO-1");
}

// Return in the search text searches. Return in the period neither searches nor stamps, so detail
// 1 keeps its NULL.
TEST_F(StampWindow, EnterInTheSearchTextSearchesAndEnterInThePeriodDoesNot) {
    type(window->TBox[0], "GPO-1");
    QTest::keyClick(window->TBox[0], Qt::Key_Return);
    EXPECT_EQ(rows(), 2);
    const std::size_t sent = sourceTexts().size();
    type(window->TBox[1], "200101");
    QTest::keyClick(window->TBox[1], Qt::Key_Return);
    EXPECT_EQ(sourceTexts().size(), sent);
    EXPECT_EQ(stampOf("000101", 1), "NULL");
}

TEST_F(StampWindow, HeaderClickSortsAscendingUntilTheNextSearch) {
    click(window->chkStamped);
    search("GPO-1");
    // The Amount texts of every row, from top to bottom.
    const auto amounts = [&] {
        QStringList out;
        for (int r = 0; r < rows(); ++r) out << cell(r, 6);
        return out;
    };
    EXPECT_EQ(amounts(), (QStringList{"$1,234.50", "$.50", "$99.00"}));
    QHeaderView* header = window->DWGrid->view()->horizontalHeader();
    EXPECT_FALSE(header->isSortIndicatorShown());
    // A second click on the same header keeps the order ascending instead of reversing it.
    for (int twice = 0; twice < 2; ++twice) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(6) + 5, 5));
        EXPECT_EQ(amounts(), (QStringList{"$.50", "$99.00", "$1,234.50"}));
        EXPECT_EQ(label(10), "0");
        // The header shows the order the list is in: ascending, by Amount.
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), 6);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    // A new search drops both the sort and its indicator.
    search("GPO-1");
    EXPECT_EQ(amounts(), (QStringList{"$1,234.50", "$.50", "$99.00"}));
    EXPECT_FALSE(header->isSortIndicatorShown());
}

TEST_F(StampWindow, ShowsTheColumnsInTheirFormats) {
    click(window->chkStamped);
    search("GPO-1");
    const QStringList captions = {"Per Stamp", "Log #",  "Request #",   "GblPO #",  "Invoice #",
                                  "Inv. Date", "Amount", "Description", "Vendor #", "Vendor Name"};
    const int widths[] = {75, 85, 80, 80, 80, 85, 110, 250, 70, 250};
    for (int c = 0; c < 10; ++c) {
        EXPECT_EQ(model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
        EXPECT_EQ(window->DWGrid->view()->horizontalHeader()->sectionSize(c), widths[c]);
    }
    EXPECT_EQ(cell(0, 5), "03/07/2001");
    EXPECT_EQ(cell(1, 5), "12/31/2001");
    // Amounts show as currency with no zero before the point, so 0.5 shows as $.50.
    EXPECT_EQ(cell(1, 6), "$.50");
    EXPECT_EQ(cell(0, 9), "O'Brien Steel");
    EXPECT_EQ(cell(2, 0), "200103");
    // Inv. Date cells are centred.
    EXPECT_EQ(model()->index(0, 5).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHCenter,
              Qt::AlignHCenter);
    // Narrower than its columns, the list scrolls sideways.
    window->resize(window->minimumSizeHint().width(), window->height());
    QApplication::processEvents();
    EXPECT_GT(window->DWGrid->view()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(StampWindow, MovingTheCurrentCellSelectsRowsAndShowsTheInformationLine) {
    click(window->chkStamped);
    search("GPO-1");
    // A query alone moves nobody onto a row: no row is current, the patterns stay on show.
    EXPECT_LT(window->DWGrid->row(), 0);
    EXPECT_EQ(label(2), "125000-xxxx");
    EXPECT_EQ(label(4), "yy-xxx");
    // Row 1, detail 2 of project 01-101, becomes current and selected; its CIP number, project and
    // description fill the labels, each with a leading blank.
    clickRow(1);
    EXPECT_EQ(label(10), "1");
    EXPECT_EQ(label(2), " 125000-0101");
    EXPECT_EQ(label(4), " 01-101");
    EXPECT_EQ(label(6), " Library Roof");
    QTest::keyClick(window->DWGrid->view(), Qt::Key_Down);
    EXPECT_EQ(label(10), "2");
    // Down adds row 2. The first Up returns to row 1, which is already selected, and the second
    // adds row 0, so three rows are kept in the order 1, 2, 0.
    QTest::keyClick(window->DWGrid->view(), Qt::Key_Up);
    QTest::keyClick(window->DWGrid->view(), Qt::Key_Up);
    EXPECT_EQ(label(10), "3");
    ASSERT_EQ(window->DWGrid->selectedCount(), 3);
    EXPECT_EQ(window->DWGrid->selectedBookmark(0), 1u);
    EXPECT_EQ(window->DWGrid->selectedBookmark(1), 2u);
    EXPECT_EQ(window->DWGrid->selectedBookmark(2), 0u);

    // Clearing the selection leaves the current row, so the information line still describes it.
    click(window->cmdButton[3]);
    EXPECT_EQ(label(10), "0");
    EXPECT_EQ(window->DWGrid->selectedCount(), 0);
    EXPECT_EQ(label(2), " 125000-0101");

    // The next query leaves no row current, so the line describes none.
    search("GPO-1");
    EXPECT_EQ(label(10), "0");
    EXPECT_EQ(window->DWGrid->selectedCount(), 0);
    EXPECT_LT(window->DWGrid->row(), 0);
    EXPECT_EQ(label(2), "");
    EXPECT_EQ(label(4), "");
    EXPECT_EQ(label(6), "");
}

TEST_F(StampWindow, TheResultCountEmptiesOnlyWhenTheUserMovesIntoTheSearchText) {
    type(window->TBox[0], "GPO-1");
    QTest::keyClick(window->TBox[0], Qt::Key_Return);
    ASSERT_TRUE(window->TBox[0]->hasFocus());
    EXPECT_EQ(label(9), "2");

    // Another window in front, then this one again: the focus comes back to the search text.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QApplication::processEvents();
    EXPECT_TRUE(window->TBox[0]->hasFocus());
    EXPECT_EQ(label(9), "2");

    // The user's own move into it, here back from the Search button with Shift+Tab.
    window->cmdButton[0]->setFocus();
    QTest::keyClick(window->cmdButton[0], Qt::Key_Backtab);
    ASSERT_TRUE(window->TBox[0]->hasFocus());
    // The label empties once the pending focus events have run.
    QApplication::processEvents();
    EXPECT_EQ(label(9), "");
}

TEST_F(StampWindow, AFailingListShowsItsTextAndLeavesTheWindowUsable) {
    search("GPO-1");
    {
        server::EmbeddedSession source(folder.path(), server::DatabaseId::Halvern);
        // With legacy renaming on, SQLite leaves references in views unchanged, so the view the
        // list reads now names a missing table.
        source.execute("PRAGMA legacy_alter_table=ON");
        source.execute("ALTER TABLE GlobalPO RENAME TO GlobalPO_Away");
    }
    search("GPO-1");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // The box shows the server's error text, which names the table, under the title Search, and
    // the busy state is cleared.
    EXPECT_TRUE(dialogs.boxes[0].prompt.contains("GlobalPO")) << dialogs.boxes[0].prompt.toStdString();
    EXPECT_EQ(dialogs.boxes[0].title, "Search");
    EXPECT_FALSE(dialogs.busy);
    {
        server::EmbeddedSession source(folder.path(), server::DatabaseId::Halvern);
        source.execute("PRAGMA legacy_alter_table=ON");
        source.execute("ALTER TABLE GlobalPO_Away RENAME TO GlobalPO");
    }
    search("GPO-1");
    EXPECT_EQ(rows(), 2);
    // With the table restored, the same search lists both rows and raises no further box.
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}
