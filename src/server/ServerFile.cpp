#include "server/ServerFile.h"

#include "db/Error.h"
#include "db/Names.h"
#include "server/Collation.h"
#include "server/ColumnRules.h"
#include "server/Names.h"
#include "server/Schema.h"
#include "server/ServerInspection.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace server {
namespace {

using db::sqlite::Connection;

// Only for what is certainly no server of ours: creating it again loses nothing of one.
std::string again(const std::filesystem::path& folder) {
    return "create it again with: bovanel-db init \"" + folder.string() + "\" --force";
}

[[noreturn]] void refuse(const std::string& why) {
    throw db::Error(why);
}

}  // namespace

void requireLocal(const std::filesystem::path& folder) {
#ifdef __linux__
    struct statfs fs {};
    if (statfs(folder.c_str(), &fs) != 0) return;
    if (const auto name = networkFileSystem(static_cast<unsigned long>(fs.f_type)))
        refuse("The embedded server in " + folder.string() + " is on a network file system (" +
               std::string(*name) +
               "). Its write-ahead log needs every process that shares it on one host, which a network "
               "share cannot promise: keep the folder on a local disk.");
#else
    (void)folder;
#endif
}

namespace {

using Clock = std::chrono::steady_clock;

// A process that keeps losing its file to replacements gives up after so many.
constexpr int kOpeningAttempts = 5;

bool writable(const std::filesystem::path& p) {
    return faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0;
}

bool readable(const std::filesystem::path& p) {
    return faccessat(AT_FDCWD, p.c_str(), R_OK, AT_EACCESS) == 0;
}

bool present(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

std::uintmax_t sizeOr0(const std::filesystem::path& p) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    return ec ? 0 : size;
}

std::filesystem::path beside(const std::filesystem::path& file, const char* suffix) {
    return file.string() + suffix;
}

// What stands where a file should be, when it is none.
std::string kindOf(std::filesystem::file_type type) {
    switch (type) {
        case std::filesystem::file_type::directory: return "a directory";
        case std::filesystem::file_type::fifo: return "a FIFO";
        case std::filesystem::file_type::socket: return "a socket";
        case std::filesystem::file_type::character: return "a character device";
        case std::filesystem::file_type::block: return "a block device";
        case std::filesystem::file_type::regular: return "a regular file";
        default: return "no regular file";
    }
}

std::string seconds(Clock::duration d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", std::chrono::duration<double>(d).count());
    return text;
}

// A failure of SQLite on the server's file, in words that name the file and the cause.
std::string failureOf(const std::filesystem::path& folder, const db::Error& e, Clock::duration waited) {
    const std::string file = serverFile(folder).string();
    const auto code = static_cast<int>(e.nativeCode());
    const std::string why = std::string(" (") + e.what() + ")";
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return file + " is in use: another process kept it locked for the " + seconds(waited) +
                   " seconds this one waited" + why + "; try again when it is free.";
        case SQLITE_CORRUPT: return damagedText(folder, e.what());
        case SQLITE_FULL: return file + " cannot be opened: " + noRoomText(folder) + ".";
        case SQLITE_CANTOPEN: return file + " cannot be opened" + why + ".";
        case SQLITE_IOERR: {
            const bool sharedMemory = code >= SQLITE_IOERR_SHMOPEN && code <= SQLITE_IOERR_SHMMAP;
            return (sharedMemory ? beside(serverFile(folder), "-shm").string() : file) +
                   " cannot be read or written" + why + ".";
        }
        case SQLITE_READONLY:
            return file +
                   " cannot be read: its log must first be recovered, which needs a user who may write " +
                   folder.string() + why + ".";
        default: return file + " cannot be read" + why + ".";
    }
}

// Why the server must be opened for reading only, if it must: the user may not write its folder,
// its file, or a file beside it.
std::string readOnlyBecause(const std::filesystem::path& folder, const std::filesystem::path& file) {
    if (!writable(folder)) return "this user may not write its folder";
    for (const auto& p : {file, beside(file, "-wal"), beside(file, "-shm"), beside(file, "-queue")})
        if (present(p) && !writable(p)) return "this user may not write " + p.string();
    return {};
}

// Without the right to write, the shared-memory index of the log cannot be made. When no log is
// left over, the file alone is the whole database and is read as immutable; a left-over log is
// read through its existing index, or, when there is none, into this connection's own memory,
// which needs the file to itself (hence no locks: nobody may write here anyway).
Connection openForReading(const std::filesystem::path& file) {
    if (sizeOr0(beside(file, "-wal")) > 0) {
        if (present(beside(file, "-shm")))
            return Connection::openWithFlags(file.string(), SQLITE_OPEN_READONLY);
        Connection c = Connection::openWithFlags(file.string(), SQLITE_OPEN_READONLY, "unix-none");
        c.exec("PRAGMA locking_mode=EXCLUSIVE");
        return c;
    }
    std::string uri = "file:";
    for (char c : file.string()) {
        if (c == '?' || c == '#' || c == '%') {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[static_cast<unsigned char>(c) >> 4];
            uri += hex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    return Connection::openWithFlags(uri + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

int pragmaValue(Connection& c, const char* pragma) {
    db::sqlite::Statement s = c.prepare(std::string("PRAGMA ") + pragma);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

void setWait(Connection& c, std::chrono::milliseconds wait) {
    const bool unlimited = wait.count() < 0 || wait.count() > INT_MAX;
    sqlite3_busy_timeout(c.get(), unlimited ? INT_MAX : static_cast<int>(wait.count()));
}

// The server's file and the files SQLite and the queue keep beside it must be files: anything
// else in their place is named, not opened (a FIFO would block the opening for good).
void requireFiles(const std::filesystem::path& folder, const std::filesystem::path& file) {
    std::error_code ec;
    const auto type = std::filesystem::status(file, ec).type();
    if (ec) refuse(file.string() + " cannot be reached (" + ec.message() + ").");
    if (type != std::filesystem::file_type::regular)
        refuse(file.string() + " is " + kindOf(type) + ", not a file: " + folder.string() +
               " holds no embedded server.");
    struct Beside {
        const char* suffix;
        const char* holds;
    };
    for (const Beside& b : {Beside{"-wal", "its log"}, Beside{"-shm", "its log's shared memory"},
                            Beside{"-queue", "its queue of writers"}}) {
        const auto p = beside(file, b.suffix);
        const auto t = std::filesystem::status(p, ec).type();
        if (t != std::filesystem::file_type::not_found && t != std::filesystem::file_type::regular)
            refuse(p.string() + " is " + kindOf(t) + ", not a file: the server keeps " + b.holds +
                   " there. Remove it, then open the server again.");
    }
    if (!readable(file))
        refuse(file.string() + " cannot be read: this user may not read it (permission denied).");
}

// The name of the table a CREATE TABLE statement makes.
std::string tableNamed(std::string_view ddl) {
    const auto head = ddl.find("TABLE") + 5;
    const auto start = ddl.find_first_not_of(" \t\r\n", head);
    return std::string(ddl.substr(start, ddl.find_first_of(" \t\r\n(", start) - start));
}

// Makes the table again with this layout's columns, its rows (and their rowids) copied.
void rebuildTable(Connection& c, const std::string& ddl) {
    const std::string table = tableNamed(ddl);
    const std::string fresh = "bovanel_converting";
    std::string renamed = ddl;
    renamed.replace(renamed.find(table, renamed.find("TABLE")), table.size(), fresh);
    c.exec(withColumnRules(renamed));
    std::string columns;
    int keys = 0;
    bool integerKey = false;
    {
        db::sqlite::Statement info = c.prepare("SELECT name, type, pk FROM pragma_table_info(?1)");
        info.bind(1, fresh);
        while (info.step()) {
            columns += (columns.empty() ? "" : ", ") + std::string("\"") + std::string(info.text(0)) + "\"";
            if (info.integer(2) > 0) {
                ++keys;
                integerKey = db::foldCase(info.text(1)) == "integer";
            }
        }
    }
    const bool withoutRowid = db::foldCase(ddl).find("without rowid") != std::string::npos;
    // A rowid that no INTEGER PRIMARY KEY names is kept too: GroupItem.TranRow remembers it.
    const std::string copied = (withoutRowid || (keys == 1 && integerKey) ? "" : "rowid, ") + columns;
    try {
        c.exec("INSERT INTO " + fresh + " (" + copied + ") SELECT " + copied + " FROM " + table);
    } catch (const db::Error& e) {
        std::string why = e.what();
        for (auto at = why.find(fresh); at != std::string::npos; at = why.find(fresh, at))
            why.replace(at, fresh.size(), table);
        throw db::Error(why, e.sqlState(), e.nativeCode());
    }
    c.exec("DROP TABLE " + table);
    c.exec("ALTER TABLE " + fresh + " RENAME TO " + table);
}

// Converts a server of the former layout in one transaction; returns why it could not, empty
// once it has (or another process has meanwhile). A process tries a file once.
std::string convertFormerLayout(Connection& c, const std::filesystem::path& file) {
    static std::mutex guard;
    static std::map<std::string, std::string> failed;
    const std::lock_guard lock(guard);
    std::error_code ec;
    const std::string key = std::filesystem::weakly_canonical(file, ec).string();
    if (const auto known = failed.find(key); known != failed.end()) return known->second;
    try {
        db::sqlite::Transaction tx(c);
        if (pragmaValue(c, "user_version") != kFormerLayoutVersion) return {};
        for (DatabaseId id : kAllDatabases)
            for (const std::string& ddl : schemaOf(id).tables) rebuildTable(c, ddl);
        addIndexesAndTriggers(c);
        // The planner's statistics went with the tables.
        c.exec("ANALYZE");
        c.exec("PRAGMA user_version=" + std::to_string(kLayoutVersion));
        tx.commit();
        return {};
    } catch (const db::Error& e) {
        return failed[key] = std::string("it could not be converted (") + e.what() + ")";
    }
}

}  // namespace

namespace {

std::string megabytes(std::uintmax_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::string freeSpace(const std::filesystem::path& folder) {
    struct statvfs fs {};
    if (statvfs(folder.c_str(), &fs) != 0) return "an unknown amount";
    return megabytes(static_cast<std::uintmax_t>(fs.f_bavail) * fs.f_frsize);
}

// Where SQLite writes its temporary files (sorts and large statements): as it looks for it.
std::filesystem::path temporaryFolder() {
    if (const char* named = std::getenv("SQLITE_TMPDIR")) return named;
    for (const char* folder : {"/var/tmp", "/usr/tmp", "/tmp"})
        if (access(folder, W_OK | X_OK) == 0) return folder;
    return ".";
}

}  // namespace

std::string noRoomText(const std::filesystem::path& folder) {
    std::string text = "no room to write: the disk of " + folder.string() + " has " + freeSpace(folder) +
                       " free, SQLite's temporary folder " + temporaryFolder().string() + " has " +
                       freeSpace(temporaryFolder()) + " free";
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        text += ", and this process may write files of " + megabytes(limit.rlim_cur) + " at most (ulimit -f)";
    return text;
}

std::optional<std::string_view> networkFileSystem(unsigned long magic) {
    struct Known {
        unsigned long magic;
        std::string_view name;
    };
    static constexpr Known kNetwork[] = {
        {0x6969, "NFS"},      {0x517B, "SMB"},        {0xFF534D42, "CIFS"}, {0xFE534D42, "SMB2"},
        {0x5346414F, "AFS"},  {0x73757245, "Coda"},   {0x564C, "NCP"},      {0x01021997, "9P"},
        {0x00C36400, "Ceph"}, {0x0BD00BD0, "Lustre"}, {0x01161970, "GFS2"}, {0x7461636F, "OCFS2"},
    };
    for (const Known& k : kNetwork)
        if (k.magic == magic) return k.name;
    return std::nullopt;
}

std::function<void()> afterFileOpenedForTests;

namespace {

// A file that is, or was, a server of ours, and is no longer whole: never the advice to make it
// again, which would lose it.
[[noreturn]] void refuseDamaged(const std::filesystem::path& folder, const std::string& why) {
    refuse(damagedText(folder, why));
}

// A file that SQLite cannot read as a database: damaged when it shows that it is ours, else
// another program's.
[[noreturn]] void refuseUnreadable(const std::filesystem::path& folder, const std::string& why) {
    const auto file = serverFile(folder);
    if (showsBovanelServer(file) || beginsAsDatabase(file)) refuseDamaged(folder, why);
    refuse(file.string() + " is not an embedded Bovanel server (" + why + "); " + again(folder) + ".");
}

// The file as it stands: its identity read, waiting out another process's lock; nothing once the
// path names another file than the one opened (a replacement took its place meanwhile).
std::optional<OpenedServer> openFile(const std::filesystem::path& folder, std::chrono::milliseconds wait,
                                     int& application, int& layout) {
    const auto file = serverFile(folder);
    OpenedServer opened;
    opened.readOnlyBecause = readOnlyBecause(folder, file);
    const auto started = Clock::now();
    try {
        opened.connection = opened.readOnlyBecause.empty()
                                ? Connection::openWithFlags(file.string(), SQLITE_OPEN_READWRITE)
                                : openForReading(file);
        if (afterFileOpenedForTests) afterFileOpenedForTests();
        setWait(opened.connection, wait);
        defend(opened.connection);
        registerCollation(opened.connection.get());
        application = pragmaValue(opened.connection, "application_id");
        layout = pragmaValue(opened.connection, "user_version");
    } catch (const db::Error& e) {
        if ((e.nativeCode() & 0xFF) == SQLITE_NOTADB) refuseUnreadable(folder, e.what());
        refuse(failureOf(folder, e, Clock::now() - started));
    }
    if (hasMoved(opened.connection.get())) return std::nullopt;
    return opened;
}

}  // namespace

OpenedServer openServer(const std::filesystem::path& folder, std::chrono::milliseconds wait,
                        SchemaCheck check, FormerLayout former) {
    std::error_code ec;
    const auto folderType = std::filesystem::status(folder, ec).type();
    if (folderType == std::filesystem::file_type::not_found)
        throw NoServer("Cannot open the embedded server: the folder " + folder.string() +
                       " does not exist; create the server with: bovanel-db init \"" + folder.string() +
                       "\".");
    if (ec)
        refuse("Cannot open the embedded server: the folder " + folder.string() + " cannot be reached (" +
               ec.message() + ").");
    if (folderType != std::filesystem::file_type::directory)
        refuse(folder.string() + " is " + kindOf(folderType) +
               ", not a folder: it holds no embedded server.");
    requireLocal(folder);
    const auto file = serverFile(folder);
    const bool log = sizeOr0(beside(file, "-wal")) > 0;
    if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found) {
        if (log) refuseDamaged(folder, "its file is missing, and its log is left");
        for (DatabaseId id : kAllDatabases)
            if (present(formerFileOf(folder, id)))
                refuse("The folder " + folder.string() +
                       " holds an embedded server in the layout of one file per database, which this "
                       "version no longer opens; " +
                       again(folder) + ".");
        throw NoServer("The folder " + folder.string() + " holds no embedded server (no " +
                       file.filename().string() + "); create one with: bovanel-db init \"" + folder.string() +
                       "\".");
    }
    requireFiles(folder, file);
    if (sizeOr0(file) == 0) {
        if (log) refuseDamaged(folder, "its file is empty, and its log is left");
        throw NoServer(file.string() + " is empty: it holds no embedded server; " + again(folder) + ".");
    }
    if (const auto damage = shapeDamage(file)) refuseUnreadable(folder, *damage);
    int application = 0, layout = 0;
    std::optional<OpenedServer> opened;
    // A process that opened the file just before a replacement (bovanel-db init --force or
    // restore) and waited for it to end holds the former file: it opens the new one instead.
    for (int attempt = 0; !opened; ++attempt) {
        if (attempt == kOpeningAttempts)
            refuse(file.string() + " was replaced " + std::to_string(attempt) +
                   " times while this process opened it; try again when no one replaces it.");
        opened = openFile(folder, wait, application, layout);
    }
    if (application != kApplicationId) {
        if (showsBovanelServer(file)) refuseDamaged(folder, "its header does not name it a Bovanel server");
        refuse(file.string() + " is not an embedded Bovanel server but another program's database; " +
               again(folder) + ".");
    }
    if (layout == 0)
        throw NoServer(file.string() + " is unfinished: its creation was interrupted; " + again(folder) +
                       ".");
    if (layout != kLayoutVersion && layout != kFormerLayoutVersion)
        refuse(file.string() + " was made by another version of Bovanel (layout " + std::to_string(layout) +
               ", this version reads " + std::to_string(kLayoutVersion) + "); " + again(folder) + ".");
    if (layout == kFormerLayoutVersion) {
        if (!opened->readOnlyBecause.empty())
            opened->formerLayoutBecause = "it is open for reading only";
        else if (former == FormerLayout::Leave)
            opened->formerLayoutBecause = "it is converted when it is next opened to work on";
        else
            opened->formerLayoutBecause = convertFormerLayout(opened->connection, file);
    }
    if (check == SchemaCheck::AtFirstStatement) return std::move(*opened);
    try {
        opened->connection.exec("SELECT count(*) FROM sqlite_schema");
    } catch (const db::Error& e) {
        refuse(failureOf(folder, e, {}));
    }
    return std::move(*opened);
}

std::string damagedText(const std::filesystem::path& folder, const std::string& why) {
    return serverFile(folder).string() + " is damaged (" + why +
           "): see what is wrong with bovanel-db check \"" + folder.string() +
           "\", and restore it from a backup with bovanel-db restore BACKUP \"" + folder.string() + "\".";
}

bool hasMoved(sqlite3* connection) {
    int moved = 0;
    return sqlite3_file_control(connection, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
}

void defend(Connection& connection) {
    if (sqlite3_db_config(connection.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK)
        connection.fail();
}

Connection createServerFile(const std::filesystem::path& path, bool withIndexes) {
    Connection c = Connection::openWithFlags(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    registerCollation(c.get());
    c.exec("PRAGMA application_id=" + std::to_string(kApplicationId) + "; PRAGMA journal_mode=WAL");
    {
        db::sqlite::Transaction tx(c);
        for (DatabaseId id : kAllDatabases) {
            for (const std::string& ddl : schemaOf(id).tables) c.exec(withColumnRules(ddl));
            for (const std::string& seed : schemaOf(id).seeds) c.exec(seed);
        }
        tx.commit();
    }
    if (withIndexes) createIndexes(c);
    return c;
}

Connection openServerFile(const std::filesystem::path& file) {
    Connection c = Connection::openWithFlags(file.string(), SQLITE_OPEN_READWRITE);
    registerCollation(c.get());
    return c;
}

void finishServerFile(Connection& connection) {
    connection.exec("PRAGMA user_version=" + std::to_string(kLayoutVersion));
}

std::filesystem::path freshBuildingFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kBuildPrefix, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + kBuildPrefix.size(), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) == 0 && pid != getpid()) continue;
        std::filesystem::remove_all(entry.path(), ec);
    }
    const auto building = folder / (std::string(kBuildPrefix) + std::to_string(getpid()));
    std::filesystem::remove_all(building);
    std::filesystem::create_directory(building);
    return building;
}

namespace {

[[noreturn]] void appearedIn(const std::filesystem::path& folder) {
    refuse(
        "A server appeared in " + folder.string() +
        " while this one was made (another bovanel-db init or restore?); it was left as it is, and this one "
        "was not kept.");
}

// Moves BUILT to TARGET unless a file appeared there meanwhile.
void installNew(const std::filesystem::path& built, const std::filesystem::path& target) {
    const auto appeared = [&] { appearedIn(target.parent_path()); };
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno == EEXIST) appeared();
    // A file system without it: a link is made only where no file is.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        throw std::filesystem::filesystem_error("cannot move the server into place", built, target,
                                                std::error_code(errno, std::generic_category()));
#endif
    if (link(built.c_str(), target.c_str()) != 0) {
        if (errno == EEXIST) appeared();
        throw std::filesystem::filesystem_error("cannot move the server into place", built, target,
                                                std::error_code(errno, std::generic_category()));
    }
    std::filesystem::remove(built);
}

}  // namespace

std::optional<FileIdentity> identityOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

ServerReplacement::ServerReplacement(const std::filesystem::path& folder, const std::filesystem::path& aside,
                                     std::chrono::milliseconds wait, std::optional<FileIdentity> former)
    : folder_(folder), replacing_(former.has_value()) {
    const auto file = serverFile(folder);
    const auto now = identityOf(file);
    if (now && !former) appearedIn(folder);
    if (former && now != former)
        refuse(file.string() +
               " was replaced by another process meanwhile; that server was left as it is, and "
               "this one was not kept.");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) || sizeOr0(file) == 0) return;
    // An exclusive lock keeps every other process out until the file is replaced, and lets
    // this connection keep the log's index in its own memory. Taking it waits for no busy
    // handler: the wait is ours.
    const auto deadline = Clock::now() + wait;
    try {
        former_ = Connection::openWithFlags(file.string(), SQLITE_OPEN_READWRITE);
        former_.exec("PRAGMA locking_mode=EXCLUSIVE");
        for (;;) {
            try {
                former_.exec("SELECT count(*) FROM sqlite_schema");
                break;
            } catch (const db::Error& e) {
                if ((e.nativeCode() & 0xFF) != SQLITE_BUSY || Clock::now() >= deadline) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        db::sqlite::Statement checkpoint = former_.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
        if (checkpoint.step() && checkpoint.integer(0) != 0)
            throw db::Error("the log could not be written into the file", {}, SQLITE_BUSY);
        // The file is now the whole server, and nobody else has it open: what is beside it is
        // left over, and would be taken for the new file's own.
        for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(beside(file, suffix));
    } catch (const db::Error& e) {
        const int code = static_cast<int>(e.nativeCode()) & 0xFF;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            refuse(file.string() +
                   " is in use by another process (Bovanel, or a tool working on the server): "
                   "close it there and try again. The server was left as it was.");
        if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB)
            refuse("Cannot replace the server in " + folder.string() + ": " + failureOf(folder, e, {}) +
                   " The server was left as it was.");
        // A damaged or foreign file: a log beside it would be read as the new file's own.
        former_ = {};
        if (present(beside(file, "-wal")))
            std::filesystem::rename(beside(file, "-wal"), aside / "former.db-wal");
    }
}

void ServerReplacement::replaceWith(const std::filesystem::path& built) {
    const auto file = serverFile(folder_);
    if (!replacing_) {
        installNew(built, file);
        return;
    }
    if (former_.get() && hasMoved(former_.get()))
        refuse(file.string() +
               " was replaced by another process while this one held it; that server was left "
               "as it is, and this one was not kept.");
    std::filesystem::rename(built, file);
    // Its file has moved away, so this connection closes without writing its log back or
    // removing the one beside the new file.
    former_ = {};
}

}  // namespace server
