// Every procedure is all-or-nothing across the three databases: whichever write of a call fails,
// or wherever the process is killed, the server then holds the state before the call or the
// state after it, and a call that reported a failure changed nothing.
#include "FaultyVfs.h"
#include "ServerFixture.h"

#include "db/Error.h"
#include "server/ServerFile.h"

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

using server::DatabaseId;

namespace {

// When and by whom a call ran: these differ between two runs of one call.
const std::set<std::string> kWhenAndWho = {"StampedAt",    "StampedBy", "RolledBackAt",
                                           "RolledBackBy", "CreatedOn", "CreatedBy",
                                           "PostedOn",     "PostedBy",  "crtd_datetime"};

// Calls that write the utility database and the ledger in one procedure.
const char* const kCalls[] = {
    "SPBV_GroupStamp 0,'202405'",  // stamps the ledger's rows and logs the stamping
    "SPBV_GroupStamp 2",           // restores the rows of the last stamping and logs the rollback
    "SPBV_AP2PJChargeEntry",       // marks the records batched and delivers the batch to the ledger
};

// A PO record's group stamped and re-synced, so marked for its batch; another group unstamped.
class Atomicity : public ServerFixture {
protected:
    void SetUp() override {
        faulty::install();
        groupOf({{"202401", "AP", "000101", 1, "24-101", "10001", "INV-1", "60.00", ""},
                 {"202401", "AP", "000101", 2, "24-101", "10001", "INV-1", "40.25", ""}},
                "100.25", "PO-1");
        exec(DatabaseId::Utility,
             "INSERT INTO POCommitment (PO, Project, Committed) VALUES ('PO-1', '24-101', 500)");
        utility().execute("SPBV_GroupStamp 0,'202401'");
        groupOf({{"202402", "AP", "000102", 1, "24-102", "10001", "INV-2", "7.50", Value()},
                 {"202402", "AP", "000102", 2, "24-102", "10001", "INV-2", "2.50", "  "}},
                "10.00");
        utilityConnection().execute("SPBV_ReSyncAPDist");
        // One file holding every committed change, in the server's own journal mode.
        exec(DatabaseId::Utility, "VACUUM INTO ?", {original.string()});
        db::sqlite::Connection::open(original.string(), false).exec("PRAGMA journal_mode=WAL");
    }

    // The server as it was before any call, in the work folder.
    void restore() {
        for (const char* suffix : {"-wal", "-shm"})
            std::filesystem::remove(server::serverFile(work.path()).string() + suffix);
        std::filesystem::copy_file(original, server::serverFile(work.path()),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    std::string state() { return dumpServer(work.path(), kWhenAndWho); }

    // Runs the call on a fresh copy with the fault armed at write k (0: none); whether it
    // succeeded, and how many writes it made.
    std::pair<bool, std::size_t> run(const std::string& call, std::size_t k, faulty::Fault fault) {
        restore();
        server::EmbeddedSession session(work.path(), DatabaseId::Utility);
        session.execute("SELECT 1");
        faulty::arm(k, fault);
        bool ok = true;
        try {
            session.execute(call);
        } catch (const db::Error&) {
            ok = false;
        }
        return {ok, faulty::disarm()};
    }

    using Value = db::Value;
    TempFolder work;
    std::filesystem::path original = folder.path() / "original.db";
};

}  // namespace

TEST_F(Atomicity, AFailingWriteLeavesTheStateBeforeTheCallAndAFullDiskToo) {
    for (const std::string call : kCalls) {
        restore();
        const std::string before = state();
        const auto [succeeded, writes] = run(call, 0, faulty::Fault::IoError);
        ASSERT_TRUE(succeeded) << call;
        ASSERT_GT(writes, 1u) << call;
        const std::string after = state();
        ASSERT_NE(after, before) << call;
        for (const faulty::Fault fault : {faulty::Fault::IoError, faulty::Fault::DiskFull}) {
            for (std::size_t k = 1; k <= writes; ++k) {
                const bool ok = run(call, k, fault).first;
                EXPECT_EQ(state(), ok ? after : before)
                    << call << ": write " << k << " of " << writes << (ok ? " failed, call succeeded" : "");
            }
        }
    }
}

TEST_F(Atomicity, AProcessKilledAtAnyWriteLeavesTheStateBeforeOrAfterTheCall) {
    for (const std::string call : kCalls) {
        restore();
        const std::string before = state();
        const std::size_t writes = run(call, 0, faulty::Fault::Kill).second;
        const std::string after = state();
        for (std::size_t k = 1; k <= writes + 1; ++k) {
            restore();
            const pid_t pid = fork();
            if (pid == 0) {
                try {
                    server::EmbeddedSession session(work.path(), DatabaseId::Utility);
                    session.execute("SELECT 1");
                    faulty::arm(k, faulty::Fault::Kill);
                    session.execute(call);
                    faulty::disarm();
                } catch (...) {
                    _exit(2);
                }
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            // Killed before its k-th write, else it ran to its end.
            EXPECT_EQ(killed, k <= writes) << call << ": write " << k;
            const std::string now = state();
            EXPECT_TRUE(now == before || now == after)
                << call << ": killed at write " << k << " of " << writes;
            if (!killed) {
                EXPECT_EQ(now, after) << call;
            }
        }
    }
}

// The disk is full as a folder's first process makes the log's shared memory: opening says so,
// naming that file, and neither calls the server broken nor advises creating it again.
TEST(FullDisk, OpeningNamesTheSharedMemoryThatCannotGrowAndAdvisesNothing) {
    faulty::install();
    TempFolder folder;
    server::createDatabases(folder.path());
    faulty::arm(1, faulty::Fault::SharedMemoryFull);
    std::string why = "opened";
    try {
        server::EmbeddedSession(folder.path(), DatabaseId::Utility);
    } catch (const server::NoServer& e) {
        why = std::string("no server: ") + e.what();
    } catch (const db::Error& e) {
        why = e.what();
    }
    faulty::disarm();
    EXPECT_THAT(why, testing::StartsWith(server::serverFile(folder.path()).string() +
                                         "-shm cannot be read or written ("));
    EXPECT_THAT(why, testing::Not(testing::HasSubstr("init")));
    EXPECT_EQ(server::EmbeddedSession(folder.path(), DatabaseId::Utility)
                  .query("SELECT VarianceThreshold FROM Setting")
                  .value(0, 0)
                  .toString(),
              "1.0000");
}
