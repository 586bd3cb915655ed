// A search whose list is long arrives a part at a time: what the user does with it meanwhile acts
// on the whole list, as if it had been fetched whole.
#include "StampFixture.h"

#include "status/frmStatus.h"
#include "ui/DataControl.h"
#include "ui/Formats.h"

#include <QApplication>

namespace {

// Large enough that the search result arrives in parts. searchArriving asserts that it does, so
// these tests cannot pass on a list that came whole.
constexpr int kListed = 50'000;
// The filter wholeInvoices runs directly to get the reference order: the GPO-BIG rows of system CN
// that have no period stamp.
const std::string kList =
    "SELECT * FROM VW_BV_GETTRANS WHERE GLOBALPO = 'GPO-BIG' AND SYSTEM_CD = 'CN' AND (PERIODSTAMP = '' OR "
    "PERIODSTAMP IS NULL)";

class ArrivingList : public StampWindow {
protected:
    // Seeds 50,000 unstamped PJTRAN rows. For i = 1 the row has batch B00000, detail 2 and amount
    // 7919. The amount (i × 7919) mod 100003 scatters values out of insertion order, so sorting by
    // amount really reorders the list.
    void SetUp() override {
        StampWindow::SetUp();
        server::EmbeddedSession ledger(folder.path(), server::DatabaseId::Arveline);
        ledger.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(kListed) +
                       ") INSERT INTO PJTRAN (fiscalno, system_cd, batch_id, detail_num, amount, project, tr_id01, "
                       "tr_id02, tr_id08, vendor_num, User1) SELECT '200201', 'CN', printf('B%05d', i / 100), "
                       "i % 100 + 1, (i * 7919) % 100003, '01-101', 'GPO-BIG', 'INV-' || i, '2002-01-01', "
                       "'10001', NULL FROM n");
    }

    // The invoice numbers shown, in the list's order.
    QStringList shownInvoices() const {
        QStringList out;
        // Column 4 of the grid shows the invoice number.
        for (int r = 0; r < rows(); ++r) out << cell(r, 4);
        return out;
    }
    // The same of the list fetched whole.
    QStringList wholeInvoices(const std::string& order) const {
        // Reads straight from the source database, bypassing the window, so the comparison does
        // not depend on how the window fetched its rows.
        const db::RecordSet whole = common::SourceDb().openRecordSet(kList + order);
        QStringList out;
        for (std::size_t r = 0; r < whole.rowCount(); ++r)
            out << QString::fromStdString(whole.value(r, "INVOICENO").toString());
        return out;
    }
    // Runs the event loop until the last part has arrived.
    void untilArrived() {
        while (window->DCtrl->isArriving()) QApplication::processEvents();
    }
    void searchArriving() {
        search("GPO-BIG");
        ASSERT_TRUE(window->DCtrl->isArriving()) << "the list came whole: it is too short to test its arrival";
    }
};

}  // namespace

TEST_F(ArrivingList, ShowsItsFirstRowsThenTheRestAndTheCountWithoutMovingThem) {
    searchArriving();
    EXPECT_LT(rows(), kListed);
    EXPECT_TRUE(window->DWGrid->isEnabled());
    // label(9) holds the count, which stays empty until the whole list has arrived.
    EXPECT_EQ(label(9), "");
    const QString first = cell(0, 4);
    untilArrived();
    // The first row stays in place as later parts are appended.
    EXPECT_EQ(cell(0, 4), first);
    EXPECT_EQ(label(9), ui::countText(kListed));
    EXPECT_EQ(shownInvoices(), wholeInvoices(""));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ArrivingList, ASortedListArrivesInTheOrderOfTheWholeSortedList) {
    searchArriving();
    QHeaderView* header = window->DWGrid->view()->horizontalHeader();
    // Clicks the header of column 6, Amount, while the list is still arriving. The finished list
    // must match a full ORDER BY on the whole list, not a sort of the part already shown.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(6) + 5, 5));
    untilArrived();
    EXPECT_EQ(shownInvoices(), wholeInvoices(" ORDER BY [AMOUNT] ASC"));
    EXPECT_EQ(label(9), ui::countText(kListed));
}

TEST_F(ArrivingList, SelectAllAndStampingTakeTheWholeList) {
    searchArriving();
    window->DWGrid->view()->setFocus();
    // Ctrl+A completes the arrival at once, so every row is shown and selected. label(10), the
    // selected count, is right immediately, while label(9) updates after events run.
    QTest::keyClick(window->DWGrid->view(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(window->DCtrl->isArriving());
    EXPECT_EQ(rows(), kListed);
    EXPECT_EQ(window->DWGrid->selectedCount(), kListed);
    EXPECT_EQ(label(10), ui::countText(kListed));
    QApplication::processEvents();
    EXPECT_EQ(label(9), ui::countText(kListed));

    type(window->TBox[1], "200201");
    click(window->cmdButton[1]);
    // Stamping sends all 50,000 rows in one batch.
    EXPECT_EQ(ledgerRecorder.batches, std::vector<std::size_t>{kListed});
    server::EmbeddedSession ledger(folder.path(), server::DatabaseId::Arveline);
    EXPECT_EQ(ledger.query("SELECT COUNT(*) FROM PJTRAN WHERE User1 = '200201'").integer(0, 0), kListed);
    untilArrived();
    // After stamping, the list is refreshed and is empty, since every row now has a period.
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(label(9), "0");
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(dialogs.busy);
}

// Another window's statement reads the rest of the list first: the window shows all of it as soon
// as events run, with its count, and what acts on the list acts on every row.
TEST_F(ArrivingList, AListFinishedByAnotherWindowsStatementIsShownWhole) {
    searchArriving();
    const int shownBefore = rows();
    {
        frmStatus status;
        status.Load();
    }
    EXPECT_EQ(window->DCtrl->recordSet().rowCount(), static_cast<std::size_t>(kListed));
    EXPECT_LT(rows(), kListed) << "the rows are announced when events run, not inside the other statement";
    // The grid still shows only what it had, and catches up only once events run.
    EXPECT_EQ(rows(), shownBefore);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == kListed; })) << rows();
    ASSERT_TRUE(QTest::qWaitFor([&] { return label(9) == ui::countText(kListed); })) << label(9).toStdString();
    EXPECT_FALSE(window->DCtrl->isArriving());
    EXPECT_EQ(shownInvoices(), wholeInvoices(""));

    window->DWGrid->view()->setFocus();
    QTest::keyClick(window->DWGrid->view(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(window->DWGrid->selectedCount(), kListed);
    type(window->TBox[1], "200201");
    click(window->cmdButton[1]);
    server::EmbeddedSession ledger(folder.path(), server::DatabaseId::Arveline);
    EXPECT_EQ(ledger.query("SELECT COUNT(*) FROM PJTRAN WHERE User1 = '200201'").integer(0, 0), kListed);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// A new search, or closing the window, ends a list still arriving quietly: none of its rows or its
// count come afterwards.
TEST_F(ArrivingList, ANewSearchOrCloseEndsTheArrivingQuietly) {
    searchArriving();
    // Starting a new search drops the arriving list, so only GPO-1's two rows and its count of 2
    // appear.
    search("GPO-1");
    untilArrived();
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(label(9), "2");

    searchArriving();
    const int shown = rows();
    window->close();
    // The loop gives any rows or count still pending the chance to show up; none may.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    EXPECT_FALSE(window->DCtrl->isArriving());
    EXPECT_EQ(rows(), shown);
    EXPECT_EQ(label(9), "");
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(dialogs.busy);
}
