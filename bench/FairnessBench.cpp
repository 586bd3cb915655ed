// Six processes stamping, hiding, filtering and reading on one server for a minute, each opening
// its handles again now and then as a clerk starting the program does. Each write waits for its
// turn among the writers; the floor of a wait is the time the writers that asked before it still
// held their turns, which is what a perfect first-come, first-served queue makes it wait. A call
// that fails for anything but the data (nothing to stamp, say) fails the run.
#include "Bench.h"

#include "db/Error.h"
#include "db/SqlText.h"
#include "server/DemoData.h"
#include "server/EmbeddedServer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using server::DatabaseId;
using Clock = server::WriteQueue::Clock;

constexpr int kProcesses = 6;
constexpr int kSeconds = 60;

std::int64_t nanos(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

struct Record {
    std::int64_t ticket, asked, granted, left;
};

// Refusals of the data: nothing to stamp or roll back, a block, a group an auto-batch holds.
bool refusedForTheData(const std::string& why) {
    for (const char* expected :
         {"to stamp", "no stamp to roll back", "exceed the variance threshold", "auto-batch"})
        if (why.find(expected) != std::string::npos) return true;
    return false;
}

// One clerk: in turn stamps (a group stamping, its rollback, a row in the main window), hides an
// item and brings it back, switches the APA filter, and searches the transaction list; every
// hundred steps it starts again with new handles and probes the server first.
int clerkAt(const std::filesystem::path& folder, int index, std::ofstream& out) {
    server::EmbeddedDriver driver(folder);
    auto utility = driver.open(DatabaseId::Utility);
    auto ledger = driver.open(DatabaseId::Arveline);
    auto source = driver.open(DatabaseId::Halvern);
    const db::RecordSet items = utility->query(
        "SELECT RecordID, RECLOCATOR, FISCALNO, SYSTEM_CD, BATCH_ID, DETAIL_NUM FROM VW_GroupStampReady");
    const db::RecordSet cips = source->query("SELECT DISTINCT CIPNO FROM VW_BV_GETTRANS");
    if (items.rowCount() == 0 || cips.rowCount() == 0) return 3;
    const auto until = Clock::now() + std::chrono::seconds(kSeconds);
    std::size_t n = static_cast<std::size_t>(index) * 7919;
    bool failed = false;
    const auto write = [&](server::EmbeddedSession& s, const std::string& sql) {
        try {
            s.execute(sql);
        } catch (const db::Error& e) {
            // Nothing to stamp or to roll back: a refusal takes its turn all the same.
            if (!refusedForTheData(e.what())) {
                std::cerr << "clerk " << index << ": " << e.what() << "\n";
                failed = true;
            }
        }
        if (const auto* t = s.lastWriteTurn())
            out << t->ticket << ' ' << nanos(t->asked) << ' ' << nanos(t->granted) << ' ' << nanos(t->left)
                << '\n';
    };
    for (int step = index; Clock::now() < until; ++step, n += 104729) {
        if (step % 100 == 99) {
            utility = driver.open(DatabaseId::Utility);
            ledger = driver.open(DatabaseId::Arveline);
            source = driver.open(DatabaseId::Halvern);
            utility->query("SELECT 1");
        }
        const std::size_t r = n % items.rowCount();
        const std::string id = items.value(r, 0).toString();
        const std::string locator = db::quoteText(items.value(r, 1).toString());
        switch (step % 6) {
            case 0: write(*utility, n % 2 ? "SPBV_GroupStamp 2" : "SPBV_GroupStamp 0,'202611'"); break;
            case 1:
                write(*ledger, "UPDATE arveline.dbo.PJTRAN SET User1 = '202612' WHERE FISCALNO = " +
                                   db::quoteText(items.value(r, 2).toString()) +
                                   " AND SYSTEM_CD = " + db::quoteText(items.value(r, 3).toString()) +
                                   " AND BATCH_ID = " + db::quoteText(items.value(r, 4).toString()) +
                                   " AND DETAIL_NUM = " + items.value(r, 5).toString());
                break;
            case 2:
                write(*utility, "SPBV_SwitchGroupItems 2," + id + "," + locator);
                write(*utility, "SPBV_SwitchGroupItems 1," + id + "," + locator);
                break;
            case 3: write(*utility, "SPBV_SetGLJQuickFilter " + std::to_string(n % 2)); break;
            default: {
                const std::string where =
                    " WHERE CIPNO = " + db::quoteText(cips.value(n % cips.rowCount(), 0).toString());
                source->query("SELECT * FROM VW_BV_GETTRANS" + where + " ORDER BY [AMOUNT] DESC");
                source->query("SELECT COUNT(*) FROM VW_BV_GETTRANS" + where);
            }
        }
    }
    return out.good() && !failed ? 0 : 1;
}

int clerk(int argc, char** argv) {
    if (argc < 6) return 2;
    const std::filesystem::path folder = argv[3];
    const int index = std::stoi(argv[4]);
    std::ofstream out(argv[5]);
    try {
        return clerkAt(folder, index, out);
    } catch (const std::exception& e) {
        std::cerr << "clerk " << index << ": " << e.what() << "\n";
        return 1;
    }
}

bench::Child clerkChild("fair-writer", clerk);

void fairWriters(bench::Context& context) {
    const auto folder = context.work() / "fair-writers";
    server::createDemoServer(folder, {100'000, 20011});
    std::vector<pid_t> clerks;
    std::vector<std::filesystem::path> logs;
    for (int i = 0; i < kProcesses; ++i) {
        logs.push_back(context.work() / ("fair-writer-" + std::to_string(i)));
        std::vector<std::string> args = {"bovanel-bench", "--child",         "fair-writer",
                                         folder.string(), std::to_string(i), logs.back().string()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start a clerk process");
        clerks.push_back(pid);
    }
    for (pid_t pid : clerks) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("a clerk process failed");
    }
    std::vector<Record> turns;
    for (const auto& log : logs) {
        std::ifstream in(log);
        for (Record r{}; in >> r.ticket >> r.asked >> r.granted >> r.left;) turns.push_back(r);
    }
    if (turns.empty()) throw std::runtime_error("no write was made");
    std::sort(turns.begin(), turns.end(),
              [](const Record& a, const Record& b) { return a.ticket < b.ticket; });
    std::vector<double> waits, floors;
    std::int64_t aheadLeft = 0;  // when the last of the earlier turns ended
    for (const Record& r : turns) {
        waits.push_back(static_cast<double>(r.granted - r.asked) / 1e6);
        floors.push_back(static_cast<double>(std::max<std::int64_t>(0, aheadLeft - r.asked)) / 1e6);
        aheadLeft = std::max(aheadLeft, r.left);
    }
    std::sort(waits.begin(), waits.end());
    std::sort(floors.begin(), floors.end());
    const std::size_t p99 = waits.size() * 99 / 100;
    const std::string calls = std::to_string(turns.size()) + " writes by " + std::to_string(kProcesses) +
                              " processes in " + std::to_string(kSeconds) + " s";
    bench::report({"longest wait for a turn, " + calls, waits.back(), floors.back(), "ms"});
    bench::report({"99th percentile wait for a turn, " + calls, waits[p99], floors[p99], "ms"});
}

bench::Registration fairScenario("fair-writers", fairWriters);

}  // namespace
