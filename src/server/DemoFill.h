#pragma once

// The demo generator's parts, shared by its source files.
#include "db/Value.h"
#include "db/sqlite/Sqlite.h"
#include "server/DemoData.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace server {

// A run of AP project transactions that share a global PO, an invoice and a period stamp: what
// one AP record pays for.
struct InvoiceRun {
    struct Key {
        std::string fiscal, batch;  // system_cd is AP
        int detail;
        std::int64_t rowid;
    };
    std::size_t po = 0;  // index into DemoWorld::globalPOs
    std::string invoice;
    std::int64_t amount = 0;      // ten-thousandths
    std::int64_t lastAmount = 0;  // of the run's last row
    int rows = 0;
    bool stamped = false;  // the rows carry a period
    bool quoted = false;   // a row's key holds a single quote
    db::Date date;
    std::vector<Key> keys;  // the rows' keys in PJTRAN
};

std::string pad(std::size_t value, int width);
std::string digits(DemoRandom& r, int n);
// CSI codes with their descriptions.
const std::vector<std::pair<std::string, std::string>>& demoCsiCodes();

// Loaded without a journal, before the indexes exist.
void loadApData(db::sqlite::Connection& utility, db::sqlite::Connection& ledger, const DemoWorld& world,
                const std::vector<InvoiceRun>& runs, const DemoOptions& options);
void loadJournal(db::sqlite::Connection& utility, const DemoWorld& world, const DemoOptions& options);

// The work of past months, done through the server's own procedures on the finished databases:
// linking, re-syncs, stampings, auto-batches and their post-processing.
void playHistory(const std::filesystem::path& folder);

}  // namespace server
