#pragma once

#include "db/sqlite/Sqlite.h"
#include "server/Lexer.h"
#include "server/Schema.h"

#include <vector>

namespace server {

// Types of the result columns that SQLite declares none for, which are computed. A column that
// one of our views computes has the type the view declares for it, when the statement reads it
// from the view; a column the statement computes itself (under whatever alias) is typed by its
// values, never by its name.
db::sqlite::ComputedType computedTypes(const std::vector<Token>& statement, const DatabaseSchema& schema);

}  // namespace server
