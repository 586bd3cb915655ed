#include "StampFloor.h"

#include <stdexcept>
#include <string_view>

namespace bench {

StampFloor::StampFloor(db::sqlite::Connection& ledger) : ledger_(ledger) {
    // The server's own log table, under another name: the floor writes rows of the same shape.
    db::sqlite::Statement own =
        ledger_.prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'StampLogItem'");
    // No row means the server file has no table of that name, so there is nothing to copy the
    // shape from.
    if (!own.step()) throw std::runtime_error("the server has no StampLogItem table");
    std::string sql(own.text(0));
    // Only the first occurrence is replaced, so "CREATE TABLE StampLogItem (...)" becomes "CREATE
    // TABLE IF NOT EXISTS FloorLogItem (...)". A second construction on the same file then does
    // not fail.
    sql.replace(sql.find("StampLogItem"), std::string_view("StampLogItem").size(),
                "IF NOT EXISTS FloorLogItem");
    ledger_.exec(sql);
}

void StampFloor::stamp(const std::vector<StampedRow>& rows, const db::Value& period) {
    db::sqlite::Transaction tx(ledger_);
    // StampID is 1 for every logged row; the six placeholders take the row's key, record and
    // previous stamp in that order.
    db::sqlite::Statement log = ledger_.prepare(
        "INSERT INTO FloorLogItem (StampID, fiscalno, system_cd, batch_id, detail_num, RecordID, PrevUser1) "
        "VALUES (1, ?, ?, ?, ?, ?, ?)");
    db::sqlite::Statement update = ledger_.prepare("UPDATE PJTRAN SET User1 = ?2 WHERE rowid = ?1");
    for (const StampedRow& r : rows) {
        log.bind(1, r.fiscalno).bind(2, r.systemCd).bind(3, r.batchId).bind(4, r.detailNum);
        log.bind(5, r.recordId).bind(6, r.previous).step();
        // The reset lets the same prepared statement run again with the next row's bindings.
        log.reset();
        // Parameters are numbered, so ?1 is the rowid and ?2 the period whatever order they appear
        // in the text.
        update.bind(1, r.rowid).bind(2, period).step();
        update.reset();
    }
    tx.commit();
}

// A row whose previous stamp was null gets NULL back in User1.
void StampFloor::restore(const std::vector<StampedRow>& rows) {
    db::sqlite::Transaction tx(ledger_);
    db::sqlite::Statement update = ledger_.prepare("UPDATE PJTRAN SET User1 = ?2 WHERE rowid = ?1");
    for (const StampedRow& r : rows) {
        update.bind(1, r.rowid).bind(2, r.previous).step();
        update.reset();
    }
    tx.commit();
}

}  // namespace bench
