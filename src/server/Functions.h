#pragma once

#include <sqlite3.h>

namespace server {

// SQL Server's functions that the client's statements use and SQLite lacks.
void registerFunctions(sqlite3* db);

}  // namespace server
