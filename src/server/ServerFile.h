#pragma once

#include "db/Error.h"
#include "db/sqlite/Sqlite.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The server's file says what it is: our application id from its creation, and the layout
// version once it is complete. A file without both is no server (an interrupted build, say).
inline constexpr int kApplicationId = 0x42564E4C;  // "BVNL"
inline constexpr int kLayoutVersion = 3;
// The layout before, which compared text by its characters' codes: opened as it stands where it
// cannot be converted, converted where it can.
inline constexpr int kFormerLayoutVersion = 2;

// The refusal of a folder that holds no server, or only an unfinished one: the only cases where
// creating it there again loses nothing.
class NoServer : public db::Error {
public:
    using db::Error::Error;
};

struct OpenedServer {
    db::sqlite::Connection connection;
    // Why the server is open for reading only ("this user may not write its folder"); empty
    // when it may be written.
    std::string readOnlyBecause;
    // Why the server still has the former layout, whose text compares by its characters' codes
    // ("it is open for reading only"); empty when it has this one.
    std::string formerLayoutBecause;
};

// Reading the schema finds a damaged one at once; SchemaCheck::AtFirstStatement leaves that
// reading, and so the damage, to the connection's first statement.
enum class SchemaCheck { AtOpen, AtFirstStatement };
// A server of the former layout that may be written is converted as it opens, unless the one who
// opens it only looks.
enum class FormerLayout { Convert, Leave };

// Opens the server kept in FOLDER, waiting out a lock held by another process for `wait` (a
// negative wait has no limit), as a statement does. Refuses, with a message naming the folder or
// the file and the cause: NoServer for a missing folder or file, an empty file or an unfinished
// server, with how to create it; a foreign file, another layout or version likewise, with how to
// create it again; and, with no such advice, a busy file (with the time waited), one the user may
// not read, an I/O error, a full disk, a damaged file, a file that is no regular file, and a
// folder on a network file system (WAL needs every process on one host).
//
// A server of the former layout is converted in one transaction, which another process that
// opens it meanwhile waits for: its tables are made again with this layout's columns and their
// rows copied. Should that fail (two keys that differ only in letter case, say), nothing changes
// and the server opens as it stands.
OpenedServer openServer(const std::filesystem::path& folder, std::chrono::milliseconds wait,
                        SchemaCheck check = SchemaCheck::AtOpen, FormerLayout former = FormerLayout::Convert);

// Refuses a folder on a network file system, saying why.
void requireLocal(const std::filesystem::path& folder);

// The refusal of a file that is, or was, a server of ours and is no longer whole: what is wrong,
// and how to look into it and restore it; never the advice to make it again, which would lose it.
std::string damagedText(const std::filesystem::path& folder, const std::string& why);
// Why a write found no room, in facts: the free space of the server's disk and of SQLite's
// temporary folder, and the process's file-size limit when it has one.
std::string noRoomText(const std::filesystem::path& folder);

// Whether the connection's path names another file than the one it opened: a replacement took its
// place. Such a connection closes without writing anything beside that path.
bool hasMoved(sqlite3* connection);
// SQLite's defensive mode: no writing of the schema, no turning the journal off, no writing of
// shadow tables, whatever a client's statement asks.
void defend(db::sqlite::Connection& connection);

// For tests: called between a connection's opening of the server's file and its first read, where
// a replacement of the file by another process would otherwise have to be waited for.
extern std::function<void()> afterFileOpenedForTests;

// Creates the server's file at PATH with the tables of the three databases, stamped with our
// application id but not yet finished. Without indexes, for a bulk load that adds them later.
// Every connection to a server's file compares text as the server does (registerCollation).
db::sqlite::Connection createServerFile(const std::filesystem::path& path, bool withIndexes);
// Marks the file complete: from now on it opens as a server.
void finishServerFile(db::sqlite::Connection& connection);
// A plain connection to the server's file, for what works on the file itself beside the server's
// own code (demo data, tests, benchmarks); it compares text as the server does.
db::sqlite::Connection openServerFile(const std::filesystem::path& file);

// How long a replacement (init --force, restore) waits for other processes to leave the server.
inline constexpr std::chrono::seconds kReplaceWait{10};

// A server being built or restored in FOLDER lives in FOLDER/.building-PID until it is complete.
inline constexpr std::string_view kBuildPrefix = ".building-";
// Removes what builds interrupted by the end of their process left in FOLDER, then makes this
// process's building folder afresh and returns it.
std::filesystem::path freshBuildingFolder(const std::filesystem::path& folder);

// A file's identity on its file system: whether a path still names the file it named.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// None when no file stands there.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

// The server in FOLDER held for replacing: no other process may use it meanwhile (refused when
// one keeps it open past `wait`), and its log is written into the file, so that the file alone is
// the whole former server until the new one takes its place in one step. Whatever stops the
// replacement leaves the former server or the new one, each whole. A log that cannot be written
// into a damaged or foreign file is moved into ASIDE.
//
// FORMER is what stood in the server's place when the work began (identityOf), none when nothing
// did: only that is replaced. A file that took its place meanwhile (another init or restore) is
// refused and left as it is: of two, one is refused.
class ServerReplacement {
public:
    ServerReplacement(const std::filesystem::path& folder, const std::filesystem::path& aside,
                      std::chrono::milliseconds wait, std::optional<FileIdentity> former);
    // Moves the finished file BUILT into place.
    void replaceWith(const std::filesystem::path& built);

private:
    std::filesystem::path folder_;
    bool replacing_ = false;         // a file stood in the server's place
    db::sqlite::Connection former_;  // holds the former file's lock until it is replaced
};

// The name of a network file system from its statfs magic number, or nothing for a local one.
std::optional<std::string_view> networkFileSystem(unsigned long magic);

}  // namespace server
