/*
 * Reads each result of a statement in turn, keeping the first row set when asked for and the first
 * reported change count.
 */
#include "db/odbc/Results.h"

namespace db::odbc {

Outcome readResults(ResultStream& results, bool wantRows) {
    Outcome outcome;
    do {
        if (results.hasColumns()) {
            if (wantRows && !outcome.rows) outcome.rows = results.fetchAll();
        } else if (outcome.rowsChanged < 0) {
            outcome.rowsChanged = results.rowCount();
        }
    } while (results.nextResult());
    return outcome;
}

}  // namespace db::odbc
