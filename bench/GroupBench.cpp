// The group stamping window on a 1,000,000-transaction server: its opening until it has painted
// its list, beside the window's two statements read through SQLite's C API; and the group stamp,
// beside the same UPDATE with each row's previous stamp logged for a rollback, in one
// transaction, and its rollback beside the UPDATE that puts the stamps back.
#include "Bench.h"
#include "RawSqlite.h"
#include "StampFloor.h"

#include "common/Common.h"
#include "db/sqlite/Sqlite.h"
#include "group/frmGroup.h"
#include "server/EmbeddedServer.h"
#include "server/Schema.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// Ends the loop when the window shows its list: the count is painted last, after the grids.
class ListShown : public QObject {
public:
    ListShown(frmGroup& window, QEventLoop& loop) : window_(window), loop_(loop) {
        window.lblGrpCount->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && window_.GrpDCtrl->hasRecordSet()) loop_.quit();
        return false;
    }

private:
    frmGroup& window_;
    QEventLoop& loop_;
};

void openGroupWindow() {
    QEventLoop loop;
    frmGroup window;
    ListShown shown(window, loop);
    if (!window.Load()) throw std::runtime_error("the window did not load");
    window.show();
    loop.exec();
}

void windowOpening(bench::Context& context) {
    const auto folder = context.demoServer(bench::kCustomerRows);
    if (!common::StartUp("sqlite:" + folder.string(), context.work().string()))
        throw std::runtime_error("the demo server did not open");
    bench::RawSqlite raw(folder, server::DatabaseId::Utility);
    const auto statements = [&] {
        raw.readAll("SELECT * FROM VW_GroupStampReady WHERE length(ltrim(rtrim(PERIODSTAMP))) = 0");
        raw.readAll("SELECT COUNT(*) FROM VW_GroupStampReady WHERE length(ltrim(rtrim(PERIODSTAMP))) = 0");
    };
    // The first opening attaches the databases, creates the views and loads the fonts.
    openGroupWindow();
    statements();
    std::vector<double> ours, floor;
    for (int i = 0; i < 11; ++i) {
        ours.push_back(bench::medianMs(1, openGroupWindow));
        floor.push_back(bench::medianMs(1, statements));
    }
    const std::size_t listed = static_cast<std::size_t>(
        common::UtilityDb()
            .openRecordSet("SELECT COUNT(*) FROM VW_GroupStampReady WHERE LEN(LTRIM(RTRIM(PERIODSTAMP))) = 0")
            .integer(0, 0));
    common::CloseDatabases();
    common::globals().UtilityConnection.reset();
    bench::report({"group window to first paint of its " + std::to_string(listed) + " unstamped rows",
                   bench::median(ours), bench::median(floor), "ms"});
}

// The rows a stamping of mode 0 takes, in rowid order, with their stamps before it.
std::vector<bench::StampedRow> readyRows(server::EmbeddedSession& utility) {
    const db::RecordSet rs =
        utility.query(R"(SELECT t.rowid, t.fiscalno, t.system_cd, t.batch_id, t.detail_num,
       i.RecordID, t.User1
  FROM StampGroup g JOIN GroupItem i ON i.RecordID = g.RecordID AND i.Hidden = 0
  JOIN ARVELINE.PJTRAN t ON t.fiscalno = i.fiscalno AND t.system_cd = i.system_cd AND t.batch_id = i.batch_id
                        AND t.detail_num = i.detail_num
 WHERE g.Status = 'O' AND length(trim(IFNULL(t.User1, ''))) = 0 ORDER BY t.rowid)");
    std::vector<bench::StampedRow> out;
    for (std::size_t r = 0; r < rs.rowCount(); ++r)
        out.push_back({rs.integer(r, 0), std::string(rs.text(r, 1)), std::string(rs.text(r, 2)),
                       std::string(rs.text(r, 3)), rs.integer(r, 4), rs.integer(r, 5), rs.value(r, 6)});
    return out;
}

// On a copy of the demo server, whose groups over the threshold a clerk has hidden.
void stampAndRollback(bench::Context& context) {
    const auto folder = context.work() / "group-stamp-demo";
    std::filesystem::remove_all(folder);
    std::filesystem::copy(context.demoServer(bench::kCustomerRows), folder,
                          std::filesystem::copy_options::recursive);
    server::EmbeddedSession utility(folder, server::DatabaseId::Utility);
    const db::RecordSet over =
        utility.query("SELECT RecordID, RECLOCATOR FROM VW_GroupStampReady WHERE Status = 'Over Threshold'");
    for (std::size_t r = 0; r < over.rowCount(); ++r) {
        std::string locator;
        for (char c : std::string(over.text(r, 1))) locator += c == '\'' ? "''" : std::string(1, c);
        utility.execute("SPBV_SwitchGroupItems 2," + over.value(r, 0).toString() + ",'" + locator + "'");
    }
    const std::vector<bench::StampedRow> rows = readyRows(utility);
    db::sqlite::Connection ledger = server::openServerFile(server::serverFile(folder));
    ledger.exec(server::kConnectionSettings);
    bench::StampFloor floor(ledger);
    const db::Value period = "202512";
    std::vector<double> stamp, stampFloor, rollback, rollbackFloor;
    for (int round = 0; round < 7; ++round) {
        stamp.push_back(bench::medianMs(1, [&] { utility.execute("SPBV_GroupStamp 0,'202512'"); }));
        rollback.push_back(bench::medianMs(1, [&] { utility.execute("SPBV_GroupStamp 2"); }));
        stampFloor.push_back(bench::medianMs(1, [&] { floor.stamp(rows, period); }));
        rollbackFloor.push_back(bench::medianMs(1, [&] { floor.restore(rows); }));
    }
    const std::string count = std::to_string(rows.size()) + " transactions of the 1,000,000 server";
    bench::report({"group stamp, " + count, bench::median(stamp), bench::median(stampFloor), "ms"});
    bench::report(
        {"group stamp rollback, " + count, bench::median(rollback), bench::median(rollbackFloor), "ms"});
}

// Hiding 10,000 selected items of the group window's list, beside one prepared UPDATE of the same
// items by their key, in one transaction. The items are those of the first groups of the list
// that no auto-batch holds; every round starts from the same flags and marks.
void hiding(bench::Context& context) {
    constexpr std::size_t kHidden = 10'000;
    const auto folder = context.work() / "group-hide";
    std::filesystem::remove_all(folder);
    std::filesystem::copy(context.demoServer(bench::kCustomerRows), folder,
                          std::filesystem::copy_options::recursive);
    if (!common::StartUp("sqlite:" + folder.string(), context.work().string()))
        throw std::runtime_error("the demo server did not open");
    {
        frmGroup window;
        if (!window.Load()) throw std::runtime_error("the window did not load");
        window.RefreshData();
        window.Grp01DWGrid->setRowSelection(ui::RowSelection::Several);
        const db::RecordSet& listed = window.GrpDCtrl->recordSet();
        const db::RecordSet batched =
            common::UtilityDb().openRecordSet("SELECT RecordID FROM APDist WHERE Batch_Id IS NOT NULL");
        std::set<std::int64_t> held;
        for (std::size_t r = 0; r < batched.rowCount(); ++r) held.insert(batched.integer(r, 0));
        std::vector<ui::DataControl::Bookmark> chosen;
        db::ParameterRows keys;
        for (std::size_t r = 0; r < listed.rowCount() && chosen.size() < kHidden; ++r) {
            if (held.count(listed.value(r, "RecordID").integer())) continue;
            chosen.push_back(static_cast<ui::DataControl::Bookmark>(r));
            keys.push_back({1, listed.value(r, "FISCALNO"), listed.value(r, "SYSTEM_CD"),
                            listed.value(r, "BATCH_ID"), listed.value(r, "DETAIL_NUM")});
        }
        if (chosen.size() != kHidden)
            throw std::runtime_error("the list holds fewer than 10,000 items to hide");

        // The items are put back through a connection of their own, so that both sides start with
        // their pages to read again, as after another clerk's change.
        bench::RawSqlite raw(folder, server::DatabaseId::Utility);
        bench::RawSqlite restorer(folder, server::DatabaseId::Utility);
        restorer.exec(
            "CREATE TEMP TABLE KeptHidden AS SELECT fiscalno, system_cd, batch_id, detail_num FROM "
            "GroupItem WHERE Hidden = 1");
        restorer.exec(
            "CREATE TEMP TABLE KeptMark (RecordID INTEGER PRIMARY KEY, Mark); INSERT INTO temp.KeptMark "
            "SELECT RecordID, Mark FROM APDist WHERE Mark <> ''");
        const auto restore = [&] {
            restorer.exec(
                "BEGIN; UPDATE GroupItem SET Hidden = 0 WHERE Hidden = 1; "
                "UPDATE GroupItem SET Hidden = 1 WHERE (fiscalno, system_cd, batch_id, detail_num) IN "
                "(SELECT * FROM temp.KeptHidden); "
                "UPDATE APDist SET Mark = (SELECT k.Mark FROM temp.KeptMark k WHERE k.RecordID = "
                "APDist.RecordID) "
                "WHERE RecordID IN (SELECT RecordID FROM temp.KeptMark); COMMIT; PRAGMA "
                "wal_checkpoint(TRUNCATE)");
        };
        std::vector<double> ours, floor;
        for (int round = 0; round < 7; ++round) {
            restore();
            window.Grp01DWGrid->clearSelection();
            for (const auto b : chosen) window.Grp01DWGrid->addSelected(b);
            ours.push_back(bench::medianMs(1, [&] { window.HideSelectedRecords(); }));
            if (std::stoul(
                    restorer.firstValue("SELECT COUNT(*) FROM GroupItem WHERE Hidden = 1 AND (fiscalno, "
                                        "system_cd, batch_id, detail_num) NOT IN (SELECT * FROM "
                                        "temp.KeptHidden)")) < kHidden)
                throw std::runtime_error("the items were not hidden");
            restore();
            floor.push_back(bench::medianMs(1, [&] {
                raw.runInOneTransaction(
                    "UPDATE GroupItem SET Hidden = ?1 WHERE fiscalno = ?2 AND system_cd = ?3 AND batch_id = "
                    "?4 "
                    "AND detail_num = ?5",
                    keys);
            }));
        }
        bench::report({"hiding 10,000 group items selected in the group window, beside one UPDATE of them",
                       bench::median(ours), bench::median(floor), "ms"});
    }
    common::CloseDatabases();
    common::globals().UtilityConnection.reset();
}

bench::Registration windowScenario("group-window", windowOpening);
bench::Registration hideScenario("group-hide", hiding);
bench::Registration stampScenario("group-stamp-demo", stampAndRollback);

}  // namespace
