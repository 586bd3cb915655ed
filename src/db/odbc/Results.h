#pragma once

#include "db/RecordSet.h"

#include <optional>

namespace db::odbc {

// The results of one executed statement, in the order the server sends them: SQL Server
// procedures report row counts, and messages, before their rows.
class ResultStream {
public:
    virtual ~ResultStream() = default;
    virtual bool hasColumns() = 0;
    // Rows the current result changed; -1 when it does not say.
    virtual long long rowCount() = 0;
    virtual RecordSet fetchAll() = 0;
    // Moves to the next result, discarding what is left of this one; false after the last.
    virtual bool nextResult() = 0;
};

struct Outcome {
    std::optional<RecordSet> rows;  // the first result that has columns, when asked for
    long long rowsChanged = -1;     // the first count reported by a result without columns
};

// Reads every result to the end, so that the connection is free for the next statement; a
// pending result would make it "busy with results for another hstmt".
Outcome readResults(ResultStream& results, bool wantRows);

}  // namespace db::odbc
