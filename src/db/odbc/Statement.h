#pragma once

#include "db/odbc/OdbcApi.h"
#include "db/odbc/Results.h"
#include "db/Session.h"

#include <memory>
#include <string_view>

namespace db::odbc {

// Runs one statement on a statement handle of its own and reads all of its results.
// queryTimeout in seconds; 0 means no limit.
Outcome runStatement(SQLHDBC connection, std::string_view sql, int queryTimeout, bool wantRows);

// Runs the statement on a handle of its own and leaves its first result with columns to be read a
// part at a time; the rest of its results are read once that one ends. `owner` keeps the
// connection alive for as long as the reader lives. A statement without such a result gives a
// reader of no fields and no rows.
std::unique_ptr<ResultReader> openResult(std::shared_ptr<const void> owner, SQLHDBC connection,
                                         std::string_view sql, int queryTimeout);

// Prepares the statement once (SQLPrepare) on a handle of its own; each run binds its values
// (SQLBindParameter), executes (SQLExecute) and reads every result. `owner` keeps the connection
// alive for as long as the statement lives.
std::unique_ptr<PreparedStatement> prepareStatement(std::shared_ptr<const void> owner, SQLHDBC connection,
                                                    std::string_view sql, int queryTimeout);

}  // namespace db::odbc
