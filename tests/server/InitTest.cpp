// bovanel-db init: refused before it writes anything, and atomic: a server appears whole or not
// at all, whatever stops it.
#include "ServerFixture.h"

#include "db/Error.h"
#include "server/DemoData.h"

#include <gmock/gmock.h>

#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <csignal>

#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

using testing::HasSubstr;

namespace {

std::string refusal(const std::filesystem::path& folder) {
    try {
        server::EmbeddedDriver(folder).open(server::DatabaseId::Utility);
    } catch (const db::Error& e) {
        return e.what();
    }
    return "opened";
}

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
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Killed once the build has begun to write.
    const auto building = folder / (std::string(server::kBuildPrefix) + std::to_string(pid)) / "bovanel.db";
    const auto size = [&] {
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(building, ec);
        return ec ? 0 : bytes;
    };
    while (size() == 0 && waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the build ended before it was killed";
    EXPECT_THAT(refusal(folder), HasSubstr("holds no embedded server"));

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
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(BOVANEL_DB_TOOL, BOVANEL_DB_TOOL, "init", folder.c_str(), "--rows", "1000", nullptr);
        _exit(127);
    }
    std::string shown;
    char buffer[256];
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, static_cast<std::size_t>(n));
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    EXPECT_THAT(shown, HasSubstr("\rbovanel-db: transactions 0%"));
    EXPECT_THAT(shown, HasSubstr("\rbovanel-db: transactions 100%"));
    EXPECT_THAT(shown, HasSubstr("\rbovanel-db: history"));
    EXPECT_THAT(shown, HasSubstr("created " + folder.string() + " with 1000 transactions"));

    const ToolRun quiet =
        runTool({"init", (scratch.path() / "quiet").string(), "--rows", "300"}, scratch.path());
    EXPECT_EQ(quiet.exitCode, 0);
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
    EXPECT_EQ(entries(folder), std::vector<std::string>{"bovanel.db"});
    server::EmbeddedSession ledger(folder, server::DatabaseId::Arveline);
    EXPECT_EQ(ledger.query("SELECT COUNT(*) FROM PJTRAN").value(0, 0), db::Value(400));
}
