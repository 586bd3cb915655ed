/*
 * Loads the AP side of the demo one completed invoice run at a time: the accounting system's
 * vouchers and their lines, AP records, invoice mappings, stamp groups with links to PJTRAN rows,
 * and finally the PO commitments. The constructor loads the vendor mapping and prepares every
 * insert once. add is called for each finished run in order, and finish once after the last run.
 * add plans the run's fate and amount, then writes vouchers, then records; the counters, record
 * ids and commitment totals carry over between runs. All draws come from one stream seeded from
 * the options' seed.
 */
#include "server/DemoFill.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace server {
namespace {

using db::Decimal;
using db::Value;
using db::sqlite::Connection;
using db::sqlite::Statement;

const std::vector<std::string> kApOnlyVendors = {
    "City Water Department", "O'Hare Parking Authority", "State Tax Commission",     "County Recorder",
    "University Bookstore",  "Petty Cash Custodian",     "Regional Transit District"};
const std::vector<std::string> kApLines = {"Progress payment",   "Retainage",         "Owner's allowance",
                                           "Design fee",         "Materials on site", "Inspection services",
                                           "Equipment purchase", "Change order work"};
const std::vector<std::string> kFunds = {"110", "120", "240", "450"};
const std::vector<std::string> kApAccounts = {"2010-00", "5120-00", "5125-40", "1590-10"};

// Solomon vendor k is AP vendor k. A few AP vendors carry another short id or another spelling
// of the name; some have no Solomon vendor (some of those agree with one by name only).
bool unmapped(std::size_t k) {
    return k % 19 == 7 || k % 31 == 13;
}

std::string upper(std::string s) {
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
// Some AP names differ from Solomon's in letter case only, some in spelling (a final full stop).
std::string apName(const DemoWorld& w, std::size_t k) {
    const std::string& name = w.vendors[k].name;
    // Upper case wins when both rules hit. The spelling rule drops a final full stop or adds one:
    // "Co." becomes "Co", and "LLC" becomes "LLC.".
    if (k % 17 == 3) return upper(name);
    if (k % 29 == 11) return name.back() == '.' ? name.substr(0, name.size() - 1) : name + ".";
    return name;
}
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void loadVendors(Connection& c, const DemoWorld& w) {
    Statement add = c.prepare(
        "INSERT INTO MasterVendor (AP_VendorID, AP_VendorShortID, AP_VendorName, Sol4_VendorID, MapSource) "
        "VALUES (?,?,?,?,?)");
    for (std::size_t k = 0; k < w.vendors.size(); ++k) {
        const auto& v = w.vendors[k];
        std::string shortId = v.id;
        if (k % 23 == 5) shortId = "9" + v.id.substr(1);
        if (k % 31 == 13) shortId = "7" + v.id.substr(1);
        const std::string name = apName(w, k);
        // When both short-id rules apply, the later one wins. MapSource is A when the short id
        // still equals the id and M when it was changed; unmapped vendors have neither a Sol4 id
        // nor a source.
        Value sol4 = v.id, source = shortId == v.id ? "A" : "M";
        if (unmapped(k)) sol4 = source = Value();
        add.run({"AP" + pad(k + 1, 6), shortId, name, sol4, source});
    }
    for (std::size_t k = 0; k < kApOnlyVendors.size(); ++k) {
        // AP-only vendors get ids from AP900001 upward and short ids from 80001 upward, with no
        // mapping.
        add.run({"AP9" + pad(k + 1, 5), "8" + pad(k + 1, 4), kApOnlyVendors[k], Value(), Value()});
    }
}

std::string periodOf(db::Date d) {
    int y = 0, m = 0, day = 0;
    d.toYmd(y, m, day);
    return std::to_string(y) + pad(static_cast<std::size_t>(m), 2);
}

}  // namespace

ApLoader::ApLoader(Connection& c, const DemoWorld& world, const DemoOptions& options)
    : world_(world),
      r_(options.seed ^ 0xA9D15700ULL),
      doc_(c.prepare(
          "INSERT INTO APDoc (RefNbr, VendId, InvcNbr, InvcDate, PerPost, OrigDocAmt) VALUES (?,?,?,?,?,?)")),
      line_(c.prepare("INSERT INTO APTran (RefNbr, LineNbr, ProjectID, Acct, TranAmt) VALUES (?,?,?,?,?)")),
      record_(c.prepare(
          "INSERT INTO APDist (RecordID, Account, AcctgDate, InvoiceDate, PaidDate, DeptID, Descr, Fund, "
          "Invoice, Clean_Invoice, Item, JournalID, Line, LineNo, Name, PO, Project, Quantity, SumAmount, "
          "UOM, "
          "Vendor, Voucher) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")),
      map_(c.prepare("INSERT INTO InvoiceMap (RecordID, Invoice, MappedAt, MappedBy) "
                     "VALUES (?, ?, '2025-09-02 11:15:00', 'demo')")),
      group_(c.prepare("INSERT INTO StampGroup (RecordID, Invoice, SVendor, Status, SentAt, SentBy) "
                       "VALUES (?, ?, ?, 'O', '2025-08-28 16:40:00', 'demo')")),
      link_(c.prepare("INSERT INTO GroupItem (fiscalno, system_cd, batch_id, detail_num, RecordID, TranRow, "
                      "Hidden) VALUES (?, 'AP', ?, ?, ?, ?, ?)")),
      c_(c) {
    // Vendors are loaded here, before any add writes records that name them.
    loadVendors(c, world);
    // A few groups a clerk has to look at go over the variance threshold: about N/2000 of the
    // linked runs without a period, which are some 2.8% of N.
    const std::size_t over = std::clamp<std::size_t>(options.rows / 2000, 3, 50);
    // At 20,000 rows, over = 10 and overStep = 560 / 10 = 56, so one unstamped linked run in 56
    // goes over the threshold.
    overStep_ = std::max<std::size_t>(1, options.rows * 28 / 1000 / over);
}

ApLoader::Plan ApLoader::plan(const InvoiceRun& run) {
    const auto roll = r_.below(100);
    // roll 0..54 gives Linked, 55..69 Ready, 70..79 InvoiceDiffers, 80..83 InvoiceUnknown and
    // 84..99 SolomonOnly.
    Fate f = roll < 55   ? Fate::Linked
             : roll < 70 ? Fate::Ready
             : roll < 80 ? Fate::InvoiceDiffers
             : roll < 84 ? Fate::InvoiceUnknown
                         : Fate::SolomonOnly;
    if (run.quoted) f = Fate::Linked;
    // An unmapped vendor overrides every other choice, quoted keys included. Otherwise every other
    // invoice holding a quote (the first, the third and so on) is made to differ, and only those
    // runs advance the counter.
    if (unmapped(world_.globalPOs[run.po].vendor))
        f = Fate::VendorUnmapped;
    else if (run.invoice.find('\'') != std::string::npos && quotedInvoices_++ % 2 == 0)
        f = Fate::InvoiceDiffers;  // a clerk maps an invoice holding a quote
    // Every fortieth Ready run (the 21st, the 61st and so on) gets its record on another project.
    if (f == Fate::Ready && ready_++ % 40 == 20) f = Fate::ProjectDiffers;
    std::int64_t amount = run.amount;
    // 3% of linked records miss by up to 99 cents either way (99 × 100 ten-thousandths).
    if (f == Fate::Linked && r_.chance(0.03)) amount += r_.between(-99, 99) * 100;  // within the threshold
    const bool extraItem = f == Fate::Linked && run.rows > 1 && r_.chance(0.06);
    // The record pays the run's total without its last row, which is later linked as hidden.
    if (extraItem) amount = run.amount - run.lastAmount;
    const bool duplicate = f == Fate::Linked && r_.chance(0.04);
    // The counter counts every linked run without a period; those at offset overStep/2 get 25.00
    // to 900.00 added to the run's total, replacing any adjustment above. The chance draws above
    // are taken only for linked runs.
    if (f == Fate::Linked && !run.stamped && openUnstamped_++ % overStep_ == overStep_ / 2)
        amount = run.amount + r_.between(2500, 90000) * 100;
    return {f, amount, duplicate, extraItem};
}

void ApLoader::add(const InvoiceRun& run) {
    // The plan is drawn before the vouchers and records, so each run's draws keep one order;
    // vouchers are written for every fate, SolomonOnly included.
    const Plan p = plan(run);
    addInvoices(run);
    addRecords(run, p);
}

// Solomon's AP vouchers: one per run, sometimes with a line on a second project, and now and
// then another invoice of the same vendor and project to choose from.
void ApLoader::addInvoices(const InvoiceRun& run) {
    const auto add = [&](const std::string& vendor, const std::string& invoice, db::Date date,
                         const std::vector<std::pair<std::string, std::int64_t>>& lines) {
        // Reference numbers come from a counter shared by all runs, from R000000001 upward.
        const std::string refNbr = "R" + pad(++ref_, 9);
        std::int64_t total = 0;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            total += lines[n].second;
            line_.run({refNbr, static_cast<int>(n + 1), lines[n].first, "2010-00",
                       Decimal::money(lines[n].second)});
        }
        // The voucher total is the sum of its lines. The invoice date falls 0 to 20 days before
        // the run's date, and the posting period is the run's month.
        doc_.run({refNbr, vendor, invoice, db::Date{date.days - r_.between(0, 20)}, periodOf(date),
                  Decimal::money(total)});
    };
    const auto& g = world_.globalPOs[run.po];
    const std::string& project = world_.projects[g.project].id;
    const std::string& vendor = world_.vendors[g.vendor].id;
    std::vector<std::pair<std::string, std::int64_t>> lines = {{project, run.amount}};
    // 8% of vouchers get a second line on a random project, for 1.00 to 5,000.00.
    if (r_.chance(0.08)) lines.emplace_back(r_.pick(world_.projects).id, r_.between(100, 500000) * 100);
    add(vendor, run.invoice, run.date, lines);
    // 15% of runs get a second voucher for the same vendor and project, with a fresh invoice
    // number and 1.00 to 9,000.00.
    if (r_.chance(0.15))
        add(vendor, "INV-" + digits(r_, 6), run.date, {{project, r_.between(100, 900000) * 100}});
}

void ApLoader::addRecords(const InvoiceRun& run, const Plan& p) {
    // SolomonOnly runs get vouchers but no AP record.
    if (p.fate == Fate::SolomonOnly) return;
    const auto& g = world_.globalPOs[run.po];
    const auto& project =
        world_
            .projects[p.fate == Fate::ProjectDiffers ? (g.project + 1) % world_.projects.size() : g.project];
    std::string invoice = r_.chance(0.3) ? lower(run.invoice) : run.invoice;
    // InvoiceDiffers writes "INV-123456" as "inv 123456", and InvoiceUnknown replaces the last
    // character, giving "INV-12345X". The 30% lower-case draw is taken for every record either
    // way.
    if (p.fate == Fate::InvoiceDiffers) {
        invoice = lower(run.invoice);
        std::replace(invoice.begin(), invoice.end(), '-', ' ');
    }
    if (p.fate == Fate::InvoiceUnknown) invoice = run.invoice.substr(0, run.invoice.size() - 1) + "X";
    // 70% of records carry the PO number, and a quarter of those an item with a quantity of 1 to
    // 40 each; the others have a quantity of 1.00 with UOM LS.
    const bool po = r_.chance(0.7);
    const bool item = po && r_.chance(0.25);
    const std::string poNumber = po ? g.poNumber : "";
    // A duplicate is two records with consecutive ids and LineNo 1 and 2; each copy draws its own
    // dates, account and fund.
    for (int copy = 0; copy < (p.duplicate ? 2 : 1); ++copy) {
        const std::int64_t id = ++recordId_;
        // Vendor is built the same way as MasterVendor's AP ids, so it matches the mapping row,
        // and Name takes apName's spelling.
        record_.run({id,
                     r_.pick(kApAccounts),
                     run.date,
                     db::Date{run.date.days - r_.between(0, 30)},
                     r_.chance(0.1) ? Value() : Value(db::Date{run.date.days + r_.between(5, 45)}),
                     project.dept,
                     r_.pick(kApLines) + " " + run.invoice,
                     r_.pick(kFunds),
                     invoice,
                     upper(invoice),
                     item ? "EQ-" + digits(r_, 4) : "",
                     "APJ" + pad(static_cast<std::size_t>(id) % 90000, 6),
                     1,
                     copy + 1,
                     apName(world_, g.vendor),
                     poNumber,
                     project.id,
                     Decimal{item ? r_.between(1, 40) * 100 : 100, 2},
                     Decimal::money(p.amount),
                     item ? "EA" : "LS",
                     "AP" + pad(g.vendor + 1, 6),
                     "AV" + pad(static_cast<std::size_t>(id), 7)});
    }
    // first is the id of the first copy, which both the invoice map and the stamp group use.
    const std::int64_t first = recordId_ - (p.duplicate ? 1 : 0);
    // Only differing invoices without a quote may get a mapping, 40% of them.
    if (p.fate == Fate::InvoiceDiffers && run.invoice.find('\'') == std::string::npos && r_.chance(0.4))
        map_.run({first, run.invoice});
    if (p.fate == Fate::Linked) {
        group_.run({first, run.invoice, world_.vendors[g.vendor].id});
        for (const InvoiceRun::Key& k : run.keys) {
            // Every PJTRAN key of the run is linked to the group; when the run has a hidden extra
            // item, the last key's link is marked hidden, found by its address.
            const bool hidden = p.extraItem && &k == &run.keys.back();
            link_.run({k.fiscal, k.batch, k.detail, first, k.rowid, hidden ? 1 : 0});
        }
    }
    if (po) {
        // Totals accumulate per PO number and project; the vendor is the last one seen for that
        // pair.
        Commitment& c = commitments_[{poNumber, project.id}];
        c.vendor = world_.vendors[g.vendor].id;
        c.charged += p.amount;
    }
}

void ApLoader::finish() {
    Statement commit =
        c_.prepare("INSERT INTO POCommitment (PO, Project, Vendor, CSI_Code, Committed) VALUES (?,?,?,?,?)");
    for (const auto& [key, c] : commitments_) {
        // The charge in whole units, times 100 to 150 percent, back in ten-thousandths: 12,345,678
        // (1,234.5678) with 120 gives 1234 · 120 / 100 = 1480, so 1,480.00. Division truncates
        // toward zero, so credits stay negative, and the map's key order keeps the draws
        // deterministic.
        const std::int64_t committed = c.charged / 10000 * r_.between(100, 150) / 100 * 10000;
        const std::string csi = r_.chance(0.15) ? "None" : r_.pick(demoCsiCodes()).first;
        commit.run({key.first, key.second, c.vendor, csi, Decimal::money(committed)});
    }
}

}  // namespace server
