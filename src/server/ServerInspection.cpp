/*
 * Reads a server file's first bytes and its schema to tell a damaged server from a file that never
 * was one, without reading the whole file. Every byte read goes through readStart, which uses
 * SQLite's default VFS rather than a descriptor of its own. readHeader decodes the fixed header,
 * and shapeDamage checks it against the file's length. beginsAsDatabase and showsBovanelServer
 * look only for signs in the bytes, while quickProblems needs an open connection and tries the
 * schema and each table.
 */
#include "server/ServerInspection.h"

#include "db/Error.h"
#include "db/sqlite/Sqlite.h"
#include "server/Schema.h"
#include "server/ServerFile.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <string_view>
#include <system_error>

namespace server {
namespace {

// The 16 bytes include the trailing NUL, so the explicit length keeps it in the view.
constexpr std::string_view kMagic{"SQLite format 3\0", 16};
constexpr std::size_t kHeaderBytes = 100;
// Our tables' definitions stand in the schema, on the first pages of the file.
constexpr std::string_view kOwnTable = "CREATE TABLE StampLogItem";
// 4 << 20 is 4,194,304 bytes, the most of a file or its log that showsBovanelServer searches.
constexpr std::size_t kSearched = std::size_t{4} << 20;

// Header fields are stored most significant byte first: the bytes 0x10 0x00 give 4096.
std::uint32_t bigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

// A file that cannot be measured counts as empty, and shapeDamage then reports no damage.
std::uintmax_t fileLength(const std::filesystem::path& p) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(p, ec);
    return ec ? 0 : size;
}

// The first bytes of a file, read through SQLite's own file layer: closing a descriptor of a
// file this process has open in SQLite would drop every lock SQLite holds on it (POSIX locks
// belong to the process), and another process could then checkpoint the log away under it.
// SQLite's layer keeps such a descriptor open until its locks are gone.
std::string readStart(const std::filesystem::path& file, std::size_t bytes) {
    // The file name is built with sqlite3_create_filename because a VFS's xOpen expects a name in
    // that form. The handle is zeroed so that pMethods stays null when xOpen fails before setting
    // it. Any failure, or an empty file, returns an empty string.
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const std::unique_ptr<char, decltype(&sqlite3_free_filename)> name(
        const_cast<char*>(sqlite3_create_filename(file.c_str(), "", "", 0, nullptr)), &sqlite3_free_filename);
    const std::unique_ptr<sqlite3_file, decltype(&std::free)> handle(
        static_cast<sqlite3_file*>(std::calloc(1, static_cast<std::size_t>(vfs->szOsFile))), &std::free);
    if (!name || !handle) return {};
    int flags = 0;
    if (vfs->xOpen(vfs, name.get(), handle.get(), SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) !=
        SQLITE_OK) {
        if (handle->pMethods) handle->pMethods->xClose(handle.get());
        return {};
    }
    sqlite3_int64 size = 0;
    std::string out;
    if (handle->pMethods->xFileSize(handle.get(), &size) == SQLITE_OK && size > 0) {
        // Reads at most the file's length, so a short file yields fewer bytes than asked for
        // rather than a failed read.
        out.resize(std::min(bytes, static_cast<std::size_t>(size)));
        if (handle->pMethods->xRead(handle.get(), out.data(), static_cast<int>(out.size()), 0) != SQLITE_OK)
            out.clear();
    }
    handle->pMethods->xClose(handle.get());
    return out;
}

// Makes a table name from the schema an identifier in the SELECT that quickProblems builds.
std::string quotedName(const std::string& name) {
    return "\"" + name + "\"";
}

}  // namespace

std::optional<FileHeader> readHeader(const std::filesystem::path& file) {
    const std::string bytes = readStart(file, kHeaderBytes);
    // Also covers a file that could not be opened, since readStart then returns nothing.
    if (bytes.size() < kHeaderBytes) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    FileHeader h;
    h.magic = bytes.compare(0, kMagic.size(), kMagic) == 0;
    h.pageSize = bigEndian(p + 16, 2);
    // The header stores a page size of 65536 as 1, because that value does not fit in its two
    // bytes.
    if (h.pageSize == 1) h.pageSize = 65536;
    // The count is valid only where the change counter matches the version it was valid for.
    if (bigEndian(p + 24, 4) == bigEndian(p + 92, 4)) h.pageCount = bigEndian(p + 28, 4);
    h.freelistTrunk = bigEndian(p + 32, 4);
    h.freelistPages = bigEndian(p + 36, 4);
    h.layout = static_cast<std::int32_t>(bigEndian(p + 60, 4));
    h.applicationId = static_cast<std::int32_t>(bigEndian(p + 68, 4));
    return h;
}

std::optional<std::string> shapeDamage(const std::filesystem::path& file) {
    const std::uintmax_t size = fileLength(file);
    // An empty file is no damaged database; openServer treats it as no server at all.
    if (size == 0) return std::nullopt;
    if (size < kHeaderBytes)
        return "the file is cut short: " + std::to_string(size) + " bytes, fewer than its header's " +
               std::to_string(kHeaderBytes);
    const std::string bytes = readStart(file, kHeaderBytes);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::optional<FileHeader> h = readHeader(file);
    if (!h) return "the file's header cannot be read";
    if (!h->magic) return "its header does not begin as an SQLite file's does";
    // Sizes are powers of two from 512 to 65536: 4096 passes, while 3000 and 256 are refused.
    const bool powerOfTwo =
        h->pageSize >= 512 && h->pageSize <= 65536 && (h->pageSize & (h->pageSize - 1)) == 0;
    if (!powerOfTwo) return "its header gives a page size of " + std::to_string(h->pageSize) + " bytes";
    // The write and read format versions must each be 1 or 2, and the payload fractions must have
    // their fixed values of 64, 32 and 32.
    if (p[18] < 1 || p[18] > 2 || p[19] < 1 || p[19] > 2) return "its header gives an unknown file format";
    if (p[21] != 64 || p[22] != 32 || p[23] != 32) return "its header gives wrong payload fractions";
    const std::uint32_t schemaFormat = bigEndian(p + 44, 4), encoding = bigEndian(p + 56, 4);
    if (schemaFormat < 1 || schemaFormat > 4 || encoding < 1 || encoding > 3)
        return "its header gives an unknown schema format or text encoding";
    // For example, 10000 bytes with 4096-byte pages leaves a remainder and is refused.
    if (size % h->pageSize != 0)
        return "its length of " + std::to_string(size) + " bytes is no whole number of its pages of " +
               std::to_string(h->pageSize) + " bytes";
    // While a log is beside the file, a checkpoint may be writing it: the header and the length
    // then disagree for a moment. They are held against each other only when no log was there
    // before or after reading them a second time, and both read the same.
    const std::string log = file.string() + "-wal";
    std::error_code ec;
    // A log that cannot be checked for counts as present, so uncertainty never produces a report
    // of damage.
    if (std::filesystem::exists(log, ec) || ec) return std::nullopt;
    if (fileLength(file) != size || readStart(file, kHeaderBytes) != bytes ||
        std::filesystem::exists(log, ec) || ec)
        return std::nullopt;
    const std::uintmax_t pages = size / h->pageSize;
    if (h->pageCount != 0 && h->pageCount != pages)
        return "its header counts " + std::to_string(h->pageCount) + " pages where its length holds " +
               std::to_string(pages);
    // A freelist that holds as many pages as the whole file, or whose trunk lies past the last
    // page, cannot be right.
    if (h->freelistTrunk > pages || h->freelistPages >= pages)
        return "its header's free list lies beyond its " + std::to_string(pages) + " pages";
    return std::nullopt;
}

bool beginsAsDatabase(const std::filesystem::path& file) {
    const std::string start = readStart(file, kMagic.size());
    // Compares only what was read, so a file holding just "SQLite" still counts as beginning as a
    // database.
    return !start.empty() && kMagic.compare(0, start.size(), start) == 0;
}

bool showsBovanelServer(const std::filesystem::path& file) {
    const std::string start = readStart(file, kSearched);
    // The application id occupies bytes 68 to 71, so at least 72 bytes are needed to see it.
    if (start.size() >= 72) {
        const auto* p = reinterpret_cast<const unsigned char*>(start.data());
        if (static_cast<std::int32_t>(bigEndian(p + 68, 4)) == kApplicationId) return true;
    }
    // The definition may also stand only in the log, before a checkpoint has copied it into the
    // file.
    return start.find(kOwnTable) != std::string::npos ||
           readStart(file.string() + "-wal", kSearched).find(kOwnTable) != std::string::npos;
}

std::vector<std::string> quickProblems(db::sqlite::Connection& c) {
    std::vector<std::string> problems;
    std::set<std::string> objects;
    std::vector<std::string> tables;
    try {
        db::sqlite::Statement schema = c.prepare("SELECT type, name FROM sqlite_schema");
        while (schema.step()) {
            const std::string type(schema.text(0)), name(schema.text(1));
            objects.insert(name);
            if (type == "table" && name.rfind("sqlite_", 0) != 0) tables.push_back(name);
        }
    } catch (const db::Error& e) {
        // A schema that cannot be read makes the other checks pointless, so this is the only
        // problem reported.
        return {std::string("its schema cannot be read (") + e.what() + ")"};
    }
    for (DatabaseId id : kAllDatabases) {
        const DatabaseSchema& s = schemaOf(id);
        for (const std::string& ddl : s.tables) {
            // Takes the word after "TABLE" up to whitespace or "(": "CREATE TABLE ServerSetting ("
            // gives ServerSetting.
            const auto start = ddl.find_first_not_of(" \t\r\n", ddl.find("TABLE") + 5);
            const std::string name = ddl.substr(start, ddl.find_first_of(" \t\r\n(", start) - start);
            if (!objects.count(name)) problems.push_back("its table " + name + " is missing");
        }
    }
    // Stepping once reads the table's first row, which finds damage in its first pages without
    // scanning it.
    for (const std::string& table : tables) {
        try {
            db::sqlite::Statement first = c.prepare("SELECT * FROM " + quotedName(table) + " LIMIT 1");
            first.step();
        } catch (const db::Error& e) {
            problems.push_back("its table " + table + " cannot be read (" + e.what() + ")");
        }
    }
    return problems;
}

}  // namespace server
