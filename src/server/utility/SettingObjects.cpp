#include "server/utility/Utility.h"

namespace server::utility {

// The server's own settings: one row. The variance threshold decides when a group blocks a
// stamping; the quick filter says whether the journal views show APA entries.
void addSettings(DatabaseSchema& s) {
    s.tables.push_back(R"(CREATE TABLE Setting (
            ID                INTEGER PRIMARY KEY CHECK (ID = 1),
            VarianceThreshold MONEY   NOT NULL CHECK (VarianceThreshold >= 0),
            GLJQuickFilter    INTEGER NOT NULL CHECK (GLJQuickFilter IN (0, 1))))");
    s.seeds.push_back("INSERT INTO Setting (ID, VarianceThreshold, GLJQuickFilter) VALUES (1, 1, 1)");
}

}  // namespace server::utility
