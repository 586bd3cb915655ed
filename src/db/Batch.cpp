/*
 * Counts the batches that are running with progress; RunningScope raises the count for the length
 * of runInParts, and batchRunning reads it. It also splits a batch's rows into parts sized from
 * the time taken so far.
 */
#include "db/Batch.h"

#include "db/Error.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace db {
namespace {

constexpr std::size_t kFirstPart = 64;
constexpr double kPartSeconds = 0.1;

// Single-threaded, as the windows that run batches.
int running = 0;

struct RunningScope {
    RunningScope() { ++running; }
    ~RunningScope() { --running; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

}  // namespace

bool batchRunning() {
    return running > 0;
}

void requireNoBatchRunning() {
    if (batchRunning())
        throw Error(
            "A batch of changes is running: another statement cannot be sent until it ends. Nothing was sent.");
}

void requireValueCounts(const ParameterRows& rows, std::size_t markers) {
    // An empty set of rows passes, and the message numbers rows from 1.
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].size() != markers)
            throw Error("The statement has " + std::to_string(markers) + " parameter markers; row " +
                        std::to_string(r + 1) + " of the batch has " + std::to_string(rows[r].size()) +
                        " values.");
}

void runInParts(std::size_t rows, const BatchProgress& progress,
                const std::function<void(std::size_t first, std::size_t end)>& run) {
    if (!progress) {
        if (rows > 0) run(0, rows);
        return;
    }
    using Clock = std::chrono::steady_clock;
    // The guard lowers the count again even when run or progress throws; without progress the
    // count is never raised.
    const RunningScope scope;
    const Clock::time_point start = Clock::now();
    std::size_t part = kFirstPart;
    for (std::size_t first = 0; first < rows;) {
        const std::size_t end = std::min(rows, first + part);
        run(first, end);
        first = end;
        progress(first, rows);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double perRow = seconds / static_cast<double>(first);
        // Example: 64 rows in 0.02 s give 0.0003125 s a row, so the next part is 320 rows. A clock
        // that has not moved gives 0, and then the rest of the rows go as one part.
        part = perRow > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(kPartSeconds / perRow)) : rows;
    }
}

}  // namespace db
