/*
 * Sets up a fixture that fills the embedded server's Arveline and utility databases with a few
 * groups of items, starts the application on it and opens the group window. It records what the
 * window sends on the utility database and the utility connection. SetUp seeds the rows, starts
 * up, installs the recorders and only then opens the window, so the window's first listing is
 * already recorded. Tests drain the recorders before the step they check. Helpers drive the window
 * with real mouse and key events and read the grids back through their models, while serverExecute
 * and serverRows go to the server in a separate session that the recorders never see.
 */
#pragma once

#include "common/Common.h"
#include "group/frmGroup.h"
#include "server/EmbeddedServer.h"
#include "server/Schema.h"
#include "support/ScriptedDialogs.h"
#include "support/ServerRows.h"
#include "support/TempFolder.h"
#include "support/UtilityRecorders.h"
#include "support/WindowSystem.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The group window on a small embedded server. Listed unstamped: group 1 (a PO record, balanced,
// two items), group 2 (a check request within the threshold, keys with a quote) and group 4 (one
// visible item, one hidden). Group 3 holds a stamped item, listed as stamped, and one with a
// short stamp, listed nowhere. Statements the window sends on the utility database and the
// utility connection are recorded.
class GroupWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed locale keeps the numbers and times the window formats into its prompts the same
        // on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        server::createDatabases(folder.path());
        // Two items per batch: group 1 sums to 60+40=100 and group 2 to 25+24=49. Against the 100
        // and 50 of APDist below, group 1 balances and group 2 is off by 1. The NULL, empty and
        // all-blank stamps are listed unstamped, the six-character one as stamped, and the
        // four-character one matches neither LEN = 0 nor LEN > 4.
        serverExecute(
            server::DatabaseId::Arveline,
            "INSERT INTO PJTRAN (fiscalno, system_cd, batch_id, detail_num, amount, project, vendor_num, "
            "tr_id02, tr_comment, User1) VALUES "
            "('202401','AP','000101',1, 60,'24-101','10001','INV-1','Roof deck',NULL),"
            "('202401','AP','000101',2, 40,'24-101','10001','INV-1','Flashing',''),"
            "('202402','AP','ADJ''02',1, 25,'24-102','10001','JO''N-2','Glazing','   '),"
            "('202402','AP','ADJ''02',2, 24,'24-102','10001','JO''N-2','Frames',''),"
            "('202403','AP','000103',1, 10,'24-103','10002','INV-3','Pumps','202312'),"
            "('202403','AP','000103',2, 5,'24-103','10002','INV-3','Valves','2024'),"
            "('202404','AP','000104',1, 7.5,'24-104','10002','INV-4','Survey',NULL),"
            "('202404','AP','000104',2, 3,'24-104','10002','INV-4','Permit',NULL)");
        serverExecute(
            server::DatabaseId::Arveline,
            "INSERT INTO Vendor (VendId, Name) VALUES ('10001','O''Brien Steel'),('10002','Atlas Glass')");
        serverExecute(
            server::DatabaseId::Utility,
            "INSERT INTO APDist (RecordID, Vendor, Project, Invoice, Clean_Invoice, SumAmount, PO, Item) "
            "VALUES (1, 'AP1', '24-101', 'INV-1', 'INV-1', 100, 'PO-1', ''),"
            "(2, 'AP1', '24-102', 'JO''N-2', 'JO''N-2', 50, '', ''),"
            "(3, 'AP2', '24-103', 'INV-3', 'INV-3', 15, 'PO-3', 'EQ-1'),"
            "(4, 'AP2', '24-104', 'INV-4', 'INV-4', 7.5, 'PO-4', '')");
        serverExecute(server::DatabaseId::Utility,
                      "INSERT INTO StampGroup (RecordID, Invoice, SVendor, Status) VALUES "
                      "(1, 'INV-1', '10001', 'O'), (2, 'JO''N-2', '10001', 'O'), (3, 'INV-3', '10002', 'O'),"
                      "(4, 'INV-4', '10002', 'O')");
        // Only the second item of group 4 starts hidden, which is why the unstamped list starts at
        // 5 rows, not 6.
        serverExecute(
            server::DatabaseId::Utility,
            "INSERT INTO GroupItem (fiscalno, system_cd, batch_id, detail_num, RecordID, Hidden) VALUES "
            "('202401','AP','000101',1,1,0), ('202401','AP','000101',2,1,0),"
            "('202402','AP','ADJ''02',1,2,0), ('202402','AP','ADJ''02',2,2,0),"
            "('202403','AP','000103',1,3,0), ('202403','AP','000103',2,3,0),"
            "('202404','AP','000104',1,4,0), ('202404','AP','000104',2,4,1)");
        // The recorders go on after start-up and before open(), so the window's first listing is
        // the first thing they hold.
        ASSERT_TRUE(common::StartUp("sqlite:" + folder.path().string(), folder.path().string()));
        recordUtilityCalls(embedded);
        open();
    }

    void TearDown() override {
        // The window goes first, while the databases it reads are still open.
        window.reset();
        common::CloseDatabases();
        common::globals().UtilityConnection.reset();
    }

    // The utility database and connection, each through a recorder over the driver.
    void recordUtilityCalls(db::Driver& driver) { recorders.recordOver(driver); }

    // Loads and shows a new window; its first activation lists the rows.
    void open() {
        window = std::make_unique<frmGroup>();
        // Each grid's model is checked by a Qt model tester for the whole test. Fatal aborts on
        // the first broken rule, and parenting to the window deletes the tester with it.
        for (ui::DataGrid* grid : {window->Grp01DWGrid, window->Grp02DWGrid})
            new QAbstractItemModelTester(grid->view()->model(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal, window.get());
        ASSERT_TRUE(window->Load());
        window->show();
        ASSERT_TRUE(windowsystem::ready(*window));
        // Drains pending events so the listing triggered by activation has finished before any
        // test step runs.
        QApplication::processEvents();
    }

    // A statement of another clerk, straight to the server.
    void serverExecute(server::DatabaseId id, const std::string& sql) {
        // A fresh session outside the recorders, so these statements never appear in
        // sentOnDatabase.
        server::EmbeddedSession(folder.path(), id).execute(sql);
    }
    std::vector<std::string> serverRows(const std::string& sql) {
        return ::serverRows(folder.path(), sql, "NULL");
    }
    std::string stampOf(const std::string& batch, int detail) {
        // quote() keeps a NULL stamp apart from an empty one: they read back as NULL and ''. The
        // batch is pasted in as is, so callers double its quotes themselves, as in ADJ''02. at(0)
        // throws when no such item exists.
        const auto r = serverRows("SELECT quote(User1) FROM ARVELINE.PJTRAN WHERE batch_id = '" + batch +
                                  "' AND detail_num = " + std::to_string(detail));
        return r.at(0);
    }

    void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }
    void type(QLineEdit* box, const QString& text) {
        // Focusing and clearing first make the typed text replace the box's whole content.
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
    }

    QAbstractItemModel* model(ui::DataGrid* grid) const { return grid->view()->model(); }
    int rows() const { return model(window->Grp01DWGrid)->rowCount(); }
    QString cell(ui::DataGrid* grid, int row, int column) const {
        return model(grid)->index(row, column).data().toString();
    }
    // The locators the upper grid lists, in its order.
    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (int r = 0; r < rows(); ++r) out.push_back(cell(window->Grp01DWGrid, r, 21).toStdString());
        return out;
    }
    // Clicks a row of a grid as the user would.
    void clickRow(ui::DataGrid* grid, int row, Qt::KeyboardModifiers modifiers = {}) {
        QTableView* view = grid->view();
        const QModelIndex index = model(grid)->index(row, 1);
        // Scrolling first puts the row on screen, so visualRect gives a point inside the viewport.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
    }
    void clickHeader(ui::DataGrid* grid, int column) {
        QHeaderView* header = grid->view()->horizontalHeader();
        // The column is scrolled into view because sectionViewportPosition is measured in the
        // viewport; the +5 lands just inside the section's left edge.
        grid->view()->scrollTo(model(grid)->index(0, column));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    }

    // What the window sent on the utility database and on the utility connection since the last call.
    std::vector<std::string> sentOnDatabase() { return recorders.sentOnDatabase(); }
    std::vector<std::string> sentOnConnection() { return recorders.sentOnConnection(); }
    // Each statement run together with its bound values, for checking prepared calls and their
    // parameters.
    std::vector<RecordingDriver::Execution> runOnDatabase() { return recorders.runOnDatabase(); }
    // The size of each batch sent, so three calls in one round trip can be told apart from three
    // separate ones.
    std::vector<std::size_t> batchesOnDatabase() { return recorders.batchesOnDatabase(); }

    TempFolder folder;
    ScriptedDialogs dialogs;
    // Declared after folder, so the folder exists before the driver is built over its path;
    // members are built in declaration order.
    server::EmbeddedDriver embedded{folder.path()};
    UtilityRecorders recorders;
    std::unique_ptr<frmGroup> window;
};

// Compared literally with the recorded texts, so the doubled spaces and the trailing space of the
// stamped queries are part of each expectation.
inline const std::string kUnstamped =
    "SELECT * FROM VW_GroupStampReady   WHERE LEN(LTRIM(RTRIM(PERIODSTAMP))) = 0";
inline const std::string kUnstampedCount =
    "SELECT COUNT(*) FROM VW_GroupStampReady   WHERE LEN(LTRIM(RTRIM(PERIODSTAMP))) = 0";
inline const std::string kStamped =
    "SELECT * FROM VW_GroupStampReady   WHERE LEN(LTRIM(RTRIM(PERIODSTAMP))) > 4 ";
inline const std::string kStampedCount =
    "SELECT COUNT(*) FROM VW_GroupStampReady   WHERE LEN(LTRIM(RTRIM(PERIODSTAMP))) > 4 ";
