#pragma once

#include "db/Session.h"

#include <string>
#include <vector>

// What must hold of the stamping groups, their AP records and the auto-batches after every call:
//   - a record an auto-batch holds has every visible transaction of its group stamped;
//   - a record not in a batch is marked only while its group is open, fully stamped and a PO
//     record (E for an item line, P otherwise), and its group is closed only when it is a fully
//     stamped check request;
//   - a batched record's group is closed exactly when its batch is.
// "Fully stamped": at least one visible item, and every visible item's stamp is longer than four
// characters once blanks are removed.
// Returns one line per record that breaks a rule ("RecordID: rule"); empty when all hold.
std::vector<std::string> groupStateViolations(db::Session& utility);

// The auto-batches that hold a transaction the next rollback would take back to no stamp: what
// makes the server refuse that rollback. Empty when the rollback may go ahead, or there is none.
std::vector<std::string> batchesBlockingRollback(db::Session& utility);
