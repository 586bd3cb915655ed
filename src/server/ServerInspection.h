#pragma once

#include "db/sqlite/Sqlite.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// What the server's file says of itself, read from its bytes and found cheaply: enough to tell a
// damaged server from a file that never was one, without reading the whole file.
namespace server {

// The fields of an SQLite file's header (its first 100 bytes) that tell its shape and owner.
struct FileHeader {
    bool magic = false;  // starts with "SQLite format 3"
    std::uint32_t pageSize = 0;
    std::uint32_t pageCount = 0;  // as the header counts them; 0 when the count is not valid
    std::uint32_t freelistTrunk = 0;
    std::uint32_t freelistPages = 0;
    std::int32_t layout = 0;  // user_version
    std::int32_t applicationId = 0;
};

// The header as the file holds it; nothing when the file is shorter than one.
std::optional<FileHeader> readHeader(const std::filesystem::path& file);

// Why the file, by its length and its header, is a damaged database; nothing when both are whole.
// The header's count of pages is held against the length only when no log is beside the file:
// a log may hold pages beyond it, and a checkpoint writes the header and the length apart.
std::optional<std::string> shapeDamage(const std::filesystem::path& file);

// Whether the file begins as an SQLite database does, however short it is.
bool beginsAsDatabase(const std::filesystem::path& file);

// Whether the file, or the log beside it, shows that it is or was a Bovanel server: our
// application id in its header, or our tables' definitions in its first pages.
bool showsBovanelServer(const std::filesystem::path& file);

// What can be found cheaply on an open server: the schema read whole, every table and index of
// this layout present, each table's first row and each index's first entry readable. One line a
// problem; empty when none is found.
std::vector<std::string> quickProblems(db::sqlite::Connection& connection);

}  // namespace server
