#pragma once

#include "db/Value.h"
#include "db/sqlite/Sqlite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// A transaction a group stamp takes: where it is, its key and group, and its stamp before.
struct StampedRow {
    std::int64_t rowid;
    std::string fiscalno, systemCd, batchId;
    std::int64_t detailNum;
    std::int64_t recordId;
    db::Value previous;
};

// The floor of a group stamp, as a client that already knew the rows would do it: in one
// transaction, each row's previous stamp written into a log table as a rollback needs, and the
// row stamped by its rowid, one prepared statement each. The log table is made beside the
// server's own, with the same columns.
class StampFloor {
public:
    explicit StampFloor(db::sqlite::Connection& ledger);
    void stamp(const std::vector<StampedRow>& rows, const db::Value& period);
    // Puts the previous stamps back by rowid, in one transaction.
    void restore(const std::vector<StampedRow>& rows);

private:
    db::sqlite::Connection& ledger_;
};

}  // namespace bench
