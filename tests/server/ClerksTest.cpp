// Six clerks' processes on one folder, each starting again and again as clerks do: opening its
// handles, probing the server as ./run does, reading lists and reports, stamping and rolling
// back, hiding and bringing back, stamping rows in the main window, closing. Every call either
// does its work or is refused for a reason of the data; none calls the server broken, busy or
// timed out, since every lock lasts far less than the wait; and what they leave passes every check.
#include "db/Error.h"
#include "db/SqlText.h"
#include "server/DemoData.h"
#include "server/EmbeddedServer.h"
#include "server/ServerCheck.h"
#include "server/ServerFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

using server::DatabaseId;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClerks = 6;
constexpr std::chrono::seconds kWait{30};

// BOVANEL_CLERK_SECONDS sets how long they work: a minute shows more than the suite can spend.
std::chrono::seconds workingTime() {
    const char* set = std::getenv("BOVANEL_CLERK_SECONDS");
    return std::chrono::seconds(set ? std::atoi(set) : 10);
}

// Refusals of the data: nothing to stamp or roll back, a block, a group an auto-batch holds.
bool refusedForTheData(const std::string& why) {
    for (const char* expected :
         {"to stamp", "no stamp to roll back", "exceed the variance threshold", "auto-batch"})
        if (why.find(expected) != std::string::npos) return true;
    return false;
}

struct Tally {
    long calls = 0, refused = 0;
    std::string unexpected;
};

void clerk(const std::filesystem::path& folder, int index, Clock::time_point until,
           const std::filesystem::path& report) {
    Tally tally;
    const auto call = [&](const std::function<void()>& work) {
        ++tally.calls;
        try {
            work();
        } catch (const db::Error& e) {
            if (refusedForTheData(e.what()))
                ++tally.refused;
            else
                tally.unexpected += std::string(e.what()) + "\n";
        }
    };
    for (long round = index; Clock::now() < until; ++round) {
        call([&] {
            const server::EmbeddedDriver driver(folder, kWait);
            const auto utility = driver.open(DatabaseId::Utility);
            const auto ledger = driver.open(DatabaseId::Arveline);
            const auto source = driver.open(DatabaseId::Halvern);
            utility->query("SELECT 1");
            const db::RecordSet items = utility->query(
                "SELECT RecordID, RECLOCATOR, FISCALNO, SYSTEM_CD, BATCH_ID, DETAIL_NUM FROM "
                "VW_GroupStampReady "
                "ORDER BY RecordID LIMIT 50");
            const std::size_t r =
                static_cast<std::size_t>(round * 7919) % std::max<std::size_t>(items.rowCount(), 1);
            const std::string id = items.rowCount() ? items.value(r, 0).toString() : "0";
            const std::string locator = items.rowCount() ? db::quoteText(items.value(r, 1).toString()) : "''";
            switch (round % 5) {
                case 0:
                    call([&] {
                        utility->execute(round % 2 ? "SPBV_GroupStamp 2" : "SPBV_GroupStamp 0,'202611'");
                    });
                    break;
                case 1:
                    call([&] { utility->execute("SPBV_SwitchGroupItems 2," + id + "," + locator); });
                    call([&] { utility->execute("SPBV_SwitchGroupItems 1," + id + "," + locator); });
                    break;
                case 2:
                    if (items.rowCount() == 0) break;
                    call([&] {
                        ledger->execute("UPDATE arveline.dbo.PJTRAN SET User1 = '202612' WHERE FISCALNO = " +
                                        db::quoteText(items.value(r, 2).toString()) +
                                        " AND SYSTEM_CD = " + db::quoteText(items.value(r, 3).toString()) +
                                        " AND BATCH_ID = " + db::quoteText(items.value(r, 4).toString()) +
                                        " AND DETAIL_NUM = " + items.value(r, 5).toString());
                    });
                    break;
                case 3:
                    call([&] { utility->query("SPBV_GroupStampBlock"); });
                    call([&] { utility->query("SPBV_APDistReport 0"); });
                    call([&] { utility->query("SELECT * FROM VW_APDistStatus"); });
                    break;
                default:
                    call([&] {
                        source->query(
                            "SELECT * FROM VW_BV_GETTRANS WHERE SYSTEM_CD = 'AP' ORDER BY [AMOUNT] DESC");
                    });
                    call([&] { server::openServer(folder, kWait); });
            }
        });
    }
    std::ofstream(report) << tally.calls << ' ' << tally.refused << '\n' << tally.unexpected;
}

}  // namespace

TEST(Clerks, SixProcessesOnOneFolderNeverCallTheServerBrokenNorFailOnALock) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    server::createDemoServer(folder, {20'000, 20011});
    const auto until = Clock::now() + workingTime();
    std::vector<pid_t> clerks;
    for (int i = 0; i < kClerks; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            clerk(folder, i, until, scratch.path() / ("clerk-" + std::to_string(i)));
            _exit(0);
        }
        clerks.push_back(pid);
    }
    long calls = 0, refused = 0;
    for (int i = 0; i < kClerks; ++i) {
        int status = 0;
        waitpid(clerks[static_cast<std::size_t>(i)], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "clerk " << i;
        std::ifstream in(scratch.path() / ("clerk-" + std::to_string(i)));
        long c = 0, r = 0;
        in >> c >> r;
        calls += c;
        refused += r;
        std::string line, unexpected;
        while (std::getline(in, line))
            if (!line.empty()) unexpected += line + "\n";
        EXPECT_EQ(unexpected, "") << "clerk " << i;
    }
    std::cout << calls << " calls by " << kClerks << " processes, " << refused << " refused for the data\n";
    EXPECT_GT(calls - refused, kClerks * 10);
    const server::OpenedServer opened = server::openServer(folder, kWait);
    EXPECT_EQ(opened.readOnlyBecause, "");
    // What they left holds together: the stamp log against the stamped rows, batch marks
    // against batches, every page whole.
    EXPECT_EQ(server::checkServer(folder, kWait), std::vector<std::string>{});
}
