#pragma once

#include "db/sqlite/Sqlite.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace server {

// The server's file says what it is: our application id from its creation, and the layout
// version once it is complete. A file without both is no server (an interrupted build, say).
inline constexpr int kApplicationId = 0x42564E4C;  // "BVNL"
inline constexpr int kLayoutVersion = 2;

struct OpenedServer {
    db::sqlite::Connection connection;
    bool readOnly = false;  // the user may not write the folder: reads only
};

// Opens the server kept in FOLDER. Refuses, with a message naming the folder or the file and
// saying what to do: a missing folder or file, the former layout, an empty, foreign, unfinished
// or damaged file, and a folder on a network file system (WAL needs every process on one host).
OpenedServer openServer(const std::filesystem::path& folder);

// Refuses a folder on a network file system, saying why.
void requireLocal(const std::filesystem::path& folder);

// Creates the server's file at PATH with the tables of the three databases, stamped with our
// application id but not yet finished. Without indexes, for a bulk load that adds them later.
db::sqlite::Connection createServerFile(const std::filesystem::path& path, bool withIndexes);
// Marks the file complete: from now on it opens as a server.
void finishServerFile(db::sqlite::Connection& connection);

// The name of a network file system from its statfs magic number, or nothing for a local one.
std::optional<std::string_view> networkFileSystem(unsigned long magic);

}  // namespace server
