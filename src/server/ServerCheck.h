#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// Told how far the check has come: each stage with its steps done of all.
using CheckProgress = std::function<void(std::string_view stage, std::size_t done, std::size_t total)>;

// Checks the server kept in FOLDER whole, reading everything and changing nothing: the file's
// shape and header, SQLite's integrity check of every page, and what the server's own procedures
// keep true:
//   - the stamp log: each stamping logs as many items as it counts, within its range of items, a
//     period, and the stamps it replaced as its mode takes them (none for mode 0, a period for
//     mode 1); a rollback restored no more than the stamping held;
//   - batch marks against batches: every batch's lines add up to its count and total, every
//     record, line and journal record names a batch there is, a batched record is fully stamped
//     and its group closed exactly when its batch is, a record not in a batch is marked only while
//     its group is open and fully stamped;
//   - every column within its type: no text longer than its CHAR(n), no amount its MONEY or
//     DECIMAL does not hold exactly.
// One line a problem; empty when every check holds. A file that cannot be opened at all is one
// problem, saying why.
std::vector<std::string> checkServer(const std::filesystem::path& folder, std::chrono::milliseconds wait,
                                     const CheckProgress& progress = {});

// The rules of the groups' state (of the second point above) as one statement whose rows, one text
// each ("RecordID: rule"), are the records that break one: what every call that changes groups,
// marks or batches keeps true.
std::string groupStateRules();

}  // namespace server
