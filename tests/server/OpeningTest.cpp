// Opening a folder that holds no sound server of this layout says so, naming the folder or file
// and what to do; a damaged file is named in every error it causes; a read-only folder opens for
// reading; a network file system is refused.
#include "db/Error.h"
#include "server/EmbeddedServer.h"
#include "server/ServerFile.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace

TEST(Opening, RefusesWhatIsNoServerOfThisLayoutAndSaysWhatToDo) {
    struct Case {
        const char* label;
        std::function<void(const std::filesystem::path&)> make;
        const char* why;
        bool namesTheFile;  // else the folder
    };
    const auto sqliteFile = [](const std::filesystem::path& f, const std::string& sql) {
        db::sqlite::Connection::open(server::serverFile(f).string(), true).exec(sql);
    };
    const Case cases[] = {
        {"an empty folder", [](const auto&) {}, "holds no embedded server", false},
        {"the former layout",
         [](const auto& f) {
             for (DatabaseId id : server::kAllDatabases) writeFile(server::formerFileOf(f, id), "");
         },
         "former layout", false},
        {"an empty file", [](const auto& f) { writeFile(server::serverFile(f), ""); }, "is empty", true},
        {"another program's database", [&](const auto& f) { sqliteFile(f, "CREATE TABLE notes (x)"); },
         "another program's database", true},
        {"not a database", [](const auto& f) { writeFile(server::serverFile(f), std::string(8192, 'x')); },
         "file is not a database", true},
        {"an interrupted build", [](const auto& f) { server::createServerFile(server::serverFile(f), true); },
         "unfinished", true},
        {"another version",
         [](const auto& f) {
             db::sqlite::Connection c = server::createServerFile(server::serverFile(f), true);
             c.exec("PRAGMA user_version=7");
         },
         "another version", true},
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
    }
}

TEST(Opening, SaysWhenTheFolderDoesNotExist) {
    TempFolder folder;
    EXPECT_THAT(refusal(folder.path() / "nowhere"),
                HasSubstr((folder.path() / "nowhere").string() + " does not exist"));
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
        db::sqlite::Connection c =
            db::sqlite::Connection::open(server::serverFile(folder.path()).string(), false);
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

// As a user who may read the folder but not write it: root stands in for one by becoming nobody
// in a child process.
TEST(Opening, AReadOnlyFolderOpensForReadingAndRefusesWritesClearly) {
    TempFolder folder;
    server::createDatabases(folder.path());
    server::EmbeddedSession(folder.path(), DatabaseId::Utility)
        .execute("UPDATE Setting SET GLJQuickFilter = 0");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        std::string seen;
        if (geteuid() == 0 ? setgid(65534) != 0 || setuid(65534) != 0
                           : chmod(folder.path().c_str(), 0555) != 0)
            seen = "cannot drop the right to write";
        try {
            server::EmbeddedSession utility(folder.path(), DatabaseId::Utility);
            seen +=
                "read " + utility.query("SELECT GLJQuickFilter FROM Setting").value(0, 0).toString() + "; ";
            for (const char* write : {"UPDATE Setting SET GLJQuickFilter = 1", "SPBV_SetGLJQuickFilter 1"}) {
                try {
                    utility.execute(write);
                    seen += "wrote; ";
                } catch (const db::Error& e) {
                    seen += std::string(e.what()) + "; ";
                }
            }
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
    chmod(folder.path().c_str(), 0755);
    EXPECT_THAT(seen, HasSubstr("read 0; "));
    EXPECT_THAT(seen, testing::Not(HasSubstr("wrote")));
    const std::string clear =
        "the embedded server in " + folder.path().string() +
        " is open for reading only, as this user may not write its folder; nothing was changed";
    EXPECT_THAT(seen, HasSubstr("read 0; attempt to write a readonly database: " + clear));
    EXPECT_THAT(
        seen, HasSubstr("Procedure SPBV_SetGLJQuickFilter: attempt to write a readonly database: " + clear));
    EXPECT_EQ(server::EmbeddedSession(folder.path(), DatabaseId::Utility)
                  .query("SELECT GLJQuickFilter FROM Setting")
                  .value(0, 0),
              db::Value(0));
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
