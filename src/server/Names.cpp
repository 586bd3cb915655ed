/*
 * Maps each DatabaseId to its name and back, comparing names through db::foldCase, and builds the
 * paths of the server's files inside a folder.
 */
#include "server/Names.h"

#include "db/Names.h"

namespace server {

std::string_view nameOf(DatabaseId id) {
    switch (id) {
        case DatabaseId::Halvern: return "HALVERN";
        case DatabaseId::Arveline: return "ARVELINE";
        case DatabaseId::Utility: return "VESK_UTIL";
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

std::optional<DatabaseId> databaseNamed(std::string_view name) {
    const std::string folded = db::foldCase(name);
    for (DatabaseId id : kAllDatabases)
        if (db::foldCase(nameOf(id)) == folded) return id;
    return std::nullopt;
}

std::filesystem::path serverFile(const std::filesystem::path& folder) {
    return folder / "bovanel.db";
}

std::filesystem::path formerFileOf(const std::filesystem::path& folder, DatabaseId id) {
    return folder / (std::string(nameOf(id)) + ".db");
}

std::optional<std::filesystem::path> embeddedFolder(std::string_view serverName) {
    // The prefix match is case-sensitive: sqlite:C:/data gives C:/data, while SQLite:C:/data gives
    // nullopt.
    if (serverName.substr(0, kServerPrefix.size()) != kServerPrefix) return std::nullopt;
    return std::filesystem::path(std::string(serverName.substr(kServerPrefix.size())));
}

}  // namespace server
