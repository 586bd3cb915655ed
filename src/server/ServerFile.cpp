#include "server/ServerFile.h"

#include "db/Error.h"
#include "server/ColumnRules.h"
#include "server/Names.h"
#include "server/Schema.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include <system_error>

namespace server {
namespace {

using db::sqlite::Connection;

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

bool writable(const std::filesystem::path& p) {
    return faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0;
}

std::uintmax_t sizeOr0(const std::filesystem::path& p) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    return ec ? 0 : size;
}

// A read-only folder cannot hold the shared-memory index of the log. When no log is left over,
// the file alone is the whole database and may be read as immutable; a left-over log is read
// through its existing index.
Connection openForReading(const std::filesystem::path& file) {
    if (sizeOr0(file.string() + "-wal") > 0)
        return Connection::openWithFlags(file.string(), SQLITE_OPEN_READONLY);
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

}  // namespace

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

OpenedServer openServer(const std::filesystem::path& folder) {
    if (!std::filesystem::is_directory(folder))
        refuse("Cannot open the embedded server: the folder " + folder.string() + " does not exist.");
    requireLocal(folder);
    const auto file = serverFile(folder);
    if (!std::filesystem::exists(file)) {
        for (DatabaseId id : kAllDatabases)
            if (std::filesystem::exists(formerFileOf(folder, id)))
                refuse("The folder " + folder.string() +
                       " holds an embedded server in the former layout of one file per database, which "
                       "this version no longer opens; " +
                       again(folder) + ".");
        refuse("The folder " + folder.string() + " holds no embedded server (no " + file.filename().string() +
               "); create one with: bovanel-db init \"" + folder.string() + "\".");
    }
    if (sizeOr0(file) == 0)
        refuse(file.string() + " is empty: it holds no embedded server; " + again(folder) + ".");
    OpenedServer opened;
    opened.readOnly = !writable(folder) || !writable(file);
    opened.connection = opened.readOnly ? openForReading(file)
                                        : Connection::openWithFlags(file.string(), SQLITE_OPEN_READWRITE);
    int application = 0, layout = 0;
    try {
        application = pragmaValue(opened.connection, "application_id");
        layout = pragmaValue(opened.connection, "user_version");
    } catch (const db::Error& e) {
        refuse(file.string() + " cannot be read (" + e.what() + "); " + again(folder) + ".");
    }
    if (application != kApplicationId)
        refuse(file.string() + " is not an embedded Bovanel server but another program's database; " +
               again(folder) + ".");
    if (layout == 0)
        refuse(file.string() + " is unfinished: its creation was interrupted; " + again(folder) + ".");
    if (layout != kLayoutVersion)
        refuse(file.string() + " was made by another version of Bovanel (layout " + std::to_string(layout) +
               ", this version reads " + std::to_string(kLayoutVersion) + "); " + again(folder) + ".");
    return opened;
}

Connection createServerFile(const std::filesystem::path& path, bool withIndexes) {
    Connection c = Connection::openWithFlags(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    c.exec("PRAGMA application_id=" + std::to_string(kApplicationId) + "; PRAGMA journal_mode=WAL");
    {
        db::sqlite::Transaction tx(c);
        for (DatabaseId id : kAllDatabases) {
            for (const std::string& ddl : schemaOf(id).tables) c.exec(withColumnChecks(ddl));
            for (const std::string& seed : schemaOf(id).seeds) c.exec(seed);
        }
        tx.commit();
    }
    if (withIndexes) createIndexes(c);
    return c;
}

void finishServerFile(Connection& connection) {
    connection.exec("PRAGMA user_version=" + std::to_string(kLayoutVersion));
}

}  // namespace server
