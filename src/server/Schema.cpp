#include "server/Schema.h"

#include "db/Error.h"
#include "db/sqlite/Sqlite.h"

namespace server {

std::optional<db::Field> DatabaseSchema::computedField(std::string_view column) const {
    const std::string folded = db::foldCase(column);
    for (const ViewDef& v : views)
        for (const db::Field& f : v.computed)
            if (db::foldCase(f.name) == folded) return db::Field{std::string(column), f.type, f.scale};
    return std::nullopt;
}

std::string locatorOf(std::string_view t) {
    const std::string a(t);
    return a + ".fiscalno || '|' || " + a + ".system_cd || '|' || " + a + ".batch_id || '|' || " + a +
           ".detail_num";
}

const DatabaseSchema& schemaOf(DatabaseId id) {
    static const DatabaseSchema halvern = halvernSchema();
    static const DatabaseSchema arveline = arvelineSchema();
    static const DatabaseSchema utility = utilitySchema();
    switch (id) {
        case DatabaseId::Halvern: return halvern;
        case DatabaseId::Arveline: return arveline;
        case DatabaseId::Utility: break;
    }
    return utility;
}

void createIndexes(db::sqlite::Connection& connection, DatabaseId id) {
    db::sqlite::Transaction tx(connection);
    for (const std::string& ddl : schemaOf(id).indexes) connection.exec(ddl);
    tx.commit();
}

void createDatabases(const std::filesystem::path& folder, bool withIndexes) {
    std::filesystem::create_directories(folder);
    for (DatabaseId id : kAllDatabases) {
        const auto path = fileOf(folder, id);
        if (std::filesystem::exists(path))
            throw db::Error("the server's folder already holds " + path.string());
        auto c = db::sqlite::Connection::open(path.string(), true);
        c.exec("PRAGMA journal_mode=WAL");
        {
            db::sqlite::Transaction tx(c);
            for (const std::string& ddl : schemaOf(id).tables) c.exec(ddl);
            for (const std::string& seed : schemaOf(id).seeds) c.exec(seed);
            tx.commit();
        }
        if (withIndexes) createIndexes(c, id);
    }
}

}  // namespace server
