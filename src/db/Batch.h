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

}  // namespace db
