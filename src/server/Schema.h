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

// A view of the server. Views may read all three databases, so every handle creates those of its
// own database as temporary views when it opens (SQLite keeps a stored view inside its file).
struct ViewDef {
    std::string name;
    std::string select;
    // Types of the columns that the view computes: SQLite declares none for an expression.
    std::vector<db::Field> computed;
};

struct DatabaseSchema {
    std::vector<std::string> tables;   // CREATE TABLE statements
    std::vector<std::string> indexes;  // CREATE INDEX statements
    std::vector<ViewDef> views;
    ProcedureRegistry procedures;
    std::vector<std::string> seeds;  // rows a new database starts with (INSERT statements)

    std::optional<db::Field> computedField(std::string_view column) const;
};

const DatabaseSchema& schemaOf(DatabaseId id);

// A project transaction's locator (RECLOCATOR): its key in one text, from the columns of the
// transaction table under alias t.
std::string locatorOf(std::string_view t);

// Each database's own part, one source file each.
DatabaseSchema halvernSchema();
DatabaseSchema arvelineSchema();
DatabaseSchema utilitySchema();

// Creates the three database files with their tables in FOLDER (which must not hold them yet).
// Without indexes, for a bulk load that creates them afterwards with createIndexes.
void createDatabases(const std::filesystem::path& folder, bool withIndexes = true);
void createIndexes(db::sqlite::Connection& connection, DatabaseId id);

}  // namespace server
