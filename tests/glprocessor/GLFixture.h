#pragma once

#include "common/Common.h"
#include "glprocessor/frmGLProcessor.h"
#include "server/EmbeddedServer.h"
#include "server/Schema.h"
#include "support/RecordingDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/ServerRows.h"
#include "support/TempFolder.h"
#include "support/WindowSystem.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/DropDown.h"
#include "ui/GridView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The GL journal window on a small embedded server: four journal codes (one APA, one whose key
// holds a quote, one of blanks only) with balanced entries, active and inactive records and codes,
// three CSI codes and three vendors. Statements sent on the utility database are recorded.
class GLWindow : public ::testing::Test {
protected:
    void SetUp() override {
        server::createDatabases(folder.path());
        serverExecute(
            "INSERT INTO CSICode (CSI_Code, Description) VALUES ('01 11 00', 'Owner''s Representative'),"
            "('03 30 00', 'Cast-in-Place Concrete'), ('09 91 00', 'Painting')");
        serverExecute(
            "INSERT INTO GLVendor (Vendor_ID, Vendor_Name) VALUES ('U0001', 'O''Neil Utilities'),"
            "('10001', 'Atlas Steel'), ('10002', 'Bay Glass')");
        // REV-1's vendor is stored in another letter case than the list has it.
        serverExecute(
            "INSERT INTO JournalCode (JournalID, Code, ActiveStatus, CSI, VendID) VALUES "
            "('ACC-1', 'ACC', 0, 'None', ''), ('ACC''2', 'ACC', 1, '03 30 00', '10001'),"
            "('APA-1', 'APA', 1, 'None', ''), ('REV-1', 'REV', 0, '09 91 00', 'u0001'), ('  ', 'ADJ', 0, "
            "'None', '')");
        const struct {
            int row;
            const char* date;
            const char* journal;
            int seq, line;
            const char *debit, *credit;
            int active;
        } records[] = {
            {2, "2025-03-05", "ACC-1", 1, 1, "100.00", "0", 0},
            {3, "2025-03-05", "ACC-1", 1, 2, "0", "100.00", 1},
            {4, "2025-01-10", "APA-1", 2, 1, "50.00", "0", 1},
            {5, "2025-01-10", "APA-1", 2, 2, "0", "50.00", 0},
            {6, "2025-02-20", "ACC'2", 3, 1, "1234567.50", "0", 1},
            {7, "2025-02-20", "ACC'2", 3, 2, "0", "1234567.50", 1},
            {8, "2025-04-01", "REV-1", 4, 1, "10.25", "0", 0},
            {9, "2025-04-01", "REV-1", 4, 2, "0", "10.25", 1},
        };
        server::EmbeddedSession utility(folder.path(), server::DatabaseId::Utility);
        const auto add = utility.prepare(
            "INSERT INTO GLJRecord (ExcelRow, JournalDate, JournalID, Seq, Line, Debit, Credit, StatusMark, "
            "Account, Fund, Department, Project) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '4100-00', '110', 'D450', "
            "'24-101')");
        for (const auto& r : records)
            add->execute(
                {r.row, r.date, r.journal, r.seq, r.line, money(r.debit), money(r.credit), r.active});
        ASSERT_TRUE(common::StartUp("sqlite:" + folder.path().string(), folder.path().string()));
        recordUtilityCalls(embedded);
        open();
    }

    void TearDown() override {
        window.reset();
        common::CloseDatabases();
        common::globals().UtilityConnection.reset();
    }

    static db::Value money(const char* amount) { return db::Decimal::parse(amount).rescaled(4); }
    // An amount the server summed: a number of currency units, an integer when whole.
    static db::Decimal summed(const db::Value& v) {
        return db::Decimal::parse(v.toString()).rescaled(db::Decimal::kMoneyScale);
    }

    // The utility database through a recorder over the driver.
    void recordUtilityCalls(db::Driver& driver) {
        recorder = std::make_unique<RecordingDriver>(driver);
        common::globals().UtilityDb = db::Database::open(*recorder, common::UtilityDb().connect());
    }

    void open() {
        window = std::make_unique<frmGLProcessor>();
        for (ui::DataGrid* grid : {window->GLJGrid, window->GLJCodeList})
            new QAbstractItemModelTester(grid->view()->model(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal, window.get());
        for (ui::DataControl* d :
             {window->GLData, window->GLStats, window->GLCode, window->CSIData, window->VendorData})
            QObject::connect(d, &ui::DataControl::recordSetChanged, [this] { ++handovers; });
        window->Load();
        window->show();
        ASSERT_TRUE(windowsystem::ready(*window));
        QApplication::processEvents();
    }

    // A statement of another clerk, straight to the server.
    void serverExecute(const std::string& sql) {
        server::EmbeddedSession(folder.path(), server::DatabaseId::Utility).execute(sql);
    }
    // The rows of a statement, each row's values joined by '|'.
    std::vector<std::string> serverRows(const std::string& sql) { return ::serverRows(folder.path(), sql); }

    // The server's own count and sums of the listed records (r) of codes (c) that `where` keeps.
    void expectServerSums(const std::string& where, std::int64_t count, const char* debits,
                          const char* credits) {
        const db::RecordSet rs =
            server::EmbeddedSession(folder.path(), server::DatabaseId::Utility)
                .query(
                    "SELECT COUNT(*), SUM(r.Debit), SUM(r.Credit) FROM GLJRecord r JOIN JournalCode c ON "
                    "c.JournalID = r.JournalID" +
                    where);
        EXPECT_EQ(rs.value(0, 0).integer(), count);
        EXPECT_EQ(summed(rs.value(0, 1)), db::Decimal::parse(debits).rescaled(4));
        EXPECT_EQ(summed(rs.value(0, 2)), db::Decimal::parse(credits).rescaled(4));
    }

    // What the grid shows in a column, row by row.
    static std::vector<std::string> shown(ui::DataGrid* grid, int column) {
        std::vector<std::string> out;
        const QAbstractItemModel* m = grid->view()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out.push_back(m->index(r, column).data().toString().toStdString());
        return out;
    }
    std::vector<std::string> shownTotals() const {
        return {window->txtTransactions->text().toStdString(), window->txtDebits->text().toStdString(),
                window->txtCredits->text().toStdString()};
    }

    // What the window sent since the last call: statement texts (run and prepared), and the runs
    // of prepared statements as "text|value|value".
    std::vector<std::string> sent() { return std::exchange(recorder->statements, {}); }
    std::vector<std::string> runs() {
        std::vector<std::string> out;
        for (const auto& e : std::exchange(recorder->executions, {})) {
            std::string line = e.sql;
            for (const db::Value& v : e.values) line += "|" + v.toString();
            out.push_back(line);
        }
        return out;
    }

    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    static void clickRow(ui::DataGrid* grid, int row, Qt::KeyboardModifiers modifiers = {}) {
        ui::GridView* v = grid->view();
        const QModelIndex index = v->model()->index(row, 2);
        v->scrollTo(index);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, modifiers, v->visualRect(index).center());
    }
    static void clickHeader(ui::DataGrid* grid, int column) {
        QHeaderView* h = grid->view()->horizontalHeader();
        QTest::mouseClick(
            h->viewport(), Qt::LeftButton, {},
            QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    }
    // Opens the drop list and clicks the entry whose first column reads `text`.
    static void choose(ui::DropDown* combo, const QString& text) {
        combo->dropDown();
        ui::GridView* list = combo->listView();
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            const QModelIndex index = list->model()->index(r, 0);
            if (index.data().toString() != text) continue;
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
            return;
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }
    // The grid's row that shows the key in its column.
    static int rowOf(ui::DataGrid* grid, int column, const std::string& key) {
        const auto keys = shown(grid, column);
        const auto at = std::find(keys.begin(), keys.end(), key);
        EXPECT_NE(at, keys.end()) << key;
        return static_cast<int>(at - keys.begin());
    }
    std::string currentCode() const {
        return window->GLCode->currentRow() < 0 ? "none" : window->GLCode->field("JournalID").toString();
    }

    TempFolder folder;
    ScriptedDialogs dialogs;
    server::EmbeddedDriver embedded{folder.path()};
    std::unique_ptr<RecordingDriver> recorder;
    std::unique_ptr<frmGLProcessor> window;
    int handovers = 0;  // record sets handed to the five sources, an emptying included
};

inline const std::vector<std::string> kLoadStatements = {
    "SELECT * FROM VW_GLJ_Download ORDER BY [JournalDate] ASC", "SELECT * FROM VW_GLJStats",
    "SELECT * FROM GLJ_CodeLookup ORDER BY [CODE] ASC", "SELECT * FROM VW_BMGetCSICodes ORDER BY [CSI_Code]",
    "SELECT * FROM VW_GLJVendorList ORDER By [Vendor_Name]"};

// The five statements with the record and code lists in another order.
inline std::vector<std::string> requery(const std::string& records, const std::string& codes,
                                        const std::string& stats = "SELECT * FROM VW_GLJStats") {
    return {"SELECT * FROM VW_GLJ_Download " + records, stats, "SELECT * FROM GLJ_CodeLookup " + codes,
            kLoadStatements[3], kLoadStatements[4]};
}
