/*
 * Copies a server's file out to a backup, and a backup back in as the server. outputFile checks
 * and resolves the path to write, and writeWhole writes through a hidden partial file beside it.
 * That file is synced and renamed over the target, so the target holds either its former contents
 * or the whole new file. copyPages runs SQLite's online backup in steps, reporting pages copied.
 * Restoring checks the backup, copies it into a fresh building folder, syncs it and hands it to
 * ServerReplacement.
 */
#include "server/ServerCopy.h"

#include "db/Error.h"
#include "db/sqlite/Sqlite.h"
#include "server/Collation.h"
#include "server/Names.h"
#include "server/ServerFile.h"
#include "server/ServerInspection.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace server {
namespace {

using db::sqlite::Connection;

// A partial file is named "." + target name + this + pid, such as ".saved.db.partial-4242".
constexpr std::string_view kPartial = ".partial-";
// Pages a step of a copy takes: a tenth of a second's work or so.
constexpr int kPagesPerStep = 4096;

// Refusals are std::runtime_error, not db::Error.
[[noreturn]] void refuseCopy(const std::string& why) {
    throw std::runtime_error(why);
}

// Makes what was written reach the disk: the file, and its folder's entry.
void sync(const std::filesystem::path& p, int flags) {
    const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + p.string());
    // errno is kept before close, since close may change it.
    const int rc = fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0) throw std::system_error(error, std::generic_category(), "cannot write " + p.string());
}

// Files left half written by writeWhole calls of processes that ended meanwhile.
void removeAbandonedPartials(const std::filesystem::path& target) {
    const std::string head = "." + target.filename().string() + std::string(kPartial);
    std::error_code ec;
    // The error_code form means an unreadable folder ends the cleanup quietly.
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(head, 0) != 0) continue;
        // A name whose tail is no number gives 0 and is removed. Signal 0 only tests whether the
        // process exists, and a file is kept while its writer still runs.
        const long pid = std::strtol(name.c_str() + head.size(), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) == 0) continue;
        std::filesystem::remove(entry.path(), ec);
    }
}

bool inside(const std::filesystem::path& p, const std::filesystem::path& folder) {
    // /srv/a/b against /srv/a gives "b", which is inside, and /srv/x gives "../x", which is
    // outside. An empty result, with no relative path, counts as outside.
    const auto relative = p.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// Copies every page of SOURCE's database into DESTINATION's, in steps.
void copyPages(sqlite3* source, sqlite3* destination, const CopyProgress& progress) {
    sqlite3_backup* copy = sqlite3_backup_init(destination, "main", source, "main");
    if (!copy) throw db::Error(sqlite3_errmsg(destination), {}, sqlite3_extended_errcode(destination));
    int rc = SQLITE_OK;
    do {
        // BUSY and LOCKED do not end the copy: the loop steps again until the step returns DONE or
        // an error.
        rc = sqlite3_backup_step(copy, kPagesPerStep);
        if (progress) {
            // The total is read after each step, so progress follows pages written meanwhile: done
            // is the total minus the pages remaining.
            const int total = sqlite3_backup_pagecount(copy);
            progress(static_cast<std::size_t>(total - sqlite3_backup_remaining(copy)),
                     static_cast<std::size_t>(total));
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // The backup is finished even when a step failed, before that step's code is thrown.
    sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE) throw db::Error(sqlite3_errstr(rc), {}, rc);
}

// A new file to copy into, quick to fill: it is synced once, when whole, and thrown away if the
// copy fails.
Connection destinationAt(const std::filesystem::path& p) {
    Connection c = Connection::openWithFlags(p.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // No journal and no syncs while filling: the file counts only once it is synced whole, and it
    // is deleted when the copy fails.
    c.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
    return c;
}

}  // namespace

std::filesystem::path outputFile(const std::filesystem::path& out, const std::filesystem::path& folder) {
    std::error_code ec;
    // Refuses a link whose target does not exist.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(out, ec)) &&
        !std::filesystem::exists(out, ec))
        refuseCopy(out.string() + " is a link to " + std::filesystem::read_symlink(out, ec).string() +
                   ", which does not exist: write to the file itself.");
    // weakly_canonical resolves links, so a link to an existing file yields that file. The rename
    // in writeWhole then replaces the file, not the link.
    const std::filesystem::path target =
        std::filesystem::weakly_canonical(std::filesystem::absolute(out), ec);
    if (ec) refuseCopy(out.string() + " cannot be reached (" + ec.message() + ").");
    if (!std::filesystem::is_directory(target.parent_path(), ec))
        refuseCopy("Cannot write the file " + out.string() + ": No such file or directory");
    const auto type = std::filesystem::status(target, ec).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular)
        refuseCopy(out.string() + " is not a regular file: only a regular file is written.");
    const std::filesystem::path server =
        std::filesystem::weakly_canonical(std::filesystem::absolute(folder), ec);
    // When the server folder cannot be resolved, the in-folder test is skipped.
    if (!ec && (target == server || inside(target, server)))
        refuseCopy(out.string() + " lies in the server's folder " + folder.string() +
                   ", which only the server writes: write elsewhere.");
    // Only an existing file is tested for write access; a new file depends on its folder.
    if (type == std::filesystem::file_type::regular && access(target.c_str(), W_OK) != 0)
        refuseCopy(out.string() + " may not be written by this user: it was left as it is.");
    return target;
}

void writeWhole(const std::filesystem::path& target,
                const std::function<void(const std::filesystem::path& written)>& write) {
    removeAbandonedPartials(target);
    // The pid in the name gives each process writing the same target its own partial file.
    const auto partial = target.parent_path() / ("." + target.filename().string() + std::string(kPartial) +
                                                 std::to_string(getpid()));
    struct stat former {};
    // When a target exists, its permission bits are put on the new file before the rename, so a
    // replaced file keeps its mode.
    const bool replacing = ::stat(target.c_str(), &former) == 0;
    try {
        std::filesystem::remove(partial);
        write(partial);
        // The file is synced before the rename, so the rename never shows unsynced pages. The
        // folder is synced afterwards so that the rename itself lasts.
        sync(partial, O_RDONLY);
        if (replacing && ::chmod(partial.c_str(), former.st_mode & 07777) != 0)
            throw std::system_error(errno, std::generic_category(),
                                    "cannot keep the mode of " + target.string());
        std::filesystem::rename(partial, target);
        sync(target.parent_path(), O_RDONLY | O_DIRECTORY);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw;
    }
}

void backupServer(const std::filesystem::path& folder, const std::filesystem::path& file,
                  std::chrono::milliseconds wait, const CopyProgress& progress) {
    const std::filesystem::path target = outputFile(file, folder);
    OpenedServer source = openServer(folder, wait, SchemaCheck::AtOpen, FormerLayout::Leave);
    // One snapshot, read from the first page to the last: writers go on meanwhile, into the log.
    source.connection.exec("BEGIN; SELECT count(*) FROM sqlite_schema");
    writeWhole(target, [&](const std::filesystem::path& written) {
        Connection destination = destinationAt(written);
        copyPages(source.connection.get(), destination.get(), progress);
    });
    source.connection.exec("COMMIT");
}

void restoreServer(const std::filesystem::path& file, const std::filesystem::path& folder,
                   std::chrono::milliseconds wait, const CopyProgress& progress) {
    // A path that is not a regular file, or has an unreadable header, is refused like a foreign
    // file.
    const auto header = std::filesystem::is_regular_file(file) ? readHeader(file) : std::nullopt;
    if (!header || header->applicationId != kApplicationId)
        refuseCopy(file.string() + " is no backup of an embedded Bovanel server: nothing was restored.");
    if (header->layout != kLayoutVersion && header->layout != kFormerLayoutVersion)
        refuseCopy(file.string() + " is a backup of another version's server (layout " +
                   std::to_string(header->layout) + "): nothing was restored.");
    if (const auto damage = shapeDamage(file))
        refuseCopy(file.string() + " is a damaged backup (" + *damage + "): nothing was restored.");
    std::filesystem::create_directories(folder);
    requireLocal(folder);
    // The current server file's identity is taken before anything is built, and it is passed to
    // the replacement.
    const auto former = identityOf(serverFile(folder));
    const auto building = freshBuildingFolder(folder);
    try {
        {
            Connection source = Connection::openWithFlags(file.string(), SQLITE_OPEN_READONLY);
            registerCollation(source.get());
            // The first quick problem refuses the restore before any page is copied.
            for (const std::string& problem : quickProblems(source))
                refuseCopy(file.string() + " is a damaged backup (" + problem + "): nothing was restored.");
            Connection destination = destinationAt(serverFile(building));
            copyPages(source.get(), destination.get(), progress);
        }
        sync(serverFile(building), O_RDONLY);
        ServerReplacement replacement(folder, building, wait, former);
        replacement.replaceWith(serverFile(building));
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(building, ignored);
        throw;
    }
    // The building folder is removed after a successful replacement too, as the catch removes it
    // after a failure.
    std::filesystem::remove_all(building);
}

}  // namespace server
