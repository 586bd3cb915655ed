// SPBV_GroupStamp over 100,000 ready transactions, mode 0 then mode 2, each beside the floor: the
// same rows updated directly through the SQLite C API, one prepared UPDATE by rowid in one
// transaction, with the server's own connection settings; a stamp's floor also logs each row's
// previous stamp, as a rollback needs.
#include "Bench.h"
#include "StampFloor.h"

#include "db/Value.h"
#include "db/sqlite/Sqlite.h"
#include "server/DemoData.h"
#include "server/EmbeddedServer.h"
#include "server/Schema.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using db::Value;
using db::sqlite::Connection;
using db::sqlite::Statement;
using server::DatabaseId;

// Since n % 5 == 0 marks the ready rows, 100,000 of the 500,000 are ready. Each four ready rows
// share one RecordID, which makes 25,000 groups.
constexpr int kTransactions = 500'000;  // every fifth is ready, in groups of four
constexpr int kRounds = 5;

// Zero-pads value to width characters, so digits(7, 2) is "07" and digits(3, 7) is "0000003".
std::string digits(int value, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

// The ready rows in rowid order.
std::vector<bench::StampedRow> buildServer(const std::filesystem::path& folder) {
    server::createDatabases(folder, false);
    Connection c = server::openServerFile(server::serverFile(folder));
    // The bulk load runs in one transaction with no journal and no syncing. The end of the build
    // switches the file back to WAL before any timing.
    c.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN");
    Statement tr = c.prepare(
        "INSERT INTO PJTRAN (fiscalno, system_cd, batch_id, detail_num, amount, project, vendor_num, "
        "tr_id02, User1) "
        "VALUES (?,?,?,?,?,?,?,?,?)");
    Statement item = c.prepare(
        "INSERT INTO GroupItem (fiscalno, system_cd, batch_id, detail_num, RecordID, TranRow) "
        "VALUES (?,?,?,?,?,?)");
    Statement record = c.prepare("INSERT INTO APDist (RecordID, SumAmount) VALUES (?,?)");
    Statement group =
        c.prepare("INSERT INTO StampGroup (RecordID, Invoice, SVendor) VALUES (?, 'INV', '10001')");
    // A fixed seed makes every build write the same amounts.
    server::DemoRandom random(7);
    std::vector<bench::StampedRow> ready;
    std::int64_t groupSum = 0;
    for (int n = 0; n < kTransactions; ++n) {
        const bool isReady = n % 5 == 0;
        // Ready rows cycle through a NULL, an empty and a blank stamp by n % 3: n = 0 gives NULL,
        // n = 10 gives "" and n = 5 gives "   ". Other rows are already stamped, as n = 1 gets
        // "202302".
        const Value stamp = isReady ? (n % 3 == 0   ? Value()
                                       : n % 3 == 1 ? Value("")
                                                    : Value("   "))
                                    : Value("2023" + digits(1 + n % 12, 2));
        const std::int64_t amount = static_cast<std::int64_t>(random.between(-5000, 900000)) * 100;
        // Keys out of rowid order, as the accounting system's are.
        const std::vector<Value> key = {"20" + digits(10 + n % 15, 2) + digits(1 + n % 12, 2),
                                        n % 2 ? "AP" : "PA", digits(n / 37, 6), n % 37 + 1};
        // bindAll fills positions 1 to 4 with the key, and the chained binds fill positions 5 to
        // 9.
        tr.bindAll(key).bind(5, db::Decimal::money(amount)).bind(6, "24-101").bind(7, "10001");
        tr.bind(8, "INV-" + digits(n, 7)).bind(9, stamp).step();
        tr.reset();
        if (!isReady) continue;
        // Taken before the push, so ready rows 0 to 3 get RecordID 1 and row 4 starts RecordID 2.
        const int recordId = static_cast<int>(ready.size()) / 4 + 1;
        // n + 1 is used as the row's rowid, which holds only while PJTRAN starts empty and numbers
        // its rows in insert order.
        item.bindAll(key).bind(5, recordId).bind(6, n + 1).step();
        item.reset();
        groupSum += amount;
        ready.push_back(
            {n + 1, key[0].text(), key[1].text(), key[2].text(), key[3].integer(), recordId, stamp});
        // After every fourth ready row, that group's APDist sum and StampGroup row are written and
        // the sum starts again. The 100,000 ready rows divide evenly, so no rows are left without
        // a group.
        if (ready.size() % 4 != 0) continue;
        record.bindAll({recordId, db::Decimal::money(groupSum)}).step();
        record.reset();
        group.bindAll({recordId}).step();
        group.reset();
        groupSum = 0;
    }
    c.exec("COMMIT");
    // The indexes are built after the load, so no insert has to maintain them. ANALYZE then gives
    // the planner statistics for the filled tables.
    server::createIndexes(c);
    c.exec("PRAGMA journal_mode=WAL; ANALYZE");
    return ready;
}

// One wall-clock measurement on the steady clock, which system clock changes do not move.
double msOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bench::Registration groupStamp("group-stamp", [](bench::Context& context) {
    const auto folder = context.work() / "group-stamp";
    const std::vector<bench::StampedRow> rows = buildServer(folder);
    server::EmbeddedSession utility(folder, DatabaseId::Utility);
    Connection ledger = server::openServerFile(server::serverFile(folder));
    ledger.exec(server::kConnectionSettings);
    bench::StampFloor floor(ledger);
    const Value period = "202401";
    std::vector<double> stamp, stampFloor, rollback, rollbackFloor;
    // Each stamp is followed by its rollback, and the floor's stamp by its restore, so that every
    // round starts from the rows as the build left them.
    for (int round = 0; round < kRounds; ++round) {
        stamp.push_back(msOf([&] { utility.execute("SPBV_GroupStamp 0,'202401'"); }));
        rollback.push_back(msOf([&] { utility.execute("SPBV_GroupStamp 2"); }));
        stampFloor.push_back(msOf([&] { floor.stamp(rows, period); }));
        rollbackFloor.push_back(msOf([&] { floor.restore(rows); }));
    }
    const std::string count = std::to_string(rows.size()) + " transactions";
    bench::report({"group stamp mode 0, " + count, bench::median(stamp), bench::median(stampFloor), "ms"});
    bench::report({"group stamp rollback mode 2, " + count, bench::median(rollback),
                   bench::median(rollbackFloor), "ms"});
});

}  // namespace
