#pragma once

#include "db/RecordSet.h"
#include "db/Value.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// The values of a batch: one row of values for each run of a prepared statement.
using ParameterRows = std::vector<std::vector<Value>>;
// Told now and then how many rows of a batch are done, so that a window can show it and paint.
using BatchProgress = std::function<void(std::size_t done, std::size_t total)>;

// A statement prepared once and run many times, each time with values bound to its ? markers.
// Each run is a statement of its own: with the connection's autocommit, what one run changed
// stays whatever a later run does.
class PreparedStatement {
public:
    virtual ~PreparedStatement() = default;
    // Binds the values to the markers, in order, and runs the statement to its end; returns the
    // rows it changed, or -1 when the server does not say. A count of values other than the
    // count of markers throws db::Error, and nothing runs.
    virtual long long execute(const std::vector<Value>& values) = 0;
    // Runs the statement once for each row of values, all runs in one transaction: either every
    // run takes effect, or none does when one fails (the error is that run's) or the process ends
    // before the last. Without `progress` the rows travel to the server together, in one round
    // trip where the backend allows; with it, in parts of about a tenth of a second each, with
    // `progress` told between them. Returns the rows changed in all, or -1 when the server does
    // not say. A row with another count of values than markers throws db::Error, and nothing runs.
    virtual long long executeBatch(const ParameterRows& rows, const BatchProgress& progress = {}) = 0;
};

// One open connection of a backend. Every call reads all results of the statement to the end,
// so the connection is free for the next statement when it returns.
class Session {
public:
    virtual ~Session() = default;

    // Runs the statement as the server reads it; returns the rows of its first result that has
    // columns (an empty snapshot when none has).
    virtual RecordSet query(std::string_view sql) = 0;
    // Runs the statement; returns the rows it changed, or -1 when the server does not say.
    virtual long long execute(std::string_view sql) = 0;
    // Runs a query and leaves its first result with columns to be read a part at a time, the
    // connection busy with it until the reader has read it to the end or is gone. nullptr when the
    // statement is not one the backend reads that way (a procedure call, several statements):
    // the caller then runs it with query().
    virtual std::unique_ptr<ResultReader> openReader(std::string_view sql) {
        (void)sql;
        return nullptr;
    }
    // Prepares the statement once for many runs. It keeps the connection it was prepared on for
    // as long as it lives, and runs with the query time-out set when it was prepared.
    virtual std::unique_ptr<PreparedStatement> prepare(std::string_view sql) = 0;
    // Seconds; 0 means no limit.
    virtual void setQueryTimeout(int seconds) = 0;
};

// Opens sessions from connect strings.
class Driver {
public:
    virtual ~Driver() = default;
    // loginTimeout in seconds; 0 means no limit.
    virtual std::unique_ptr<Session> connect(const std::string& connectString, int loginTimeout) = 0;
};

}  // namespace db
