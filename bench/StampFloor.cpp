#include "StampFloor.h"

namespace bench {

StampFloor::StampFloor(db::sqlite::Connection& ledger) : ledger_(ledger) {
    ledger_.exec(R"(CREATE TABLE IF NOT EXISTS FloorLogItem (
            ItemID     INTEGER  PRIMARY KEY,
            StampID    INTEGER  NOT NULL,
            fiscalno   CHAR(6)  NOT NULL COLLATE RTRIM,
            system_cd  CHAR(2)  NOT NULL COLLATE RTRIM,
            batch_id   CHAR(10) NOT NULL COLLATE RTRIM,
            detail_num INTEGER  NOT NULL,
            RecordID   INTEGER  NOT NULL,
            PrevUser1  CHAR(30)))");
}

void StampFloor::stamp(const std::vector<StampedRow>& rows, const db::Value& period) {
    db::sqlite::Transaction tx(ledger_);
    db::sqlite::Statement log = ledger_.prepare(
        "INSERT INTO FloorLogItem (StampID, fiscalno, system_cd, batch_id, detail_num, RecordID, PrevUser1) "
        "VALUES (1, ?, ?, ?, ?, ?, ?)");
    db::sqlite::Statement update = ledger_.prepare("UPDATE PJTRAN SET User1 = ?2 WHERE rowid = ?1");
    for (const StampedRow& r : rows) {
        log.bind(1, r.fiscalno).bind(2, r.systemCd).bind(3, r.batchId).bind(4, r.detailNum);
        log.bind(5, r.recordId).bind(6, r.previous).step();
        log.reset();
        update.bind(1, r.rowid).bind(2, period).step();
        update.reset();
    }
    tx.commit();
}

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
