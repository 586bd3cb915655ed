#pragma once

#include "db/RecordSet.h"
#include "db/sqlite/Sqlite.h"
#include "server/Names.h"
#include "server/Procedures.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// A view of the server. Every handle creates those of its own database as temporary views at its
// first statement, so that the views always are those of the running code.
struct ViewDef {
    std::string name;
    std::string select;
    // Types of the columns that the view computes: SQLite declares none for an expression.
    // Every computed column is listed.
    std::vector<db::Field> computed;
};

struct DatabaseSchema {
    std::vector<std::string> tables;   // CREATE TABLE statements
    std::vector<std::string> indexes;  // CREATE INDEX statements
    std::vector<ViewDef> views;
    ProcedureRegistry procedures;
    std::vector<std::string> seeds;  // rows a new database starts with (INSERT statements)
};

const DatabaseSchema& schemaOf(DatabaseId id);

// A project transaction's locator (RECLOCATOR): its key in one text, from the columns of the
// transaction table under alias t, compared as the server's text is.
std::string locatorOf(std::string_view t);

// Each database's own part, one source file each.
DatabaseSchema halvernSchema();
DatabaseSchema arvelineSchema();
DatabaseSchema utilitySchema();

// Creates an empty server, the three databases with their tables, in FOLDER (which must not
// hold one yet). Without indexes, for a bulk load that creates them afterwards with createIndexes,
// which also adds the triggers that round amounts.
void createDatabases(const std::filesystem::path& folder, bool withIndexes = true);
void createIndexes(db::sqlite::Connection& connection);
// The same within the caller's transaction.
void addIndexesAndTriggers(db::sqlite::Connection& connection);
// Throws when FOLDER holds a server, of this layout or the former one.
void requireNoServer(const std::filesystem::path& folder);

}  // namespace server
