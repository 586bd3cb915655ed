#pragma once

#include "db/Session.h"

#include <cstddef>
#include <functional>

namespace db {

// Throws db::Error, naming the row, when a row holds another count of values than the statement
// has markers.
void requireValueCounts(const ParameterRows& rows, std::size_t markers);

// Runs a batch's rows part by part, calling `run` with each part's first row and the row after
// its last. Without `progress` all rows are one part; with it, the first part is small and the
// others are sized from the time the rows took so far to take about a tenth of a second each, and
// `progress` is told after each part.
void runInParts(std::size_t rows, const BatchProgress& progress,
                const std::function<void(std::size_t first, std::size_t end)>& run);

// Whether a batch is running its parts with progress. Events run between the parts, and no other
// statement may reach a server meanwhile: on the batch's connection it would join the batch's
// transaction, and on another it might wait for the batch's locks on the one thread that could
// release them. What fires meanwhile waits for the batch's end.
bool batchRunning();
// Throws db::Error while a batch is running, before anything is sent.
void requireNoBatchRunning();

}  // namespace db
