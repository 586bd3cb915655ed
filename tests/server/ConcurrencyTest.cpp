#include "ServerFixture.h"

#include "db/Error.h"
#include "server/Names.h"
#include "server/WriteQueue.h"

#include <gmock/gmock.h>

#include <chrono>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

using db::Value;

namespace {

struct Outcome {
    int stamps = 0, rollbacks = 0;
    std::string unexpected;
};

// One clerk's process: its own session on the folder, rounds of stampings and rollbacks started
// when the parent says go, what succeeded written to a file. Refusals for want of rows or stamps
// are expected. A short pause between calls lets the other process in, as clerks do.
void work(const std::filesystem::path& folder, const std::vector<std::string>& calls, int go,
          const std::filesystem::path& report) {
    Outcome o;
    try {
        auto session = server::EmbeddedDriver(folder).open(server::DatabaseId::Utility);
        char start = 0;
        if (read(go, &start, 1) != 1) o.unexpected += "no start signal\n";
        // Each ends with a stamping of either mode, so that the last call of all stamps and some
        // stampings are still in force at the end.
        std::vector<std::string> all;
        for (int round = 0; round < 12; ++round) all.insert(all.end(), calls.begin(), calls.end());
        all.insert(all.end(), {"SPBV_GroupStamp 0,'202405'", "SPBV_GroupStamp 1,'202406'"});
        for (const std::string& call : all) {
            usleep(2000);
            try {
                session->execute(call);
                (call.back() == '2' ? o.rollbacks : o.stamps) += 1;
            } catch (const db::Error& e) {
                const std::string text = e.what();
                if (text.find("to stamp") == std::string::npos &&
                    text.find("no stamp to roll back") == std::string::npos)
                    o.unexpected += text + "\n";
            }
        }
    } catch (const std::exception& e) {
        o.unexpected += e.what();
    }
    std::ofstream(report) << o.stamps << " " << o.rollbacks << "\n" << o.unexpected;
}

Outcome readReport(const std::filesystem::path& report) {
    std::ifstream in(report);
    Outcome o;
    in >> o.stamps >> o.rollbacks;
    std::string line;
    while (std::getline(in, line)) o.unexpected += line;
    return o;
}

}  // namespace

TEST_F(ServerFixture, TwoProcessesStampingAtOnceLoseNoUpdateAndLeaveAConsistentLog) {
    for (int g = 0; g < 30; ++g) {
        const std::string batch = std::to_string(100 + g);
        groupOf({{"202401", "AP", batch, 1, "24-101", "10001", "INV-" + batch, "1.00", Value()},
                 {"202401", "AP", batch, 2, "24-101", "10001", "INV-" + batch, "2.00", ""},
                 {"202401", "AP", batch, 3, "24-101", "10001", "INV-" + batch, "3.00", "  "}},
                "6.00");
    }
    const auto original = stamps();
    const std::vector<std::vector<std::string>> calls = {
        {"SPBV_GroupStamp 0,'202401'", "SPBV_GroupStamp 1,'202402'", "SPBV_GroupStamp 2"},
        {"SPBV_GroupStamp 1,'202403'", "SPBV_GroupStamp 0,'202404'", "SPBV_GroupStamp 2"}};
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (std::size_t w = 0; w < calls.size(); ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            work(folder.path(), calls[w], go[0], folder.path() / ("worker-" + std::to_string(w)));
            _exit(0);
        }
        children.push_back(pid);
    }
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    close(go[0]);
    close(go[1]);
    Outcome total;
    for (std::size_t w = 0; w < children.size(); ++w) {
        int status = 0;
        waitpid(children[w], &status, 0);
        const Outcome o = readReport(folder.path() / ("worker-" + std::to_string(w)));
        total.stamps += o.stamps;
        total.rollbacks += o.rollbacks;
        total.unexpected += o.unexpected;
    }
    EXPECT_EQ(total.unexpected, "");
    ASSERT_GT(total.stamps, 1);
    ASSERT_GT(total.rollbacks, 0);

    // Every call that succeeded is in the log, each stamp with all its rows.
    EXPECT_EQ(value(utility(), "SELECT COUNT(*) FROM StampLog"), std::to_string(total.stamps));
    EXPECT_EQ(value(utility(), "SELECT COUNT(*) FROM StampLog WHERE RolledBackAt IS NOT NULL"),
              std::to_string(total.rollbacks));
    EXPECT_EQ(value(utility(),
                    "SELECT COUNT(*) FROM StampLog s WHERE Transactions <> "
                    "(SELECT COUNT(*) FROM StampLogItem i WHERE i.StampID = s.StampID)"),
              "0");
    // The stamps still in force, replayed in order over the original rows, give today's rows:
    // each one found exactly what the one before it had left.
    std::map<std::string, std::string> replay = original;
    const auto active = rows(utility(),
                             "SELECT i.fiscalno || '|' || i.system_cd || '|' || i.batch_id || '|' || "
                             "i.detail_num, quote(i.PrevUser1), quote(s.Period) FROM StampLog s "
                             "JOIN StampLogItem i ON i.StampID = s.StampID WHERE s.RolledBackAt IS NULL "
                             "ORDER BY s.StampID");
    ASSERT_FALSE(active.empty());
    for (const std::string& row : active) {
        const auto a = row.find('|', row.find('|', row.find('|', row.find('|') + 1) + 1) + 1);
        const std::string locator = row.substr(0, a);
        const std::string prev = row.substr(a + 1, row.rfind('|') - a - 1);
        EXPECT_EQ(prev, replay.at(locator)) << row;
        replay[locator] = row.substr(row.rfind('|') + 1);
    }
    EXPECT_EQ(stamps(), replay);
    // Rolling back what is left returns every row exactly as it was.
    while (value(utility(), "SELECT COUNT(*) FROM StampLog WHERE RolledBackAt IS NULL") != "0")
        utility().execute("SPBV_GroupStamp 2");
    EXPECT_EQ(stamps(), original);
}

// Another process holds the writers' turn and SQLite's write lock, in the middle of a change: the
// procedures that only read answer at once, from the last committed state, while a writer waits
// for its turn until its time-out.
TEST_F(ServerFixture, ProceduresThatOnlyReadWaitForNoWriter) {
    groupOf({{"202401", "AP", "1", 1, "24-101", "10001", "INV-1", "12.50", ""}}, "20.00");
    int held[2], done[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(done), 0);
    const auto file = server::serverFile(folder.path());
    const pid_t writer = fork();
    if (writer == 0) {
        server::WriteQueue queue(file.string() + "-queue", 0644);
        queue.enter(std::chrono::milliseconds(-1));
        db::sqlite::Connection c = server::openServerFile(file);
        c.exec(
            "BEGIN IMMEDIATE; UPDATE Setting SET VarianceThreshold = 99; UPDATE APDist SET SumAmount = 12.5");
        char go = 0;
        if (write(held[1], "h", 1) != 1 || read(done[0], &go, 1) != 1) _exit(2);
        c.exec("ROLLBACK");
        _exit(0);
    }
    char h = 0;
    ASSERT_EQ(read(held[0], &h, 1), 1);
    server::EmbeddedSession clerk(folder.path(), server::DatabaseId::Utility);
    clerk.setQueryTimeout(1);
    EXPECT_EQ(clerk.query("SPBV_GroupStampBlock").value(0, 0), db::Value(1));
    const db::RecordSet records = clerk.query("SPBV_APDistReport 0");
    ASSERT_EQ(records.rowCount(), 1u);
    EXPECT_EQ(records.value(0, "SumAmount").toString(), "20.0000");
    try {
        clerk.query("SPBV_AutoBatchDetailReport 0,'000001'");
        ADD_FAILURE() << "a batch that does not exist was reported";
    } catch (const db::Error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("unknown batch '000001'"));
    }
    try {
        clerk.execute("SPBV_SetGLJQuickFilter 0");
        ADD_FAILURE() << "a writer went ahead of the one holding its turn";
    } catch (const db::Error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("Query timeout expired"));
    }
    ASSERT_EQ(write(done[1], "d", 1), 1);
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {held[0], held[1], done[0], done[1]}) close(fd);
}
