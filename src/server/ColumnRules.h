#pragma once

#include "db/sqlite/Sqlite.h"

#include <string>
#include <string_view>

namespace server {

// What SQL Server's column types enforce and SQLite's do not.
//
// A column of text compares as the server's collation (kCollation) does, a CHAR(n) or VARCHAR(n)
// column holds at most n characters, and a MONEY or DECIMAL column a number it keeps exactly
// (money below 10^11, DECIMAL(p,s) below 10^(p-s), at most 15 digits): the CREATE TABLE
// statement with the collation and those checks added to its columns.
std::string withColumnRules(std::string_view createTable);

// The condition, in SQL over the column's quoted name, that a value of a column of that declared
// type breaks: a text longer than its CHAR(n) or VARCHAR(n), an amount its MONEY or DECIMAL does
// not hold exactly (more places than its scale, or beyond its range). Empty for other types.
std::string typeViolation(const std::string& column, std::string_view declared);

// A MONEY column holds currency units at four places, a DECIMAL(p,s) column at s places: a value
// written with more places is rounded, as SQL Server rounds it. Creates the triggers that do so
// for every table of the file; after a bulk load, like the indexes.
void createRoundingTriggers(db::sqlite::Connection& connection);

}  // namespace server
