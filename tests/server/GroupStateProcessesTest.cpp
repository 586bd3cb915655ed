/*
 * Forks two processes that each make random group-state calls on their own sessions at the same
 * time, checking the invariants after every call and once more at the end. One pipe starts both
 * children together. Each child writes a report file with its count of accepted calls and any
 * faults, and the parent reads both after waiting for each child. A refusal that expectedRefusal
 * accepts is allowed; any other error, or any broken invariant, is a fault.
 */
#include "GroupStateFixture.h"

#include "db/Error.h"

#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using GroupStateProcesses = GroupStateFixture;

// Why the server may refuse a call of the random sequences; anything else is a fault.
bool expectedRefusal(const std::string& text) {
    const char* reasons[] = {"to stamp",
                             "no stamp to roll back",
                             "exceed the variance threshold",
                             "auto-batch",
                             "no open stamping group",
                             "is not an item of group",
                             "exists already",
                             "no records are marked",
                             "unknown batch",
                             "post-processed already"};
    // Only errors raised by a server procedure can qualify; every other error is a fault.
    if (text.rfind("Procedure SPBV_", 0) != 0) return false;
    for (const char* r : reasons)
        if (text.find(r) != std::string::npos) return true;
    return false;
}

// One clerk's process: random calls on its own session from the moment the parent says go, and
// after each the invariants read under the write lock, so that no other call is half seen. What
// went wrong is written to the report file.
void clerk(const GroupStateFixture& world, const std::filesystem::path& folder, std::uint64_t seed, int go,
           const std::filesystem::path& report) {
    std::string faults;
    int done = 0;
    try {
        // Two sessions: one makes the calls, the other reads coverage, the open batches and the
        // invariants.
        auto session = server::EmbeddedDriver(folder).open(server::DatabaseId::Utility);
        auto checker = server::EmbeddedDriver(folder).open(server::DatabaseId::Utility);
        char start = 0;
        // Blocks until the parent writes a byte for this child.
        if (read(go, &start, 1) != 1) faults += "no start signal\n";
        server::DemoRandom random(seed);
        // Past 150 calls, on until some batch was made and some stamp rolled back, as far as 600.
        const auto covered = [&] {
            return checker
                       ->query(
                           "SELECT (SELECT COUNT(*) FROM AutoBatch) > 0 AND (SELECT COUNT(*) FROM StampLog "
                           "WHERE RolledBackAt IS NOT NULL) > 0")
                       .integer(0, 0) != 0;
        };
        // The loop ends at the first fault.
        for (int step = 0; faults.empty() && step < 600 && (step < 150 || !covered()); ++step) {
            const std::string call = world.randomCall(random, GroupStateFixture::openBatches(*checker)).text;
            usleep(500);
            try {
                session->execute(call);
                ++done;
            } catch (const db::Error& e) {
                if (!expectedRefusal(e.what())) faults += call + ": " + e.what() + "\n";
            }
            checker->execute("BEGIN IMMEDIATE");
            for (const std::string& v : groupStateViolations(*checker))
                faults += "after " + call + ": " + v + "\n";
            // Ends the read-only transaction, releasing the write lock for the other clerk.
            checker->execute("ROLLBACK");
        }
    } catch (const std::exception& e) {
        faults += e.what();
    }
    // The count comes first, then a newline, then the faults.
    std::ofstream(report) << done << "\n" << faults;
}

}  // namespace

TEST_F(GroupStateProcesses, TwoProcessesCallingAtOnceKeepTheInvariants) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (std::uint64_t w = 0; w < 2; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Seeds 101 and 102 give the two children different sequences.
            clerk(*this, folder.path(), 101 + w, go[0], folder.path() / ("clerk-" + std::to_string(w)));
            // _exit ends the child at once, so it does not return into the test framework to run
            // the rest of the test, or run atexit handlers, a second time.
            _exit(0);
        }
        children.push_back(pid);
    }
    // One byte per child; each child reads exactly one.
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    // The children hold their own copies of both ends, so the parent's can close once the bytes
    // are written.
    close(go[0]);
    close(go[1]);
    for (std::size_t w = 0; w < children.size(); ++w) {
        int status = 0;
        waitpid(children[w], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "clerk " << w;
        std::ifstream in(folder.path() / ("clerk-" + std::to_string(w)));
        int done = 0;
        in >> done;
        const std::string faults((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The newline after the count stays in the stream, so a clerk with no faults reads back as
        // that newline alone.
        EXPECT_EQ(faults, "\n") << "clerk " << w;
        // More than 20 accepted calls shows that each clerk got past refusals.
        EXPECT_GT(done, 20) << "clerk " << w;
    }
    server::EmbeddedSession s(folder.path(), server::DatabaseId::Utility);
    // Read on a fresh session after both children have ended.
    EXPECT_EQ(groupStateViolations(s), std::vector<std::string>{});
    EXPECT_GT(s.query("SELECT COUNT(*) FROM AutoBatch").value(0, 0).integer(), 0);
    EXPECT_GT(s.query("SELECT COUNT(*) FROM StampLog WHERE RolledBackAt IS NOT NULL").value(0, 0).integer(),
              0);
}
