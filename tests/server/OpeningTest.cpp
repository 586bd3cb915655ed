// Opening a folder that holds no sound server of this layout says so, naming the folder or file
// and what to do; a damaged file is named in every error it causes; a read-only folder opens for
// reading; a network file system is refused.
#include "db/Error.h"
#include "server/EmbeddedServer.h"
#include "server/ServerFile.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>

using server::DatabaseId;
using testing::HasSubstr;

namespace {

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string refusal(const std::filesystem::path& folder) {
    try {
        server::EmbeddedDriver(folder).open(DatabaseId::Utility);
    } catch (const db::Error& e) {
        return e.what();
    }
    return "opened";
}

// Leaves the schema of the server kept in `folder` unreadable: PJTRAN's definition is cut short.
void damageSchema(const std::filesystem::path& folder) {
    server::openServerFile(server::serverFile(folder))
        .exec(
            "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = 'CREATE TABLE PJTRAN (' WHERE name = "
            "'PJTRAN'");
}

// Whether opening says that the folder holds no server, or an unfinished one: nothing is lost
// by creating it there.
bool holdsNoServer(const std::filesystem::path& folder) {
    try {
        server::EmbeddedDriver(folder).open(DatabaseId::Utility);
    } catch (const server::NoServer&) {
        return true;
    } catch (const db::Error&) {
    }
    return false;
}

// What `look` saw, run in a child process as a user who owns nothing here: root becomes nobody,
// another user stays who it is (permissions then hold for the owner too).
std::string asAnotherUser(const std::function<std::string()>& look) {
    int report[2];
    if (pipe(report) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        std::string seen;
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            seen = "cannot drop the right to write; ";
        try {
            seen += look();
        } catch (const std::exception& e) {
            seen += std::string("failed: ") + e.what();
        }
        if (write(report[1], seen.data(), seen.size()) < 0) _exit(2);
        _exit(0);
    }
    close(report[1]);
    std::string seen;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        seen.append(buffer, static_cast<std::size_t>(n));
    close(report[0]);
    waitpid(pid, nullptr, 0);
    return seen;
}

// A committed change that only the server's log holds: the process that made it died before
// writing the log back into the file.
void leaveInTheLog(const std::filesystem::path& folder, const std::string& statement) {
    const pid_t pid = fork();
    if (pid == 0) {
        server::EmbeddedSession clerk(folder, DatabaseId::Utility);
        clerk.execute(statement);
        raise(SIGKILL);
    }
    waitpid(pid, nullptr, 0);
}

}  // namespace

TEST(Opening, RefusesWhatIsNoServerOfThisLayoutAndSaysWhatToDo) {
    struct Case {
        const char* label;
        std::function<void(const std::filesystem::path&)> make;
        const char* why;
        bool namesTheFile;  // else the folder
        bool noServer;      // creating it again loses nothing
    };
    const auto sqliteFile = [](const std::filesystem::path& f, const std::string& sql) {
        db::sqlite::Connection::open(server::serverFile(f).string(), true).exec(sql);
    };
    const Case cases[] = {
        {"an empty folder", [](const auto&) {}, "holds no embedded server", false, true},
        {"the former layout",
         [](const auto& f) {
             for (DatabaseId id : server::kAllDatabases) writeFile(server::formerFileOf(f, id), "");
         },
         "layout of one file per database", false, false},
        {"an empty file", [](const auto& f) { writeFile(server::serverFile(f), ""); }, "is empty", true,
         true},
        {"another program's database", [&](const auto& f) { sqliteFile(f, "CREATE TABLE notes (x)"); },
         "another program's database", true, false},
        {"not a database", [](const auto& f) { writeFile(server::serverFile(f), std::string(8192, 'x')); },
         "is not an embedded Bovanel server", true, false},
        {"an interrupted build", [](const auto& f) { server::createServerFile(server::serverFile(f), true); },
         "unfinished", true, true},
        {"another version",
         [](const auto& f) {
             db::sqlite::Connection c = server::createServerFile(server::serverFile(f), true);
             c.exec("PRAGMA user_version=7");
         },
         "another version", true, false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        c.make(folder.path());
        const std::string why = refusal(folder.path());
        EXPECT_THAT(why, HasSubstr(c.why)) << c.label;
        EXPECT_THAT(why, HasSubstr(c.namesTheFile ? server::serverFile(folder.path()).string()
                                                  : folder.path().string()))
            << c.label;
        EXPECT_THAT(why, HasSubstr("bovanel-db init")) << c.label;
        EXPECT_EQ(holdsNoServer(folder.path()), c.noServer) << c.label;
    }
}

TEST(Opening, SaysWhenTheFolderDoesNotExistOrIsAFile) {
    TempFolder folder;
    EXPECT_THAT(refusal(folder.path() / "nowhere"),
                HasSubstr((folder.path() / "nowhere").string() + " does not exist"));
    EXPECT_TRUE(holdsNoServer(folder.path() / "nowhere"));
    const auto file = folder.path() / "notes.txt";
    std::ofstream(file) << "notes";
    EXPECT_THAT(refusal(file), HasSubstr(file.string() + " is a regular file, not a folder"));
    EXPECT_FALSE(holdsNoServer(file));
}

// Another process holds the file locked for a while, as one does when it writes its log back
// into the file: opening waits for it like any statement, and past its wait says the server is
// busy, never that it is broken.
TEST(Opening, WaitsOutALockAndCallsABusyServerBusy) {
    TempFolder folder;
    server::createDatabases(folder.path());
    const auto file = server::serverFile(folder.path());
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        db::sqlite::Connection c = server::openServerFile(file);
        c.exec("PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM sqlite_schema");
        if (write(locked[1], "l", 1) != 1) _exit(2);
        usleep(1'500'000);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(locked[0], &c, 1), 1);
    try {
        server::EmbeddedSession(folder.path(), DatabaseId::Utility, std::chrono::milliseconds(200));
        ADD_FAILURE() << "opened a file another process held locked";
    } catch (const server::NoServer& e) {
        ADD_FAILURE() << "a busy server called no server: " << e.what();
    } catch (const db::Error& e) {
        EXPECT_THAT(e.what(),
                    HasSubstr(file.string() + " is in use: another process kept it locked for the "));
        EXPECT_THAT(e.what(), HasSubstr(" seconds this one waited"));
        EXPECT_THAT(e.what(), testing::Not(HasSubstr("init")));
    }
    server::EmbeddedSession utility(folder.path(), DatabaseId::Utility);
    EXPECT_EQ(utility.query("SELECT VarianceThreshold FROM Setting").value(0, 0).toString(), "1.0000");
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(locked[0]);
    close(locked[1]);
}

// What stands in the way is named with the file it concerns and the true cause; none of these
// calls for creating the server again.
TEST(Opening, NamesTheFileAndTheCauseOfEveryOtherRefusal) {
    struct Case {
        const char* label;
        std::function<std::string(const std::filesystem::path&)> make;  // returns the file named
        std::string says;                                               // after the file's name
        bool asAnotherUser = false;
        std::string also = "";
    };
    const auto file = [](const std::filesystem::path& f) { return server::serverFile(f).string(); };
    const auto besideADirectory = [&](const char* suffix) {
        return [=](const std::filesystem::path& f) {
            server::createDatabases(f);
            std::filesystem::create_directory(file(f) + suffix);
            return file(f) + suffix;
        };
    };
    const Case cases[] = {
        {"the file a directory",
         [&](const auto& f) {
             std::filesystem::create_directory(server::serverFile(f));
             return file(f);
         },
         " is a directory, not a file"},
        {"the file a FIFO",
         [&](const auto& f) {
             mkfifo(server::serverFile(f).c_str(), 0644);
             return file(f);
         },
         " is a FIFO, not a file"},
        {"the log's shared memory a directory", besideADirectory("-shm"),
         " is a directory, not a file: the server keeps its log's shared memory there"},
        {"the log a directory", besideADirectory("-wal"),
         " is a directory, not a file: the server keeps its log there"},
        {"a damaged schema",
         [&](const auto& f) {
             server::createDatabases(f);
             damageSchema(f);
             return file(f);
         },
         " is damaged (malformed database schema (PJTRAN)", false,
         "): see what is wrong with bovanel-db check"},
        {"a file the user may not read",
         [&](const auto& f) {
             server::createDatabases(f);
             chmod(file(f).c_str(), geteuid() == 0 ? 0600 : 0200);
             return file(f);
         },
         " cannot be read: this user may not read it (permission denied).", true},
    };
    for (const Case& c : cases) {
        TempFolder folder = TempFolder::reachableByAll();
        const std::string named = c.make(folder.path());
        const std::string why =
            c.asAnotherUser ? asAnotherUser([&] { return refusal(folder.path()); }) : refusal(folder.path());
        EXPECT_THAT(why, HasSubstr(named + c.says)) << c.label;
        EXPECT_THAT(why, HasSubstr(c.also)) << c.label;
        EXPECT_THAT(why, testing::Not(HasSubstr("init"))) << c.label;
        EXPECT_FALSE(holdsNoServer(folder.path())) << c.label;
    }
}

TEST(Opening, NamesTheDamagedFileInEveryErrorItCauses) {
    TempFolder folder;
    server::createDatabases(folder.path());
    {
        server::EmbeddedSession ledger(folder.path(), DatabaseId::Arveline);
        ledger.execute(
            "INSERT INTO PJTRAN (fiscalno, system_cd, batch_id, detail_num) "
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "SELECT '202401', 'AP', 'B' || i, i FROM n");
    }
    std::int64_t root = 0, pageSize = 0;
    {
        db::sqlite::Connection c = server::openServerFile(server::serverFile(folder.path()));
        db::sqlite::Statement s = c.prepare(
            "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema WHERE name = "
            "'PJTRAN'");
        ASSERT_TRUE(s.step());
        root = s.integer(0);
        pageSize = s.integer(1);
    }
    {
        std::fstream file(server::serverFile(folder.path()), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp((root - 1) * pageSize);
        file << std::string(static_cast<std::size_t>(pageSize), '\x5A');
    }
    server::EmbeddedSession ledger(folder.path(), DatabaseId::Arveline);
    try {
        ledger.query("SELECT COUNT(*) FROM PJTRAN WHERE User1 IS NULL");
        ADD_FAILURE() << "the damage went unnoticed";
    } catch (const db::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(server::serverFile(folder.path()).string()));
        EXPECT_THAT(e.what(), HasSubstr("damaged"));
    }
}

// A driver reads the schema at its first connection only: a later one, opened after the schema
// was damaged, finds the damage at its first statement, naming the file as every such error does.
TEST(Opening, ALaterConnectionFindsADamagedSchemaAtItsFirstStatement) {
    TempFolder folder;
    server::createDatabases(folder.path());
    server::EmbeddedDriver driver(folder.path());
    driver.connect("Database=VESK_UTIL", 0);
    // The settings, which read the schema, come with the first statement.
    EXPECT_EQ(driver.connect("Database=HALVERN", 0)->query("PRAGMA synchronous").integer(0, 0), 1);
    damageSchema(folder.path());
    const auto later = driver.connect("Database=ARVELINE", 0);
    try {
        later->query("SELECT COUNT(*) FROM PJTRAN");
        ADD_FAILURE() << "the damage went unnoticed";
    } catch (const db::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("malformed database schema (PJTRAN)"));
        EXPECT_THAT(e.what(), HasSubstr(server::serverFile(folder.path()).string() + " is damaged ("));
    }
    try {
        server::EmbeddedDriver(folder.path()).connect("Database=ARVELINE", 0);
        ADD_FAILURE() << "a new driver opened the damaged server";
    } catch (const db::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("is damaged (malformed database schema (PJTRAN)"));
    }
}

// As a user who may read the server but not write it, in each way that can be: the server opens
// for reading, reads what was last committed, and refuses every write saying why.
TEST(Opening, AServerTheUserMayNotWriteOpensForReadingAndRefusesWritesClearly) {
    struct Case {
        const char* label;
        bool inTheLog;  // the last change is in the log only, which has no shared memory
        std::function<void(const std::filesystem::path&)> restrict;
        const char* because;  // after "as this user may not write "; empty: the file
    };
    const Case cases[] = {
        {"a read-only folder", false, [](const auto& f) { chmod(f.c_str(), geteuid() == 0 ? 0755 : 0555); },
         "its folder"},
        {"a read-only folder with a log left and no shared memory", true,
         [](const auto& f) {
             std::filesystem::remove(server::serverFile(f).string() + "-shm");
             chmod(f.c_str(), geteuid() == 0 ? 0755 : 0555);
         },
         "its folder"},
        {"a read-only file in a folder the user may write", false,
         [](const auto& f) {
             chmod(f.c_str(), 0777);
             chmod(server::serverFile(f).c_str(), 0444);
         },
         ""},
    };
    for (const Case& c : cases) {
        TempFolder folder = TempFolder::reachableByAll();
        server::createDatabases(folder.path());
        const std::string change = "UPDATE Setting SET GLJQuickFilter = 0";
        if (c.inTheLog)
            leaveInTheLog(folder.path(), change);
        else
            server::EmbeddedSession(folder.path(), DatabaseId::Utility).execute(change);
        c.restrict(folder.path());
        const std::string seen = asAnotherUser([&] {
            server::EmbeddedSession utility(folder.path(), DatabaseId::Utility);
            std::string got =
                "read " + utility.query("SELECT GLJQuickFilter FROM Setting").value(0, 0).toString() +
                ", block " + utility.query("SPBV_GroupStampBlock").value(0, 0).toString() + "; ";
            for (const char* write : {"UPDATE Setting SET GLJQuickFilter = 1", "SPBV_SetGLJQuickFilter 1"}) {
                try {
                    utility.execute(write);
                    got += "wrote; ";
                } catch (const db::Error& e) {
                    got += std::string(e.what()) + "; ";
                }
            }
            return got;
        });
        chmod(folder.path().c_str(), 0755);
        const std::string because = *c.because ? c.because : server::serverFile(folder.path()).string();
        const std::string clear = "the embedded server in " + folder.path().string() +
                                  " is open for reading only, as this user may not write " + because +
                                  "; nothing was changed";
        EXPECT_THAT(seen, HasSubstr("read 0, block 0; attempt to write a readonly database: " + clear))
            << c.label;
        EXPECT_THAT(
            seen,
            HasSubstr("Procedure SPBV_SetGLJQuickFilter: attempt to write a readonly database: " + clear))
            << c.label;
        EXPECT_THAT(seen, testing::Not(HasSubstr("wrote"))) << c.label;
        chmod(server::serverFile(folder.path()).c_str(), 0644);
        EXPECT_EQ(server::EmbeddedSession(folder.path(), DatabaseId::Utility)
                      .query("SELECT GLJQuickFilter FROM Setting")
                      .value(0, 0),
                  db::Value(0))
            << c.label;
    }
}

TEST(Opening, KnowsNetworkFileSystemsByTheirMagicNumber) {
    const std::pair<unsigned long, const char*> cases[] = {
        {0x6969, "NFS"},
        {0xFF534D42, "CIFS"},
        {0xFE534D42, "SMB2"},
        {0x517B, "SMB"},
        {0xEF53, nullptr} /* ext4 */,
        {0x01021994, nullptr} /* tmpfs */,
        {0x58465342, nullptr} /* XFS */,
    };
    for (const auto& [magic, name] : cases) {
        const auto found = server::networkFileSystem(magic);
        EXPECT_EQ(found ? std::string(*found) : "", name ? name : "") << std::hex << magic;
    }
}

// Opening the server again reads the file's header beside an open handle's locks, and they stay:
// were they dropped, another process closing the server would take itself for the last one and
// checkpoint the log away under the handle. SQLite's file format places the shared lock on the
// bytes from 2^30 + 2, 510 of them.
TEST(Opening, OpeningAgainKeepsTheLocksOfAnOpenHandle) {
    TempFolder folder;
    server::createDatabases(folder.path());
    server::EmbeddedSession first(folder.path(), DatabaseId::Utility);
    first.execute("UPDATE Setting SET VarianceThreshold = 2");
    server::openServer(folder.path(), std::chrono::seconds(5));
    const pid_t other = fork();
    if (other == 0) {
        const int fd = ::open(server::serverFile(folder.path()).c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000002;
        lock.l_len = 510;
        _exit(fd >= 0 && fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type == F_RDLCK ? 0 : 1);
    }
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the open handle lost its shared lock";
}
