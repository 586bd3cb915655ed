// A backup of the customer's server beside copying its file with cp while the server is idle,
// and beside cp and fsync, which make a copy as durable as the backup's; and what a running backup
// adds to a stamping, beside what a writer doing the same stamping makes it wait: the backup reads
// one snapshot and takes no writer's turn.
#include "Bench.h"

#include "server/EmbeddedServer.h"
#include "server/ServerCopy.h"
#include "server/ServerFile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using server::DatabaseId;

constexpr int kRuns = 3;
constexpr std::chrono::seconds kWait{30};

void copyWithCp(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::string cp = "/bin/cp", source = from.string(), target = to.string();
    char* argv[] = {cp.data(), source.data(), target.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        throw std::runtime_error("cannot start cp");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cp failed");
}

void syncFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) throw std::runtime_error("cannot sync " + file.string());
    ::close(fd);
}

// A stamping and its rollback, as a clerk makes them, in milliseconds.
double stampAndRollBack(server::EmbeddedSession& utility) {
    const auto start = std::chrono::steady_clock::now();
    utility.execute("SPBV_GroupStamp 0,'202611'");
    utility.execute("SPBV_GroupStamp 2");
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bench::Registration backup("backup", [](bench::Context& context) {
    const auto& folder = context.demoServer(bench::kCustomerRows);
    const auto copy = context.work() / "copy.db";
    const auto saved = context.work() / "backup.db";
    const double ours = bench::medianMs(
        kRuns, [&] { server::backupServer(folder, saved, kWait); }, [&] { std::filesystem::remove(saved); });
    const double cp = bench::medianMs(
        kRuns, [&] { copyWithCp(server::serverFile(folder), copy); }, [&] { std::filesystem::remove(copy); });
    const double durable = bench::medianMs(
        kRuns,
        [&] {
            copyWithCp(server::serverFile(folder), copy);
            syncFile(copy);
        },
        [&] { std::filesystem::remove(copy); });
    std::filesystem::remove(copy);
    bench::report({"backup of the 1,000,000-transaction server (floor: cp of its file)", ours, cp, "ms"});
    bench::report({"backup of the 1,000,000-transaction server (floor: cp and fsync)", ours, durable, "ms"});

    server::EmbeddedSession utility(folder, DatabaseId::Utility, kWait);
    utility.execute("UPDATE Setting SET VarianceThreshold = 99999999");
    std::vector<double> alone, during;
    for (int i = 0; i < 5; ++i) alone.push_back(stampAndRollBack(utility));
    for (int run = 0; run < kRuns; ++run) {
        std::atomic<bool> done = false;
        std::thread copying([&] {
            server::backupServer(folder, saved, kWait);
            done = true;
        });
        while (!done) during.push_back(stampAndRollBack(utility));
        copying.join();
    }
    std::filesystem::remove(saved);
    const double writer = bench::median(alone);
    bench::report(
        {"what a running backup adds to a stamping and its rollback (floor: a writer doing the same)",
         std::max(bench::median(during) - writer, 0.0), writer, "ms"});
});

}  // namespace
