// The GL journal window on a 1,000,000-transaction server: opening it until it has painted with
// its five sources, beside the five statements read through SQLite's C API; the totals of 10,000
// selected records, beside the same sums over the snapshot's values in a plain loop and beside the
// same statement through SQLite's C API; and setting the status of 10,000 selected records.
#include "Bench.h"
#include "RawSqlite.h"

#include "common/Common.h"
#include "glprocessor/frmGLProcessor.h"
#include "server/EmbeddedServer.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::size_t kSelected = 10'000;
const char* const kSelectedTotals = "SELECT * FROM VW_GLJStats_Selected";
const std::vector<std::string> kStatements = {
    "SELECT * FROM VW_GLJ_Download ORDER BY [JournalDate] ASC", "SELECT * FROM VW_GLJStats",
    "SELECT * FROM GLJ_CodeLookup ORDER BY [CODE] ASC", "SELECT * FROM VW_BMGetCSICodes ORDER BY [CSI_Code]",
    "SELECT * FROM VW_GLJVendorList ORDER By [Vendor_Name]"};

void openJournalWindow() {
    frmGLProcessor window;
    window.Load();
    bench::showUntilReady(window, *window.VendorData);
}

// The flags the scenario changes, kept on one connection and put back when it ends, so that the
// demo server stays as it was for the other scenarios.
class SelectedRecords {
public:
    explicit SelectedRecords(const std::filesystem::path& folder)
        : session_(folder, server::DatabaseId::Utility) {
        session_.execute("CREATE TEMP TABLE KeptRecord AS SELECT ExcelRow, StatusMark FROM GLJRecord");
        session_.execute("CREATE TEMP TABLE KeptCode AS SELECT JournalID, ActiveStatus FROM JournalCode");
        session_.execute("UPDATE GLJRecord SET StatusMark = 0");
        session_.execute("UPDATE JournalCode SET ActiveStatus = 1");
        session_.execute(
            "UPDATE GLJRecord SET StatusMark = 1 WHERE ExcelRow IN (SELECT ExcelRow FROM VW_GLJ_Download "
            "ORDER BY ExcelRow LIMIT " +
            std::to_string(kSelected) + ")");
    }
    ~SelectedRecords() {
        session_.execute(
            "UPDATE GLJRecord SET StatusMark = (SELECT k.StatusMark FROM KeptRecord k WHERE k.ExcelRow = "
            "GLJRecord.ExcelRow)");
        session_.execute(
            "UPDATE JournalCode SET ActiveStatus = (SELECT k.ActiveStatus FROM KeptCode k WHERE k.JournalID "
            "= "
            "JournalCode.JournalID)");
    }

private:
    server::EmbeddedSession session_;
};

void journal(bench::Context& context) {
    const auto folder = context.demoServer(1'000'000);
    SelectedRecords selected(folder);
    if (!common::StartUp("sqlite:" + folder.string(), context.work().string()))
        throw std::runtime_error("the demo server did not open");
    bench::RawSqlite raw(folder, server::DatabaseId::Utility);
    const auto statements = [&] {
        for (const std::string& s : kStatements) raw.readAll(s);
    };
    // The first opening attaches the databases, creates the views and loads the fonts.
    openJournalWindow();
    statements();
    // Taken in turns, so that the load of the machine weighs on both alike.
    std::vector<double> ours, floor;
    for (int i = 0; i < 15; ++i) {
        ours.push_back(bench::medianMs(1, openJournalWindow));
        floor.push_back(bench::medianMs(1, statements));
    }
    bench::report({"GL window to first paint with its five sources", bench::median(ours), bench::median(floor), "ms"});

    frmGLProcessor window;
    window.Load();
    const db::RecordSet& records = window.GLData->recordSet();
    const std::size_t mark = records.fieldIndex("StatusMark"), debit = records.fieldIndex("Debit"),
                      credit = records.fieldIndex("Credit");
    std::vector<std::size_t> rows;
    for (std::size_t r = 0; r < records.rowCount(); ++r)
        if (records.integer(r, mark) == 1) rows.push_back(r);
    if (rows.size() != kSelected)
        throw std::runtime_error("the snapshot does not hold 10,000 selected records");
    std::cerr << "totals of " << rows.size() << " selected records among " << records.rowCount() << "\n";

    // Ours: the statement of the selected totals read into the boxes, as the window reads it.
    const auto totals = [&] {
        window.GLStats->setRecordSet(common::UtilityDb().openRecordSet(kSelectedTotals));
    };
    std::int64_t debits = 0, credits = 0;
    const auto loop = [&] {
        debits = credits = 0;
        for (std::size_t r : rows) {
            debits += records.decimal(r, debit).units;
            credits += records.decimal(r, credit).units;
        }
    };
    std::vector<double> oursTotals, loopFloor, rawFloor;
    for (int i = 0; i < 21; ++i) {
        oursTotals.push_back(bench::medianMs(1, totals) * 1000);
        loopFloor.push_back(bench::medianMs(1, loop) * 1000);
        rawFloor.push_back(bench::medianMs(1, [&] { raw.readAll(kSelectedTotals); }) * 1000);
    }
    if (window.txtTransactions->text() != "10,000" ||
        window.GLStats->field("Total Debits").decimal() != db::Decimal{debits, db::Decimal::kMoneyScale} ||
        window.GLStats->field("Total Credits").decimal() != db::Decimal{credits, db::Decimal::kMoneyScale})
        throw std::runtime_error("the window's totals are not the loop's sums");
    common::CloseDatabases();
    common::globals().UtilityConnection.reset();
    bench::report({"GL totals of 10,000 selected records beside a plain loop over the snapshot",
                   bench::median(oursTotals), bench::median(loopFloor), "us"});
    bench::report({"GL totals of 10,000 selected records beside the same statement through SQLite",
                   bench::median(oursTotals), bench::median(rawFloor), "us"});
}

// Setting the active status of 10,000 records selected in the window, beside one prepared UPDATE
// of the same records by their row, in one transaction. Each round starts with them inactive; the
// flags are as they were at the end.
void statusOfSelected(bench::Context& context) {
    constexpr std::size_t kSelectedRecords = 10'000;
    const auto folder = context.demoServer(1'000'000);
    bench::RawSqlite raw(folder, server::DatabaseId::Utility);
    raw.exec("CREATE TEMP TABLE KeptStatus AS SELECT ExcelRow, StatusMark FROM GLJRecord");
    if (!common::StartUp("sqlite:" + folder.string(), context.work().string()))
        throw std::runtime_error("the demo server did not open");
    {
        frmGLProcessor window;
        window.Load();
        window.GLJGrid->setRowSelection(ui::RowSelection::Several);
        const db::RecordSet& records = window.GLData->recordSet();
        if (records.rowCount() < kSelectedRecords) throw std::runtime_error("the window lists too few records");
        const std::size_t excelRow = records.fieldIndex("ExcelRow");
        db::ParameterRows keys;
        for (std::size_t r = 0; r < kSelectedRecords; ++r) keys.push_back({1, records.value(r, excelRow)});
        const auto inactive = [&] { raw.exec("UPDATE GLJRecord SET StatusMark = 0"); };
        std::vector<double> ours, floor;
        for (int round = 0; round < 7; ++round) {
            inactive();
            window.GLJGrid->clearSelection();
            for (std::size_t r = 0; r < kSelectedRecords; ++r)
                window.GLJGrid->addSelected(static_cast<ui::DataControl::Bookmark>(r));
            ours.push_back(bench::medianMs(1, [&] { window.SetGLJRecordStatus_Multi(1); }));
            if (std::stoul(raw.firstValue("SELECT COUNT(*) FROM GLJRecord WHERE StatusMark = 1")) != kSelectedRecords)
                throw std::runtime_error("the records did not take the status");
            inactive();
            floor.push_back(bench::medianMs(1, [&] {
                raw.runInOneTransaction("UPDATE GLJRecord SET StatusMark = ?1 WHERE ExcelRow = ?2", keys);
            }));
        }
        bench::report({"status of 10,000 selected GL records set in the GL window, beside one UPDATE of them",
                       bench::median(ours), bench::median(floor), "ms"});
    }
    raw.exec(
        "UPDATE GLJRecord SET StatusMark = (SELECT k.StatusMark FROM temp.KeptStatus k WHERE k.ExcelRow = "
        "GLJRecord.ExcelRow)");
    common::CloseDatabases();
    common::globals().UtilityConnection.reset();
}

bench::Registration journalScenario("gl", journal);
bench::Registration statusScenario("gl-status", statusOfSelected);

}  // namespace
