#pragma once

#include <sqlite3.h>

namespace server {

// SQL Server's functions that the client's statements use and SQLite lacks, SUM exact for money,
// and CLIENT_ID(): the text that names this process among all that share the server's folder.
void registerFunctions(sqlite3* db);

}  // namespace server
