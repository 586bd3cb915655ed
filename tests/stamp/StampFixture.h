/*
 * Builds a temporary set of embedded databases, fills the ledger and source with rows covering
 * each list and stamping case, and starts the common layer on them. SetUp then replaces the global
 * source and ledger handles with ones opened through recording drivers over the same embedded
 * driver, so tests can check what the window sends. Only after that does it create, load and show
 * the window under a fatal model tester. The helpers drive the window with real mouse and key
 * events, and stampOf reads the ledger in its own session.
 */
#pragma once

#include "common/Common.h"
#include "server/EmbeddedServer.h"
#include "stamp/frmStamp.h"
#include "support/RecordingDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/WindowSystem.h"
#include "ui/DataGrid.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A main window on a small embedded server whose rows show each case of the list and the
// stamping. Statements the window sends on the source and ledger handles are recorded.
class StampWindow : public ::testing::Test {
protected:
    void SetUp() override {
        server::createDatabases(folder.path());
        {
            server::EmbeddedSession ledger(folder.path(), server::DatabaseId::Arveline);
            // Batch 000101 holds a NULL stamp, an empty stamp and a stamped row. The PA and AP
            // rows serve the other type options. ADJ'01 has quotes in its keys and a stamp made of
            // blanks. The last row has empty keys.
            ledger.execute(
                "INSERT INTO PJTRAN (fiscalno, system_cd, batch_id, detail_num, amount, project, tr_id01, "
                "tr_id02, "
                "tr_id08, vendor_num, User1) VALUES "
                "('200103','CN','000101',1, 1234.5,'01-101','GPO-1','INV-1','2001-03-07','10001',NULL),"
                "('200103','CN','000101',2, 0.5,'01-101','GPO-1','INV-2','2001-12-31','10001',''),"
                "('200103','CN','000101',3, 99,'01-101','GPO-1','INV-3','2001-03-08','10001','200103'),"
                "('200104','PA','000102',1, 0.01,'01-101','GPO-1','INV-4','2001-04-01','10001',NULL),"
                "('200104','AP','000103',1, 0.02,'01-101','GPO-1','INV-5','2001-04-02','10001',NULL),"
                "('200105','CN','ADJ''01',1, -150,'01-102','GP''Q','JO''N-1','2001-05-01','10002','      "
                "'),"
                "('200105','CN','000104',1, 0,'01-102','','','2001-05-02','10002',NULL)");
            ledger.execute(
                "INSERT INTO Vendor (VendId, Name) VALUES ('10001','O''Brien Steel'),('10002','Atlas "
                "Glass')");
            server::EmbeddedSession source(folder.path(), server::DatabaseId::Halvern);
            source.execute(
                "INSERT INTO Project (Project, CIPNo, PrjDescr) VALUES ('01-101','125000-0101','Library "
                "Roof'),"
                "('01-102','125000-0102','Arena HVAC')");
            source.execute(
                "INSERT INTO GlobalPO (GlobalPO, RequestNo, TRStatus) VALUES ('GPO-1','RQ-1','R-77'),"
                "('GP''Q','RQ-2','R-78')");
        }
        ASSERT_TRUE(common::StartUp("sqlite:" + folder.path().string(), folder.path().string()));
        // The same databases, through a recorder.
        common::Globals& g = common::globals();
        // Replacing the handles after StartUp sends the window's source and ledger statements
        // through the recorders.
        g.SourceDb = db::Database::open(sourceRecorder, common::SourceDb().connect());
        g.LedgerDb = db::Database::open(ledgerRecorder, common::LedgerDb().connect());
        window = std::make_unique<frmStamp>();
        // The tester is parented to the window, so it is destroyed with it; an inconsistent model
        // signal fails the test at once.
        new QAbstractItemModelTester(window->DWGrid->view()->model(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal, window.get());
        ASSERT_TRUE(window->Load());
        window->show();
        ASSERT_TRUE(windowsystem::ready(*window));
    }

    void TearDown() override {
        // The window goes first, while the handles it uses are still open.
        window.reset();
        common::CloseDatabases();
        common::globals().UtilityConnection.reset();
    }

    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

    void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
    }

    // key picks the search field through its option button: the tests use 0 for the global PO, 1
    // for the invoice, 2 for the request status and 3 for the CIP number.
    void search(const QString& text, int key = 0) {
        click(window->optFindBy[key]);
        type(window->TBox[0], text);
        click(window->cmdButton[0]);
    }

    QString label(int i) const { return window->Label[i]->text(); }
    QAbstractItemModel* model() const { return window->DWGrid->view()->model(); }
    int rows() const { return model()->rowCount(); }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }

    // Moves the current cell to a row as the user would, by clicking it.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTableView* view = window->DWGrid->view();
        // Scrolling first gives the cell a visible rectangle, so the click lands on it even if it
        // started off screen.
        const QModelIndex index = model()->index(row, 1);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
    }

    // A copy of the source statements recorded so far.
    std::vector<std::string> sourceTexts() const { return sourceRecorder.statements; }

    // What the ledger holds for a row, whatever the window shows.
    std::string stampOf(const std::string& batch, int detail) {
        server::EmbeddedSession ledger(folder.path(), server::DatabaseId::Arveline);
        // The batch is spliced into the SQL text, so a quote in it must be passed doubled, as in
        // ADJ''01; a NULL stamp comes back as "NULL".
        const db::RecordSet rs = ledger.query("SELECT User1 FROM PJTRAN WHERE batch_id = '" + batch +
                                              "' AND detail_num = " + std::to_string(detail));
        return rs.isNull(0, 0) ? "NULL" : std::string(rs.text(0, 0));
    }

    // Declaration order matters here: the driver is built on the folder and both recorders on the
    // driver, and the window, declared last, is destroyed first.
    TempFolder folder;
    ScriptedDialogs dialogs;
    server::EmbeddedDriver embedded{folder.path()};
    RecordingDriver sourceRecorder{embedded};
    RecordingDriver ledgerRecorder{embedded};
    std::unique_ptr<frmStamp> window;
};
