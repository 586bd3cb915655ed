/*
 * Builds a demo server that comes out the same for the same options. DemoWorld::make draws
 * vendors, projects and global POs from one seeded DemoRandom. fill loads them, then the PJTRAN
 * rows in runs, passing each finished AP run that has an invoice to ApLoader, then the journal,
 * all in one transaction with journaling and checks off; indexes, WAL mode and ANALYZE come after
 * the commit. createDemoServer checks the row count, builds the file in a separate folder, plays
 * the history there and only then moves it into place, deleting the building folder on any
 * failure. Draws are taken in a fixed order, so reordering calls changes the data.
 */
#include "server/DemoData.h"

#include "db/Error.h"
#include "db/Value.h"
#include "db/sqlite/Sqlite.h"
#include "server/DemoFill.h"
#include "server/Names.h"
#include "server/Schema.h"
#include "server/ServerFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace server {
namespace {

using db::Value;
using db::sqlite::Connection;
using db::sqlite::Statement;

const std::vector<std::string> kVendorFirst = {"Harbor",    "Northfield", "Keystone", "Summit",  "Granite",
                                               "Riverside", "Beacon",     "Atlas",    "Pioneer", "Lakeshore",
                                               "Ironwood",  "Cedar",      "Metro",    "Allied",  "Premier",
                                               "Union",     "Capital",    "Evergreen"};
const std::vector<std::string> kVendorTrade = {"Steel",    "Electric",        "Mechanical",  "Concrete",
                                               "Roofing",  "Glass",           "Paving",      "Plumbing",
                                               "Survey",   "Architects",      "Engineering", "Supply",
                                               "Elevator", "Fire Protection", "Landscaping"};
const std::vector<std::string> kVendorForm = {"Inc.", "Co.", "LLC", "Corp.", "& Sons", "Group", "Ltd."};
const std::vector<std::string> kBuildings = {
    "Science Hall", "Library",        "North Garage",    "Student Center",   "Health Clinic", "Admin Tower",
    "Arena",        "Dining Commons", "Engineering Lab", "Residence Hall B", "Power Plant",   "Chapel"};
const std::vector<std::string> kWorks = {
    "Renovation",      "Roof Replacement", "HVAC Upgrade",     "Elevator Modernization", "Fire Alarm Upgrade",
    "Envelope Repair", "ADA Improvements", "New Construction", "Utility Tunnel",         "Lighting Retrofit"};
const std::vector<std::string> kCharges = {
    "Progress billing",   "Retainage release", "Change order",
    "Design services",    "Materials",         "Testing and inspection",
    "Permit fees",        "Equipment rental",  "Owner's contingency draw",
    "General conditions", "Site work",         "Furniture and fixtures"};
const std::vector<std::string> kAccounts = {"1590-00", "1590-10", "1595-00", "5120-00", "5125-40", "5310-00"};

// Amounts in cents: mostly hundreds to tens of thousands, a few credits and small sums.
std::int64_t amountCents(DemoRandom& r) {
    // Worked example: magnitude 3, then 42 and 7, give 1000 × 42 + 7 = 42007 cents, $420.07. With
    // magnitude 1 the sum lies in 100..1089 cents, and with magnitude 6 in 10,000,000..99,000,099.
    // Both chance draws are taken on every call, so the stream advances the same way whichever
    // case wins.
    const int magnitude = r.between(1, 6);
    std::int64_t cents = 1;
    for (int i = 0; i < magnitude; ++i) cents *= 10;
    cents = cents * r.between(10, 99) + r.between(0, 99);
    if (r.chance(0.04)) cents = r.between(1, 99);  // under a dollar
    if (r.chance(0.06)) cents = -cents;            // credits
    return cents;
}

// Writes each project to both Project and PJPROJ, then the vendors, then the global POs, whose
// stored project and vendor indexes are turned into ids here.
void insertWorld(Connection& c, const DemoWorld& w, DemoRandom& r) {
    Statement project =
        c.prepare("INSERT INTO Project (Project, CIPNo, PrjDescr, GlobalProject, DeptID) VALUES (?,?,?,?,?)");
    Statement pjproj =
        c.prepare("INSERT INTO PJPROJ (project, project_desc, status_pa, start_date) VALUES (?,?,?,?)");
    for (const auto& p : w.projects) {
        project.run({p.id, p.cip, p.description, p.globalProject, p.dept});
        // The start year is 2000 plus the project id's two leading digits (01 to 26), and days
        // stop at 28 so that every month is valid; 90% get status A, the rest I.
        pjproj.run(
            {p.id, p.description, r.chance(0.9) ? "A" : "I",
             db::Date::fromYmd(2000 + std::stoi(p.id.substr(0, 2)), r.between(1, 12), r.between(1, 28))});
    }
    Statement vendor = c.prepare("INSERT INTO Vendor (VendId, Name, Status) VALUES (?,?,?)");
    for (const auto& v : w.vendors) {
        vendor.run({v.id, v.name, "A"});
    }
    Statement po = c.prepare(
        "INSERT INTO GlobalPO (GlobalPO, RequestNo, TRStatus, LogNo, PONumber, Project, VendorNo, IssueDate) "
        "VALUES (?,?,?,?,?,?,?,?)");
    for (const auto& g : w.globalPOs) {
        po.run({g.number, g.request, g.trStatus, g.log, g.poNumber, w.projects[g.project].id,
                w.vendors[g.vendor].id,
                db::Date::fromYmd(r.between(2001, 2026), r.between(1, 12), r.between(1, 28))});
    }
}

// The period stamp as the accounting system holds it: often unset, sometimes empty or blank, now
// and then one to four characters that are no period, else a period near the transaction's own.
Value periodStamp(DemoRandom& r, const std::string& fiscal) {
    // roll is 0..99: 30% unset, 18% empty, 4% six blanks, 1% a fragment, and the remaining 47% the
    // fiscal period itself.
    const auto roll = r.below(100);
    if (roll < 30) return {};
    if (roll < 48) return "";
    if (roll < 52) return "      ";
    // For fiscal "202507", month 7 % 4 = 3, so four characters are taken from index 2, giving
    // "2507"; the length is always 1 to 4.
    if (roll < 53) return fiscal.substr(2, 1 + std::stoul(fiscal.substr(4)) % 4);
    return fiscal;
}

// Rows come in runs that share a PO, a type, an invoice and a period stamp: the lines of one
// voucher or contract. Runs of AP transactions with an invoice are what AP records pay for: each
// goes to the AP loader as soon as it is complete, so that memory stays bounded.
void insertTransactions(Connection& c, const DemoWorld& w, const DemoOptions& o, DemoRandom& r,
                        ApLoader& apLoader) {
    Statement tr = c.prepare(
        "INSERT INTO PJTRAN (fiscalno, system_cd, batch_id, detail_num, acct, amount, units, project, "
        "pjt_entity, "
        "trans_date, tr_comment, vendor_num, voucher_num, tr_id01, tr_id02, tr_id08, User1, crtd_datetime) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // run, system and stamp carry over between iterations: a row that continues the current run
    // reuses them.
    InvoiceRun run;
    const char* system = "";
    Value stamp;
    // batch starts one below 1001 and detail starts at batchSize, so the first row opens batch
    // 1001; each batch then gets 1 to 40 rows, numbered from 1.
    std::size_t batch = 1000;
    int detail = 0;
    int batchSize = 0;
    for (std::size_t i = 0; i < o.rows; ++i) {
        // Progress is reported every 65536 rows.
        if (i % 65536 == 0) o.report("transactions", i, o.rows);
        if (detail >= batchSize) {
            ++batch;
            detail = 0;
            batchSize = r.between(1, 40);
        }
        ++detail;
        // Every 4999th row from row 17 is forced into a new AP run whose batch id holds a quote;
        // every 3001st row from row 5 is forced into a new run whose invoice holds one.
        const bool quoteKey = i % 4999 == 17;  // keys may hold quotes
        const bool quoteInvoice = i % 3001 == 5;
        const int year = r.between(2001, 2026);
        // Months of 2026 stop at 11.
        const int month = r.between(1, year == 2026 ? 11 : 12);
        const db::Date date = db::Date::fromYmd(year, month, r.between(1, 28));
        const std::string fiscal = std::to_string(year) + pad(static_cast<std::size_t>(month), 2);
        // A new run starts on the first row, on each forced row, and otherwise with 55% chance;
        // r.chance is drawn only when the earlier tests fail, which is part of the fixed draw
        // order.
        if (i == 0 || quoteKey || quoteInvoice || !r.chance(0.45)) {
            // system still names the finished run here, so only a completed AP run with an invoice
            // reaches the loader; non-AP runs and AP runs with an empty invoice are dropped.
            if (run.rows > 0 && std::string_view(system) == "AP" && !run.invoice.empty()) apLoader.add(run);
            const auto roll = r.below(100);
            // roll 0..24 gives CN, 25..79 gives PA and 80..99 gives AP. A quoted key always gives
            // AP, so its rows get keys and reach the loader when the invoice is set.
            system = quoteKey ? "AP" : roll < 25 ? "CN" : roll < 80 ? "PA" : "AP";
            run = InvoiceRun{};
            run.po = r.skewed(w.globalPOs.size());
            // 5% of runs have no invoice.
            run.invoice = r.chance(0.05) ? "" : "INV-" + digits(r, 6);
            // The quoted invoice takes the row number's last four digits: row 3006 gives
            // "JO'N-3006".
            if (quoteInvoice) run.invoice = "JO'N-" + pad(i % 10000, 4);
            run.quoted = quoteKey;
            // The run keeps its first row's date; later rows of the run draw their own dates and
            // fiscal periods.
            run.date = date;
            stamp = periodStamp(r, fiscal);
            // A null, empty or all-blank stamp counts as no period: find_first_not_of returns npos
            // for both strings.
            run.stamped = !stamp.isNull() && stamp.text().find_first_not_of(' ') != std::string::npos;
        }
        const auto& g = w.globalPOs[run.po];
        const auto& project = w.projects[g.project];
        const auto& vendor = w.vendors[g.vendor];
        const std::string batchId = demoBatchId(batch, quoteKey);
        const std::string comment = r.pick(kCharges) + " - " + project.description.substr(0, 24);
        // Cents times 100 are ten-thousandths at the money scale: 42007 cents become 4,200,700,
        // that is 420.0700.
        const std::int64_t amount = amountCents(r) * 100;
        run.amount += amount;
        run.lastAmount = amount;
        ++run.rows;
        // A new table numbers its rows from 1 in the order they come.
        if (std::string_view(system) == "AP")
            run.keys.push_back({fiscal, batchId, detail, static_cast<std::int64_t>(i) + 1});
        // A braced list evaluates left to right, so the draws inside it keep a fixed order. Units
        // are 0 to 5000 steps of 0.25 at two places (0.00 to 1250.00), and tr_id01 lacks the PO
        // number 4% of the time. tr_id08 falls 0 to 45 days before the transaction date.
        // crtd_datetime counts microseconds: the date's days times 86,400,000,000, plus a random
        // whole second of that day.
        tr.run({fiscal, system, batchId, detail, r.pick(kAccounts),
                db::Decimal{amount, db::Decimal::kMoneyScale},
                db::Decimal{static_cast<std::int64_t>(r.between(0, 5000)) * 25, 2}, project.id,
                "T" + pad(r.below(40), 2), date, comment, vendor.id, "V" + pad(r.below(1000000), 7),
                r.chance(0.04) ? std::string() : g.number, run.invoice,
                db::Date{date.days - r.between(0, 45)}, stamp,
                db::DateTime{std::int64_t{date.days} * 86'400'000'000LL +
                             static_cast<std::int64_t>(r.below(86'400)) * 1'000'000LL}});
    }
    // The last run is flushed after the loop, since no later row closes it.
    if (run.rows > 0 && std::string_view(system) == "AP" && !run.invoice.empty()) apLoader.add(run);
    o.report("transactions", o.rows, o.rows);
}

}  // namespace

// Plain ids are zero-padded to six digits: batch 1001 gives "001001". Adjustment ids fill the five
// places after the quote from the right with base-36 digits: 1001 = 27 × 36 + 29 gives
// "ADJ'000RT". Five places hold values up to 36^5 − 1 = 60,466,175.
std::string demoBatchId(std::size_t batch, bool adjustment) {
    if (!adjustment) return pad(batch, 6);
    std::string id = "ADJ'00000";
    for (std::size_t at = id.size(); batch > 0 && at > 4; batch /= 36)
        id[--at] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[batch % 36];
    return id;
}

// Each character is one uniform decimal digit, and leading zeros are kept.
std::string digits(DemoRandom& r, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + r.below(10));
    return s;
}

// Values wider than width keep all their digits: pad(12345, 3) is "12345".
std::string pad(std::size_t value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*zu", width, value);
    return buf;
}

// The state advances by a fixed increment on each call and wraps modulo 2^64; the shift-multiply
// steps mix it into the output, so the sequence depends only on the seed.
std::uint64_t DemoRandom::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);  // splitmix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::size_t DemoRandom::skewed(std::size_t n) {
    // Weight 1/(k+10): the largest entries hold a few percent each, the tail a trickle.
    const double u = static_cast<double>(next() >> 11) * 0x1.0p-53;
    // u takes 53 random bits in [0,1), and k = 10·((n+10)/10)^u − 10 runs from 0 toward n. For n =
    // 100 and u = 0.5: 10·√11 − 10 ≈ 23.2, which gives 23.
    const double span = std::log((static_cast<double>(n) + 10.0) / 10.0);
    const auto k = static_cast<std::size_t>(10.0 * std::exp(u * span) - 10.0);
    // Rounding can push k up to n; the clamp keeps it a valid index, which requires n to be at
    // least 1.
    return std::min(k, n - 1);
}

DemoWorld DemoWorld::make(const DemoOptions& o, DemoRandom& r) {
    DemoWorld w;
    // Volumes scale with rows. At the default 20,000 rows there are 100 vendors, 12 projects (8,
    // raised to the minimum) and 2,500 global POs.
    const std::size_t vendors = std::clamp<std::size_t>(o.rows / 200, 40, 5000);
    for (std::size_t i = 0; i < vendors; ++i) {
        std::string name = r.pick(kVendorFirst) + " " + r.pick(kVendorTrade) + " " + r.pick(kVendorForm);
        // Every 97th vendor, from the fourth, gets a name holding a quote.
        if (i % 97 == 3) name = "O'Brien " + r.pick(kVendorTrade) + " " + r.pick(kVendorForm);
        // Ids are 10000 plus i·7 modulo 89993: five digits each, and distinct, because 7 does not
        // divide 89993 and there are at most 5000 vendors.
        w.vendors.push_back({std::to_string(10000 + i * 7 % 89993), std::move(name)});
    }
    const std::size_t projects = std::clamp<std::size_t>(o.rows / 2500, 12, 800);
    for (std::size_t i = 0; i < projects; ++i) {
        const int year = r.between(1, 26);
        // With at most 800 projects, ids run from "yy-100" to "yy-899" in three digits. The CIP
        // suffix 1000 + i·37 % 9000 stays at four digits, and departments are D400 to D495 in
        // steps of 5.
        Project p{pad(static_cast<std::size_t>(year), 2) + "-" + pad(100 + i, 3),
                  "125000-" + pad(1000 + i * 37 % 9000, 4), r.pick(kBuildings) + " " + r.pick(kWorks),
                  "GP" + pad(static_cast<std::size_t>(year), 2) + "-" + pad(i + 1, 3),
                  "D" + pad(400 + r.below(20) * 5, 3)};
        if (i == projects - 1) p.cip = "";  // a project without a CIP number
        w.projects.push_back(std::move(p));
    }
    const std::size_t pos = std::clamp<std::size_t>(o.rows / 8, 50, 150000);
    for (std::size_t i = 0; i < pos; ++i) {
        const std::string request = pad(20000 + i, 6);
        // Every 211th PO, from the eighth, has an empty TR status; projects are drawn skewed and
        // vendors uniformly.
        w.globalPOs.push_back({"GPO-" + pad(100000 + i, 6), "RQ-" + request,
                               i % 211 == 7 ? std::string() : "R" + request, "L" + pad(i + 1, 6),
                               "PO" + pad(10000 + i, 6), r.skewed(projects), r.below(vendors)});
    }
    return w;
}

void DemoOptions::report(std::string_view stage, std::size_t done, std::size_t total) const {
    // With no progress callback set, reporting does nothing.
    if (progress) progress(stage, done, total);
}

namespace {

void fill(Connection& c, const DemoOptions& options) {
    DemoRandom random(options.seed);
    const DemoWorld world = DemoWorld::make(options, random);
    // A bulk load needs no journal: a failed one leaves nothing worth keeping. The keys arrive in
    // random order, so their index wants a large cache; the cache also bounds the memory used. The
    // generator makes only values the columns hold, so their checks are left out while it loads.
    c.exec(
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-131072; "
        "PRAGMA ignore_check_constraints=ON");
    {
        // The whole load is one transaction. ApLoader is made after insertWorld and finished after
        // the last run, before the journal loads and before the commit.
        db::sqlite::Transaction tx(c);
        insertWorld(c, world, random);
        ApLoader apLoader(c, world, options);
        insertTransactions(c, world, options, random, apLoader);
        apLoader.finish();
        loadJournal(c, world, options);
        tx.commit();
    }
    // Checks apply again once the load is committed, before the indexes are built.
    c.exec("PRAGMA ignore_check_constraints=OFF");
    options.report("indexes", 0, 1);
    createIndexes(c);
    // WAL mode and ANALYZE come after the indexes, so the statistics cover them.
    c.exec("PRAGMA journal_mode=WAL; ANALYZE");
    finishServerFile(c);
}

}  // namespace

void createDemoServer(const std::filesystem::path& folder, const DemoOptions& options, bool replace) {
    // rows must be 1 to kMaxDemoRows; zero is refused as well.
    if (options.rows == 0 || options.rows > kMaxDemoRows)
        throw db::Error("the demo server holds 1 to " + std::to_string(kMaxDemoRows) + " transactions, not " +
                        std::to_string(options.rows));
    if (!replace) requireNoServer(folder);
    // Only what stands in the server's place now is replaced: never a server that appears meanwhile.
    const auto former = replace ? identityOf(serverFile(folder)) : std::nullopt;
    // made is true only when this call created the folder, so a failure below removes nothing that
    // was there before, and remove deletes only that new, empty folder.
    const bool made = std::filesystem::create_directories(folder);
    try {
        requireLocal(folder);
    } catch (...) {
        if (made) std::filesystem::remove(folder);
        throw;
    }
    // Built aside and moved into place when complete, so that no failure or interruption leaves
    // anything that looks like a server.
    const auto building = freshBuildingFolder(folder);
    try {
        {
            Connection c = createServerFile(serverFile(building), false);
            fill(c, options);
        }
        options.report("history", 0, 1);
        playHistory(building);
    } catch (const std::exception& e) {
        std::error_code ignored;
        std::filesystem::remove_all(building, ignored);
        throw db::Error("Cannot create the embedded server in " + folder.string() + ": " + e.what() +
                        ". Nothing of it was kept.");
    }
    // A failure while replacing also deletes the side folder and rethrows the error unchanged.
    try {
        ServerReplacement replacement(folder, building, kReplaceWait, former);
        options.report("replacing", 0, 1);
        replacement.replaceWith(serverFile(building));
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(building, ignored);
        throw;
    }
    // Once the server is replaced, each database's former file in the folder is removed with its
    // -wal and -shm files; missing files are skipped.
    for (DatabaseId id : kAllDatabases)
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(formerFileOf(folder, id).string() + suffix);
    std::filesystem::remove_all(building);
    options.report("done", 1, 1);
}

}  // namespace server
