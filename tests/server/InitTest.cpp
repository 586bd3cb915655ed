// bovanel-db init: refused before it writes anything, and atomic: a server appears whole or not
// at all, whatever stops it.
#include "ServerFixture.h"

#include "db/Error.h"
#include "server/DemoData.h"
#include "server/ServerCheck.h"
#include "server/ServerFile.h"

#include <gmock/gmock.h>

#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>

#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

using testing::HasSubstr;

namespace {

// Opens the Utility database through the embedded driver and returns the db::Error message it
// throws, or "opened", so one string tells a refusal from a server that opens.
std::string refusal(const std::filesystem::path& folder) {
    try {
        server::EmbeddedDriver(folder).open(server::DatabaseId::Utility);
    } catch (const db::Error& e) {
        return e.what();
    }
    return "opened";
}

// Returns the names directly inside folder, sorted so that comparisons do not depend on directory
// order; a missing folder gives an empty list, the same as an empty one.
std::vector<std::string> entries(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    if (!std::filesystem::exists(folder)) return out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(Init, RefusesBeforeWritingAnything) {
    TempFolder scratch;
    const auto fresh = scratch.path() / "fresh";
    // Zero, one past the 10000000 ceiling, past 32 bits, past 64 bits and a trailing non-digit:
    // each must exit with 2 and leave fresh uncreated, so the check runs before anything is
    // written.
    for (const char* rows : {"0", "10000001", "99999999999", "999999999999999999999999", "12x"}) {
        const ToolRun r = runTool({"init", fresh.string(), "--rows", rows}, scratch.path());
        EXPECT_EQ(r.exitCode, 2) << rows;
        EXPECT_THAT(r.err, HasSubstr("--rows needs a whole number from 1 to 10000000")) << rows;
        EXPECT_FALSE(std::filesystem::exists(fresh)) << rows;
    }
    const auto existing = scratch.path() / "existing";
    server::createDemoServer(existing, {300, 5});
    const std::string before = dumpServer(existing);
    const auto files = entries(existing);
    // Without --force, a folder that already holds a server is refused with exit code 1, and both
    // its file list and its contents must stay as they were.
    const ToolRun r = runTool({"init", existing.string(), "--rows", "500"}, scratch.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("already holds a server"));
    EXPECT_EQ(entries(existing), files);
    EXPECT_EQ(dumpServer(existing), before);
}

TEST(Init, AnInterruptedInitLeavesNothingThatLooksLikeAServerAndMayRunAgain) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    std::vector<std::string> args = {BOVANEL_DB_TOOL, "init", folder.string(), "--rows", "300000"};
    std::vector<char*> argv;
    // posix_spawn takes mutable char pointers, so they point into args, which must outlive the
    // spawn; the list ends with nullptr.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Killed once the build has begun to write.
    const auto building = folder / (std::string(server::kBuildPrefix) + std::to_string(pid)) / "bovanel.db";
    const auto size = [&] {
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(building, ec);
        // A missing file counts as size 0 instead of throwing.
        return ec ? 0 : bytes;
    };
    // Polls every 5 ms until the build file holds bytes or the tool has ended; if the tool ends
    // first, this waitpid reaps it, the later waitpid leaves status at 0, and the assertion below
    // fails.
    while (size() == 0 && waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // SIGKILL cannot be caught, so the tool gets no chance to clean up and leaves what a crash
    // would leave.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the build ended before it was killed";
    EXPECT_THAT(refusal(folder), HasSubstr("holds no embedded server"));

    // A second init into the same folder must succeed despite the dead build, and afterwards only
    // bovanel.db is left, so the leftover build folder is gone.
    const ToolRun again = runTool({"init", folder.string(), "--rows", "500"}, scratch.path());
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(entries(folder), std::vector<std::string>{"bovanel.db"});
    EXPECT_EQ(refusal(folder), "opened");
}

// On a terminal, one line that it rewrites; elsewhere nothing but the result.
TEST(Init, ShowsItsProgressOnATerminalOnly) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    int terminal = -1;
    // forkpty gives the child a pseudo-terminal as its standard streams, so the tool sees a
    // terminal; the parent reads what it writes through terminal.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(BOVANEL_DB_TOOL, BOVANEL_DB_TOOL, "init", folder.c_str(), "--rows", "1000", nullptr);
        // Reached only if execl fails; _exit keeps the child from running the test process's exit
        // handlers.
        _exit(127);
    }
    std::string shown;
    char buffer[256];
    // Reads until no more data comes; on Linux, reading the terminal fails once the child's side
    // is closed, which ends the loop.
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<std::size_t>(n));
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    // The leading carriage returns show the progress line being rewritten in place, from 0% to
    // 100% and then the history stage.
    EXPECT_THAT(shown, HasSubstr("\rbovanel-db: transactions 0%"));
    EXPECT_THAT(shown, HasSubstr("\rbovanel-db: transactions 100%"));
    EXPECT_THAT(shown, HasSubstr("\rbovanel-db: history"));
    EXPECT_THAT(shown, HasSubstr("created " + folder.string() + " with 1000 transactions"));

    const ToolRun quiet =
        runTool({"init", (scratch.path() / "quiet").string(), "--rows", "300"}, scratch.path());
    EXPECT_EQ(quiet.exitCode, 0);
    // runTool's streams are not a terminal, so a successful run writes nothing to err.
    EXPECT_EQ(quiet.err, "");
}

TEST(Init, ForceReplacesAServerOfEitherLayout) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    server::createDemoServer(folder, {300, 5});
    for (server::DatabaseId id : server::kAllDatabases)
        std::ofstream(server::formerFileOf(folder, id)) << "old";
    const ToolRun r = runTool({"init", folder.string(), "--rows", "400", "--force"}, scratch.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "created " + folder.string() + " with 400 transactions\n");
    // Only bovanel.db remains, so the former-layout files were removed as well, and the new server
    // holds exactly 400 transactions.
    EXPECT_EQ(entries(folder), std::vector<std::string>{"bovanel.db"});
    server::EmbeddedSession ledger(folder, server::DatabaseId::Arveline);
    EXPECT_EQ(ledger.query("SELECT COUNT(*) FROM PJTRAN").value(0, 0), db::Value(400));
}

// init --force killed at each step of replacing a server whose last committed change is still
// only in its log: what is left is the former server with that change, or the new one, and
// either is whole.
TEST(Init, ForceKeepsTheFormerServerWholeUntilTheNewOneTakesItsPlace) {
    struct Case {
        const char* killedAt;  // the stage reported just before the kill
        bool former;           // the former server is what is left
    };
    // Killed at "history" or "replacing", the former server must survive; killed at "done", the
    // new one has taken its place.
    for (const Case c : {Case{"history", true}, Case{"replacing", true}, Case{"done", false}}) {
        TempFolder scratch;
        const auto folder = scratch.path() / "demo";
        server::createDemoServer(folder, {3000, 5});
        // Counts the StampLog rows marked rolled back, which shows whether the change left in the
        // log survived.
        const auto rolledBack = [&] {
            return server::EmbeddedSession(folder, server::DatabaseId::Utility)
                .query("SELECT COUNT(*) FROM StampLog WHERE RolledBackAt IS NOT NULL")
                .value(0, 0)
                .integer();
        };
        const std::int64_t before = rolledBack();
        const pid_t rollBack = fork();
        if (rollBack == 0) {
            // Killed once its rollback is committed, before it writes the log back into the file.
            server::EmbeddedSession clerk(folder, server::DatabaseId::Utility);
            clerk.execute("SPBV_GroupStamp 2");
            // Dies right after the commit, so the rollback stays only in the -wal file, which the
            // assertion below confirms.
            raise(SIGKILL);
        }
        waitpid(rollBack, nullptr, 0);
        ASSERT_GT(std::filesystem::file_size(server::serverFile(folder).string() + "-wal"), 0u) << c.killedAt;
        const pid_t init = fork();
        if (init == 0) {
            server::DemoOptions options{4000, 5};
            // Kills the process as soon as the chosen stage is reported; the two counts are
            // ignored.
            options.progress = [&](std::string_view stage, std::size_t, std::size_t) {
                if (stage == c.killedAt) raise(SIGKILL);
            };
            // Runs the replacement in this child process, so the progress callback can kill it at
            // a chosen stage.
            server::createDemoServer(folder, options, true);
            // Reached only if no kill happened, which fails the WIFSIGNALED assertion below.
            _exit(0);
        }
        int status = 0;
        waitpid(init, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.killedAt;
        server::EmbeddedSession ledger(folder, server::DatabaseId::Arveline);
        // checkServer must report no problems, with at most 10 seconds to do so.
        EXPECT_EQ(server::checkServer(folder, std::chrono::seconds(10)), std::vector<std::string>{})
            << c.killedAt;
        // The row count tells which server is left: 3000 for the former, 4000 for the new.
        EXPECT_EQ(ledger.query("SELECT COUNT(*) FROM PJTRAN").value(0, 0).integer(), c.former ? 3000 : 4000)
            << c.killedAt;
        if (c.former) {
            // One more rolled-back row than before shows that the change committed only to the log
            // was kept.
            EXPECT_EQ(rolledBack(), before + 1) << c.killedAt;
        }
    }
}

// A server that another process keeps open is not replaced: that process would go on writing
// into the log beside the new file.
TEST(Init, AServerInUseIsNotReplaced) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    server::createDemoServer(folder, {300, 5});
    const std::string before = dumpServer(folder);
    {
        server::EmbeddedSession clerk(folder, server::DatabaseId::Utility);
        // Runs a statement on the clerk's session so that it holds the server open while the
        // replacement is tried.
        clerk.query("SELECT 1");
        try {
            // Waits up to 200 ms for the server file, identified by identityOf, and must throw
            // because the clerk still holds it open.
            server::ServerReplacement(folder, scratch.path(), std::chrono::milliseconds(200),
                                      server::identityOf(server::serverFile(folder)));
            ADD_FAILURE() << "a server in use was taken for replacing";
        } catch (const db::Error& e) {
            EXPECT_THAT(e.what(),
                        HasSubstr(server::serverFile(folder).string() + " is in use by another process"));
            EXPECT_THAT(e.what(), HasSubstr("The server was left as it was."));
        }
        // The clerk's session still reads the server after the refused replacement.
        EXPECT_EQ(clerk.query("SELECT VarianceThreshold FROM Setting").value(0, 0).toString(), "1.0000");
    }
    EXPECT_EQ(dumpServer(folder), before);
}

// Past the file-size limit a write fails as on a full disk, instead of the kernel killing the
// process without a word.
TEST(Init, AFileSizeLimitIsReportedLikeAFullDisk) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], STDERR_FILENO);
        // Limits files to 1 MiB; by default a write past RLIMIT_FSIZE raises SIGXFSZ, which kills
        // the process, so exit code 1 shows that the tool reports the limit instead.
        const rlimit limit{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        execl(BOVANEL_DB_TOOL, BOVANEL_DB_TOOL, "init", folder.c_str(), "--rows", "50000", nullptr);
        _exit(127);
    }
    // The parent closes its write end so that read returns end-of-file once the child exits.
    close(err[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_THAT(said, HasSubstr("Cannot create the embedded server in " + folder.string()));
    EXPECT_THAT(said, HasSubstr("the file-size limit"));
    // The failed init leaves the folder empty or absent; entries returns an empty list for both.
    EXPECT_EQ(entries(folder), std::vector<std::string>{});
}
