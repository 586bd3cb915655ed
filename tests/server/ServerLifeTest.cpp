// The server's life loses no data: damage is called damage, never a reason to make the server
// again; a replacement (init --force, restore) is safe for a process that opened the former
// server meanwhile; of two inits one is refused; a backup taken while clerks work is whole and
// restores as the server.
#include "ServerFixture.h"

#include "server/DemoData.h"
#include "server/ServerCheck.h"
#include "server/ServerCopy.h"
#include "server/ServerInspection.h"

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <iterator>

using server::DatabaseId;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr std::chrono::seconds kWait{10};

std::uintmax_t pageSizeOf(const std::filesystem::path& file) {
    return server::readHeader(file)->pageSize;
}

// Writes BYTES over the file at OFFSET.
void overwrite(const std::filesystem::path& file, std::uintmax_t offset, const std::string& bytes) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The demo server, closed and checkpointed: the file alone is the server.
void makeServer(const std::filesystem::path& folder, std::size_t rows = 3000) {
    server::createDemoServer(folder, {rows, 20011});
}

std::string settingOf(const std::filesystem::path& folder, const std::string& name) {
    server::EmbeddedSession utility(folder, DatabaseId::Utility, kWait);
    const db::RecordSet rs = utility.query("SELECT Value FROM ServerSetting WHERE Name = '" + name + "'");
    return rs.rowCount() ? std::string(rs.text(0, 0)) : "<none>";
}

}  // namespace

// Each damage as the hostile test made it: the server is never called foreign, empty or
// unfinished, nor given the advice to make it again; opening and status call it damaged where
// that is found cheaply, and check finds every one.
TEST(ServerLife, ADamagedServerIsCalledDamagedAndCheckFindsWhatIsWrong) {
    struct Case {
        const char* label;
        std::function<void(const std::filesystem::path&)> damage;
        bool foundCheaply;
    };
    const auto middlePage = [](const std::filesystem::path& f) {
        const auto size = std::filesystem::file_size(f), page = pageSizeOf(f);
        overwrite(f, (size / page / 2) * page, std::string(page, '\x5A'));
    };
    const Case cases[] = {
        {"byte 0", [](const auto& f) { overwrite(f, 0, "X"); }, true},
        {"the page size (byte 16)", [](const auto& f) { overwrite(f, 16, std::string("\x00\x07", 2)); },
         true},
        {"the read version (byte 19)", [](const auto& f) { overwrite(f, 19, "\x09"); }, true},
        {"the payload fraction (byte 21)", [](const auto& f) { overwrite(f, 21, "\x46"); }, true},
        {"the application id (byte 68)", [](const auto& f) { overwrite(f, 68, std::string(4, '\0')); }, true},
        {"cut to 50 bytes", [](const auto& f) { std::filesystem::resize_file(f, 50); }, true},
        {"cut by one byte",
         [](const auto& f) { std::filesystem::resize_file(f, std::filesystem::file_size(f) - 1); }, true},
        {"page 1's cell count 0xFF", [](const auto& f) { overwrite(f, 103, std::string("\x00\xFF", 2)); },
         true},
        {"the header's page count 1",
         [](const auto& f) { overwrite(f, 28, std::string("\x00\x00\x00\x01", 4)); }, true},
        {"a page in the middle", middlePage, false},
    };
    TempFolder scratch;
    const auto whole = scratch.path() / "whole";
    makeServer(whole);
    const ToolRun checked = runTool({"check", whole.string()}, scratch.path());
    EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
    EXPECT_THAT(checked.out, HasSubstr("whole; every check holds"));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto folder = scratch.path() / ("damaged-" + std::to_string(++n));
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(server::serverFile(whole), server::serverFile(folder));
        c.damage(server::serverFile(folder));

        const ToolRun status = runTool({"status", folder.string()}, scratch.path());
        EXPECT_THAT(status.out + status.err, Not(HasSubstr("init")));
        if (c.foundCheaply) {
            EXPECT_EQ(status.exitCode, 1) << status.out << status.err;
            EXPECT_THAT(status.err, HasSubstr(server::serverFile(folder).string() + " is damaged ("));
            EXPECT_THAT(status.err, HasSubstr("bovanel-db check"));
        }
        try {
            server::EmbeddedSession ledger(folder, DatabaseId::Arveline, kWait);
            ledger.query("SELECT COUNT(*), SUM(amount) FROM PJTRAN");
            EXPECT_FALSE(c.foundCheaply) << "opened and read";
        } catch (const server::NoServer& e) {
            ADD_FAILURE() << "called no server: " << e.what();
        } catch (const db::Error& e) {
            EXPECT_THAT(e.what(), HasSubstr("is damaged ("));
            EXPECT_THAT(e.what(), Not(HasSubstr("init")));
        }
        const ToolRun check = runTool({"check", folder.string()}, scratch.path());
        EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
        EXPECT_THAT(check.out, HasSubstr("restore the server from a backup"));
    }
}

// What the server's procedures keep true is checked: a stamp log that lost an item, a batch
// whose lines no longer add up, a mark without its group, an amount beyond its type.
TEST(ServerLife, CheckFindsWhatTheProceduresKeepTrueBroken) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    makeServer(folder);
    {
        db::sqlite::Connection c = server::openServerFile(server::serverFile(folder));
        c.exec("DELETE FROM StampLogItem WHERE ItemID = (SELECT MIN(ItemID) FROM StampLogItem)");
        c.exec(
            "UPDATE AutoBatch SET Total = Total + 1 WHERE Batch_Id = (SELECT MIN(Batch_Id) FROM AutoBatch)");
        c.exec(
            "UPDATE APDist SET Mark = 'P' WHERE RecordID = (SELECT MIN(RecordID) FROM APDist a WHERE "
            "Batch_Id IS NULL AND NOT EXISTS (SELECT 1 FROM StampGroup g WHERE g.RecordID = a.RecordID))");
        c.exec("PRAGMA ignore_check_constraints=ON; UPDATE Setting SET VarianceThreshold = 1e12");
    }
    const std::vector<std::string> problems = server::checkServer(folder, kWait);
    const auto found = [&](const std::string& text) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.find(text) != std::string::npos; });
    };
    EXPECT_EQ(problems.size(), 5u) << testing::PrintToString(problems);
    EXPECT_TRUE(found("CHECK constraint failed in Setting")) << "SQLite's integrity check";
    EXPECT_TRUE(found("counts")) << "the stamp log";
    EXPECT_TRUE(found("lines of")) << "the batch";
    EXPECT_TRUE(found(": marked P without")) << "the mark";
    EXPECT_TRUE(found("Setting.VarianceThreshold holds 1 values beyond its type MONEY")) << "the amount";
}

// A batch of many lines adds up as SQL Server adds money, exactly: adding doubles would leave it a
// hundredth of a cent off its total.
TEST(ServerLife, CheckAddsABatchOfManyLinesExactly) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    makeServer(folder);
    {
        db::sqlite::Connection c = server::openServerFile(server::serverFile(folder));
        c.exec(
            "INSERT INTO AutoBatch (Batch_Id, Kind, CreatedOn, Details, Total) "
            "VALUES ('BIG', 'GLJ', '2026-12-01', 30000, 3703703673)");
        c.exec(
            "WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
            "INSERT INTO AutoBatchDetail (Batch_Id, LineNbr, Amount) SELECT 'BIG', i, 123456.7891 FROM n");
    }
    EXPECT_EQ(server::checkServer(folder, kWait), std::vector<std::string>{});
}

// A process that opened the server just before init --force replaced it, and read it only after,
// works on the new server: it never writes through the former file, and the new one stays whole.
TEST(ServerLife, AProcessThatOpenedTheFormerServerWorksOnTheNewOne) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    makeServer(folder, 2000);
    server::EmbeddedSession(folder, DatabaseId::Utility)
        .execute("INSERT INTO ServerSetting (Name, Value) VALUES ('server', 'former')");
    bool replaced = false;
    server::afterFileOpenedForTests = [&] {
        if (std::exchange(replaced, true)) return;
        const ToolRun init = runTool({"init", folder.string(), "--rows", "1000", "--force"}, scratch.path());
        EXPECT_EQ(init.exitCode, 0) << init.err;
    };
    {
        server::EmbeddedSession late(folder, DatabaseId::Utility, kWait);
        server::afterFileOpenedForTests = nullptr;
        ASSERT_TRUE(replaced);
        EXPECT_EQ(late.execute("INSERT INTO ServerSetting (Name, Value) VALUES ('late', 'written')"), 1);
    }
    EXPECT_EQ(settingOf(folder, "server"), "<none>") << "the new server holds the former's row";
    EXPECT_EQ(settingOf(folder, "late"), "written");
    EXPECT_EQ(server::checkServer(folder, kWait), std::vector<std::string>{});
}

// Of two inits on one empty folder, one makes the server and the other is refused: a server that
// appeared meanwhile is never replaced, whatever was committed on it.
TEST(ServerLife, OfTwoInitsOneIsRefusedAndTheServerStays) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    std::filesystem::create_directory(folder);
    // The second init found no server when it began, and one appears while it builds.
    const auto aside = scratch.path() / "aside";
    std::filesystem::create_directory(aside);
    server::createServerFile(aside / "bovanel.db", true);
    server::ServerReplacement second(folder, aside, kWait, std::nullopt);
    makeServer(folder, 1000);
    server::EmbeddedSession(folder, DatabaseId::Utility)
        .execute("INSERT INTO ServerSetting (Name, Value) VALUES ('clerk', 'work')");
    try {
        second.replaceWith(aside / "bovanel.db");
        ADD_FAILURE() << "replaced the server that appeared meanwhile";
    } catch (const db::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("A server appeared in " + folder.string()));
    }
    EXPECT_EQ(settingOf(folder, "clerk"), "work");
    // Two processes at once: one of them makes it.
    const auto two = scratch.path() / "two";
    std::vector<pid_t> inits;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            const ToolRun r = runTool({"init", two.string(), "--rows", "1500"}, scratch.path());
            _exit(r.exitCode);
        }
        inits.push_back(pid);
    }
    int made = 0, refused = 0;
    for (pid_t pid : inits) {
        int status = 0;
        waitpid(pid, &status, 0);
        (WIFEXITED(status) && WEXITSTATUS(status) == 0 ? made : refused) += 1;
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(server::checkServer(two, kWait), std::vector<std::string>{});
}

// A backup taken while another process stamps and rolls back is whole, checks clean and opens;
// restored, it takes the server's place; restoring is refused while a clerk keeps the server open.
TEST(ServerLife, ABackupTakenWhileClerksWorkChecksCleanAndRestores) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    makeServer(folder, 20000);
    // No group blocks a stamping.
    server::openServerFile(server::serverFile(folder))
        .exec("UPDATE Setting SET VarianceThreshold = 99999999");
    int go[2], working[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(working), 0);
    const pid_t clerk = fork();
    if (clerk == 0) {
        close(go[1]);
        int failed = 0;
        try {
            server::EmbeddedSession utility(folder, DatabaseId::Utility, kWait);
            char stop = 0;
            fcntl(go[0], F_SETFL, O_NONBLOCK);
            for (int calls = 0; read(go[0], &stop, 1) != 1 && calls < 2000; ++calls) {
                utility.execute(calls % 2 ? "SPBV_GroupStamp 2" : "SPBV_GroupStamp 0,'202611'");
                if (calls == 1 && write(working[1], "w", 1) != 1) failed = 2;
            }
        } catch (const db::Error&) {
            failed = 1;
        }
        _exit(failed);
    }
    close(go[0]);
    char started = 0;
    ASSERT_EQ(read(working[0], &started, 1), 1) << "the clerk did not stamp";
    const auto backup = scratch.path() / "saved" / "backup.db";
    std::filesystem::create_directory(backup.parent_path());
    const ToolRun saved = runTool({"backup", folder.string(), backup.string()}, scratch.path());
    if (write(go[1], "s", 1) != 1) ADD_FAILURE() << "the clerk was not told to stop";
    int status = 0;
    waitpid(clerk, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(backup.parent_path()), {}), 1)
        << "nothing but the backup is left beside it";

    const auto copy = scratch.path() / "copy";
    std::filesystem::create_directory(copy);
    std::filesystem::copy_file(backup, server::serverFile(copy));
    EXPECT_EQ(server::checkServer(copy, kWait), std::vector<std::string>{});
    {
        server::EmbeddedSession utility(copy, DatabaseId::Utility, kWait);
        EXPECT_GT(utility.query("SELECT COUNT(*) FROM StampLog").integer(0, 0), 0);
    }

    // In use: refused, and the server left as it is.
    server::EmbeddedSession(folder, DatabaseId::Utility)
        .execute("INSERT INTO ServerSetting (Name, Value) VALUES ('after', 'backup')");
    {
        server::EmbeddedSession open(folder, DatabaseId::Utility, kWait);
        open.query("SELECT 1");
        try {
            server::restoreServer(backup, folder, std::chrono::milliseconds(200));
            ADD_FAILURE() << "restored over a server in use";
        } catch (const db::Error& e) {
            EXPECT_THAT(e.what(), HasSubstr("in use by another process"));
        }
    }
    EXPECT_EQ(settingOf(folder, "after"), "backup");
    const ToolRun restored = runTool({"restore", backup.string(), folder.string()}, scratch.path());
    EXPECT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(settingOf(folder, "after"), "<none>");
    EXPECT_EQ(server::checkServer(folder, kWait), std::vector<std::string>{});
    // What is no backup of ours is refused before anything changes.
    std::ofstream(scratch.path() / "notes.db") << "not a server";
    const ToolRun foreign =
        runTool({"restore", (scratch.path() / "notes.db").string(), folder.string()}, scratch.path());
    EXPECT_EQ(foreign.exitCode, 1);
    EXPECT_THAT(foreign.err, HasSubstr("is no backup of an embedded Bovanel server"));
}

// A restore killed while it copies leaves the server it was to replace, whole and unchanged, and
// may run again.
TEST(ServerLife, ARestoreKilledMidwayLeavesTheFormerServer) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    makeServer(folder, 20000);
    const auto backup = scratch.path() / "backup.db";
    server::backupServer(folder, backup, kWait);
    server::EmbeddedSession(folder, DatabaseId::Utility)
        .execute("INSERT INTO ServerSetting (Name, Value) VALUES ('after', 'backup')");
    const pid_t restore = fork();
    if (restore == 0) {
        server::restoreServer(backup, folder, kWait, [](std::size_t, std::size_t) { raise(SIGKILL); });
        _exit(0);
    }
    int status = 0;
    waitpid(restore, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the restore ended before it was killed";
    EXPECT_EQ(settingOf(folder, "after"), "backup");
    EXPECT_EQ(server::checkServer(folder, kWait), std::vector<std::string>{});
    const ToolRun again = runTool({"restore", backup.string(), folder.string()}, scratch.path());
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(settingOf(folder, "after"), "<none>");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().rfind(server::kBuildPrefix, 0), 0u)
            << "left behind: " << entry.path();
}
