/*
 * Checks the period stamp on the StampWindow fixture. A period outside the yyyymm rules raises one
 * box and writes nothing. An accepted period is prepared once as kUpdate and run on the ledger
 * handle for each selected row, and then the search runs again. The ledger recorder shows what was
 * sent and stampOf shows what the ledger holds afterwards. stamp() builds the execution expected
 * for one row, so each test compares whole parameter lists.
 */
#include "stamp/StampFixture.h"

#include <QHeaderView>

namespace {

// Every value reaches the server as a parameter; none is spliced into this text.
const std::string kUpdate =
    "UPDATE arveline.dbo.PJTRAN SET User1 = ? WHERE FISCALNO = ? AND SYSTEM_CD = ? AND BATCH_ID = ? AND "
    "DETAIL_NUM = ?";

// SYSTEM_CD is "CN" in every call here because these tests keep the first type option, which lists
// CN rows.
RecordingDriver::Execution stamp(const char* period, const char* fiscalNo, const char* batch, int detail) {
    return {kUpdate, {db::Value(period), db::Value(fiscalNo), db::Value("CN"), db::Value(batch), db::Value(detail)}};
}

}  // namespace

TEST_F(StampWindow, PeriodCheckRefusesWithItsBoxAndWritesNothing) {
    search("GPO-1");
    clickRow(0);
    // Refused: periods before 198001 or after 210012, months 00 and 13, texts of the wrong length,
    // texts a looser number parse would take (point, sign, exponent, separator, currency sign) and
    // the empty text.
    for (const char* refused : {"197912", "210101", "200100", "200113", "20011", "2001011", "2001.1",
                                "-20011", "2e+011", "2,0011", "$20011", ""}) {
        SCOPED_TRACE(refused);
        dialogs.boxes.clear();
        type(window->TBox[1], refused);
        click(window->cmdButton[1]);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].prompt, "Global Period Stamp Invalid\rRequired format = yyyymm");
        EXPECT_EQ(dialogs.boxes[0].title, "Period Stamp Entry Error");
        // The refused text stays, the focus returns to it and the selected row stays selected, so
        // the user can correct the period and try again.
        EXPECT_TRUE(window->TBox[1]->hasFocus());
        EXPECT_EQ(window->TBox[1]->text(), refused);
        EXPECT_EQ(window->DWGrid->selectedCount(), 1);
    }
    EXPECT_TRUE(ledgerRecorder.statements.empty());
    EXPECT_EQ(rows(), 2);

    // The bounds pass, and blanks around the period are not stored.
    for (const char* accepted : {"198001", " 210012 "}) {
        dialogs.boxes.clear();
        // Row 0 is clicked on each pass because the search after a stamp empties the selection;
        // after the first pass detail 1 is stamped and leaves the list, so row 0 is then detail 2.
        clickRow(0);
        type(window->TBox[1], accepted);
        click(window->cmdButton[1]);
        EXPECT_TRUE(dialogs.boxes.empty()) << accepted;
    }
    EXPECT_EQ(ledgerRecorder.executions,
              (std::vector{stamp("198001", "200103", "000101", 1), stamp("210012", "200103", "000101", 2)}));
    EXPECT_EQ(stampOf("000101", 1), "198001");
    EXPECT_EQ(stampOf("000101", 2), "210012");
}

TEST_F(StampWindow, StampsTheSelectionInItsOrderThenSearchesAgain) {
    click(window->chkStamped);
    search("GPO-1");
    QHeaderView* header = window->DWGrid->view()->horizontalHeader();
    // Sorts by Amount ascending: $.50 (detail 2), $99.00 (detail 3), $1,234.50 (detail 1), so row
    // 2 is detail 1 and row 0 is detail 2.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(6) + 5, 5));
    click(window->chkStamped);  // back to the unstamped list at the next search
    clickRow(2);                // $1,234.50, detail 1
    clickRow(0);                // $.50, detail 2
    // Cleared so that only the stamp and the search after it are compared.
    ledgerRecorder.statements.clear();
    sourceRecorder.statements.clear();
    type(window->TBox[1], "200612");
    click(window->cmdButton[1]);

    // One statement prepared, then run for each selected row in the order of the selection.
    EXPECT_EQ(ledgerRecorder.statements, std::vector{kUpdate});
    EXPECT_EQ(ledgerRecorder.executions,
              (std::vector{stamp("200612", "200103", "000101", 1), stamp("200612", "200103", "000101", 2)}));
    EXPECT_EQ(stampOf("000101", 1), "200612");
    EXPECT_EQ(stampOf("000101", 2), "200612");
    // The search ran again without the sort: the stamped rows left the unstamped list.
    ASSERT_FALSE(sourceTexts().empty());
    EXPECT_EQ(sourceTexts().front().find("ORDER BY"), std::string::npos);
    // Detail 3 was already stamped and details 1 and 2 now are, so the unstamped list is empty and
    // the grid is disabled.
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(label(9), "0");
    EXPECT_EQ(label(10), "0");
    EXPECT_FALSE(window->DWGrid->isEnabled());
    EXPECT_EQ(window->TBox[1]->text(), "200612");
    EXPECT_FALSE(dialogs.busy);
}

TEST_F(StampWindow, KeysWithQuotesArriveIntact) {
    search("GP'Q");
    clickRow(0);
    type(window->TBox[1], "200705");
    click(window->cmdButton[1]);
    // The quote in ADJ'01 arrives as part of the parameter; stampOf doubles it because it splices
    // the key into its own SQL text.
    EXPECT_EQ(ledgerRecorder.executions, std::vector{stamp("200705", "200105", "ADJ'01", 1)});
    EXPECT_EQ(stampOf("ADJ''01", 1), "200705");
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(StampWindow, NothingSelectedWritesNothingButSearchesAgain) {
    search("GPO-1");
    sourceRecorder.statements.clear();
    type(window->TBox[1], "200101");
    click(window->cmdButton[1]);
    EXPECT_TRUE(ledgerRecorder.statements.empty());
    EXPECT_TRUE(ledgerRecorder.executions.empty());
    // Two source statements: the list and the count of the new search.
    EXPECT_EQ(sourceTexts().size(), 2u);
    EXPECT_EQ(rows(), 2);
}

// The selection is stamped in one transaction: an update the server refuses halfway leaves every
// selected transaction as it was.
TEST_F(StampWindow, AnUpdateRefusedHalfwayStampsNothingAndTheWindowGoesOn) {
    {
        // The trigger aborts any update of detail 2, so the second of the two executions fails
        // after the first has succeeded.
        server::EmbeddedSession ledger(folder.path(), server::DatabaseId::Arveline);
        ledger.execute(
            "CREATE TRIGGER Locked BEFORE UPDATE ON PJTRAN WHEN OLD.detail_num = 2 "
            "BEGIN SELECT RAISE(ABORT, 'row is held by the accounting system'); END");
    }
    search("GPO-1");
    clickRow(0);
    clickRow(1);
    type(window->TBox[1], "200101");
    click(window->cmdButton[1]);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].prompt, "row is held by the accounting system");
    EXPECT_EQ(dialogs.boxes[0].title, "Stamp Period");
    EXPECT_FALSE(dialogs.busy);
    EXPECT_EQ(ledgerRecorder.batches, std::vector<std::size_t>{2});
    // Detail 1 is still NULL and detail 2 still empty, so the first update was undone along with
    // the failed one.
    EXPECT_EQ(stampOf("000101", 1), "NULL");
    EXPECT_EQ(stampOf("000101", 2), "");
    // Still usable: a search lists them both.
    search("GPO-1");
    EXPECT_EQ(rows(), 2);
}
