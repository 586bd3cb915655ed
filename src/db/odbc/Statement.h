#pragma once

#include "db/odbc/OdbcApi.h"
#include "db/odbc/Results.h"

#include <string_view>

namespace db::odbc {

// Runs one statement on a statement handle of its own and reads all of its results.
// queryTimeout in seconds; 0 means no limit.
Outcome runStatement(SQLHDBC connection, std::string_view sql, int queryTimeout, bool wantRows);

}  // namespace db::odbc
