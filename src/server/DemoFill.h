#pragma once

// The demo generator's parts, shared by its source files.
#include "db/Value.h"
#include "db/sqlite/Sqlite.h"
#include "server/DemoData.h"

#include <cstdint>
#include <filesystem>
#include <map>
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

// The AP side of each run as it completes: Solomon's vouchers, AP records, vendor and invoice
// mappings and stamping groups; then the PO commitments of all records.
class ApLoader {
public:
    ApLoader(db::sqlite::Connection& c, const DemoWorld& world, const DemoOptions& options);
    void add(const InvoiceRun& run);
    void finish();

private:
    // ProjectDiffers: the AP source keyed another project than Solomon's voucher carries.
    enum class Fate {
        VendorUnmapped,
        Linked,
        Ready,
        InvoiceDiffers,
        InvoiceUnknown,
        ProjectDiffers,
        SolomonOnly
    };
    struct Plan {
        Fate fate;
        std::int64_t amount;  // the AP record's amount
        bool duplicate;
        bool extraItem;  // the run's last row is not what the record pays for: a clerk hid it
    };
    struct Commitment {
        std::string vendor;
        std::int64_t charged = 0;
    };
    Plan plan(const InvoiceRun& run);
    void addInvoices(const InvoiceRun& run);
    void addRecords(const InvoiceRun& run, const Plan& p);

    const DemoWorld& world_;
    DemoRandom r_;
    db::sqlite::Statement doc_, line_, record_, map_, group_, link_;
    std::size_t openUnstamped_ = 0;  // linked runs without a period so far
    std::size_t quotedInvoices_ = 0, ready_ = 0;
    std::size_t overStep_;  // every so many of them goes over the variance threshold
    std::size_t ref_ = 0;
    std::int64_t recordId_ = 0;
    std::map<std::pair<std::string, std::string>, Commitment> commitments_;
    db::sqlite::Connection& c_;
};

// Loaded without a journal, before the indexes exist.
void loadJournal(db::sqlite::Connection& c, const DemoWorld& world, const DemoOptions& options);

// The work of past months, done through the server's own procedures on the finished databases:
// linking, re-syncs, stampings, auto-batches and their post-processing.
void playHistory(const std::filesystem::path& folder);

}  // namespace server
