/*
 * Builds and hands out the schemas of the server's databases and creates new servers. Each
 * database's schema is built on first request and kept for the process. Creating a server first
 * refuses a folder that already holds one, then makes the folder and writes the server file.
 * Indexes and rounding triggers can be added later, in one transaction.
 */
#include "server/Schema.h"

#include "db/Error.h"
#include "db/Names.h"
#include "db/sqlite/Sqlite.h"
#include "server/Collation.h"
#include "server/ColumnRules.h"
#include "server/ServerFile.h"

namespace server {

// For example, alias t gives (t.fiscalno || '|' || t.system_cd || '|' || t.batch_id || '|' ||
// t.detail_num) COLLATE followed by kCollation. The four key columns are joined with '|' into one
// text.
std::string locatorOf(std::string_view t) {
    const std::string a(t);
    return "(" + a + ".fiscalno || '|' || " + a + ".system_cd || '|' || " + a + ".batch_id || '|' || " + a +
           ".detail_num) COLLATE " + kCollation;
}

const DatabaseSchema& schemaOf(DatabaseId id) {
    // Function-local statics are each built once, on the first call, and shared by every later
    // call.
    static const DatabaseSchema halvern = halvernSchema();
    static const DatabaseSchema arveline = arvelineSchema();
    static const DatabaseSchema utility = utilitySchema();
    switch (id) {
        case DatabaseId::Halvern: return halvern;
        case DatabaseId::Arveline: return arveline;
        // Utility leaves the switch, so it, and any value outside the listed ones, gets the
        // utility schema.
        case DatabaseId::Utility: break;
    }
    return utility;
}

void createIndexes(db::sqlite::Connection& connection) {
    // The commit runs only after every index of every database and every trigger has been created.
    db::sqlite::Transaction tx(connection);
    addIndexesAndTriggers(connection);
    tx.commit();
}

void addIndexesAndTriggers(db::sqlite::Connection& connection) {
    for (DatabaseId id : kAllDatabases)
        for (const std::string& ddl : schemaOf(id).indexes) connection.exec(ddl);
    createRoundingTriggers(connection);
}

void requireNoServer(const std::filesystem::path& folder) {
    for (const auto& file :
         {serverFile(folder), formerFileOf(folder, DatabaseId::Halvern),
          formerFileOf(folder, DatabaseId::Arveline), formerFileOf(folder, DatabaseId::Utility)})
        if (std::filesystem::exists(file))
            throw db::Error("the folder " + folder.string() + " already holds a server (" +
                            file.filename().string() + "); use --force to replace it");
}

void createDatabases(const std::filesystem::path& folder, bool withIndexes) {
    // Checked before anything is created, so a refused folder is left as it was.
    requireNoServer(folder);
    std::filesystem::create_directories(folder);
    db::sqlite::Connection c = createServerFile(serverFile(folder), withIndexes);
    finishServerFile(c);
}

}  // namespace server
