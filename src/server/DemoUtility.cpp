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

// What became of a run on the AP side. ProjectDiffers: the AP source keyed another project than
// Solomon's voucher carries.
enum class Fate { VendorUnmapped, Linked, Ready, InvoiceDiffers, InvoiceUnknown, ProjectDiffers, SolomonOnly };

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
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
// Some AP names differ from Solomon's in letter case only, some in spelling (a final full stop).
std::string apName(const DemoWorld& w, std::size_t k) {
    const std::string& name = w.vendors[k].name;
    if (k % 17 == 3) return upper(name);
    if (k % 29 == 11) return name.back() == '.' ? name.substr(0, name.size() - 1) : name + ".";
    return name;
}
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void loadVendors(Connection& utility, const DemoWorld& w) {
    Statement add = utility.prepare(
        "INSERT INTO MasterVendor (AP_VendorID, AP_VendorShortID, AP_VendorName, Sol4_VendorID, MapSource) "
        "VALUES (?,?,?,?,?)");
    for (std::size_t k = 0; k < w.vendors.size(); ++k) {
        const auto& v = w.vendors[k];
        std::string shortId = v.id;
        if (k % 23 == 5) shortId = "9" + v.id.substr(1);
        if (k % 31 == 13) shortId = "7" + v.id.substr(1);
        const std::string name = apName(w, k);
        Value sol4 = v.id, source = shortId == v.id ? "A" : "M";
        if (unmapped(k)) sol4 = source = Value();
        add.run({"AP" + pad(k + 1, 6), shortId, name, sol4, source});
    }
    for (std::size_t k = 0; k < kApOnlyVendors.size(); ++k) {
        add.run({"AP9" + pad(k + 1, 5), "8" + pad(k + 1, 4), kApOnlyVendors[k], Value(), Value()});
    }
}

struct Plan {
    Fate fate;
    std::int64_t amount;  // the AP record's amount
    bool duplicate;
    bool extraItem;  // the run's last row is not what the record pays for: a clerk hid it
};

std::vector<Plan> plan(const DemoWorld& w, const std::vector<InvoiceRun>& runs, const DemoOptions& o,
                       DemoRandom& r) {
    std::vector<Plan> plans;
    std::size_t openUnstamped = 0, quotedInvoices = 0, ready = 0;
    for (const InvoiceRun& run : runs) {
        const auto roll = r.below(100);
        Fate f = roll < 55   ? Fate::Linked
                 : roll < 70 ? Fate::Ready
                 : roll < 80 ? Fate::InvoiceDiffers
                 : roll < 84 ? Fate::InvoiceUnknown
                             : Fate::SolomonOnly;
        if (run.quoted) f = Fate::Linked;
        if (unmapped(w.globalPOs[run.po].vendor))
            f = Fate::VendorUnmapped;
        else if (run.invoice.find('\'') != std::string::npos && quotedInvoices++ % 2 == 0)
            f = Fate::InvoiceDiffers;  // a clerk maps an invoice holding a quote
        if (f == Fate::Ready && ready++ % 40 == 20) f = Fate::ProjectDiffers;
        std::int64_t amount = run.amount;
        if (f == Fate::Linked && r.chance(0.03)) amount += r.between(-99, 99) * 100;  // within the threshold
        const bool extraItem = f == Fate::Linked && run.rows > 1 && r.chance(0.06);
        if (extraItem) amount = run.amount - run.lastAmount;
        if (f == Fate::Linked && !run.stamped) ++openUnstamped;
        plans.push_back({f, amount, f == Fate::Linked && r.chance(0.04), extraItem});
    }
    // A few groups a clerk has to look at: over the variance threshold.
    const std::size_t over = std::clamp<std::size_t>(o.rows / 2000, 3, 50);
    const std::size_t step = std::max<std::size_t>(1, openUnstamped / over);
    std::size_t seen = 0;
    for (std::size_t j = 0; j < runs.size(); ++j)
        if (plans[j].fate == Fate::Linked && !runs[j].stamped && seen++ % step == step / 2)
            plans[j].amount = runs[j].amount + r.between(2500, 90000) * 100;
    return plans;
}

std::string periodOf(db::Date d) {
    int y = 0, m = 0, day = 0;
    d.toYmd(y, m, day);
    return std::to_string(y) + pad(static_cast<std::size_t>(m), 2);
}

// Solomon's AP vouchers: one per run, sometimes with a line on a second project, and now and
// then another invoice of the same vendor and project to choose from.
void loadSolomonInvoices(Connection& ledger, const DemoWorld& w, const std::vector<InvoiceRun>& runs,
                         DemoRandom& r) {
    Statement doc = ledger.prepare(
        "INSERT INTO APDoc (RefNbr, VendId, InvcNbr, InvcDate, PerPost, OrigDocAmt) VALUES (?,?,?,?,?,?)");
    Statement line =
        ledger.prepare("INSERT INTO APTran (RefNbr, LineNbr, ProjectID, Acct, TranAmt) VALUES (?,?,?,?,?)");
    std::size_t ref = 0;
    const auto add = [&](const std::string& vendor, const std::string& invoice, db::Date date,
                         const std::vector<std::pair<std::string, std::int64_t>>& lines) {
        const std::string refNbr = "R" + pad(++ref, 9);
        std::int64_t total = 0;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            total += lines[n].second;
            line.run({refNbr, static_cast<int>(n + 1), lines[n].first, "2010-00",
                      Decimal::money(lines[n].second)});
        }
        doc.run({refNbr, vendor, invoice, db::Date{date.days - r.between(0, 20)}, periodOf(date),
                 Decimal::money(total)});
    };
    for (const InvoiceRun& run : runs) {
        const auto& g = w.globalPOs[run.po];
        const std::string& project = w.projects[g.project].id;
        const std::string& vendor = w.vendors[g.vendor].id;
        std::vector<std::pair<std::string, std::int64_t>> lines = {{project, run.amount}};
        if (r.chance(0.08)) lines.emplace_back(r.pick(w.projects).id, r.between(100, 500000) * 100);
        add(vendor, run.invoice, run.date, lines);
        if (r.chance(0.15))
            add(vendor, "INV-" + digits(r, 6), run.date, {{project, r.between(100, 900000) * 100}});
    }
}

struct Commitment {
    std::string vendor;
    std::int64_t charged = 0;
};

void loadRecords(Connection& utility, const DemoWorld& w, const std::vector<InvoiceRun>& runs,
                 const std::vector<Plan>& plans, DemoRandom& r) {
    Statement rec = utility.prepare(
        "INSERT INTO APDist (RecordID, Account, AcctgDate, InvoiceDate, PaidDate, DeptID, Descr, Fund, "
        "Invoice, "
        "Clean_Invoice, Item, JournalID, Line, LineNo, Name, PO, Project, Quantity, SumAmount, UOM, Vendor, "
        "Voucher) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Statement map = utility.prepare(
        "INSERT INTO InvoiceMap (RecordID, Invoice, MappedAt, MappedBy) VALUES (?, ?, '2025-09-02 11:15:00', "
        "'demo')");
    Statement group = utility.prepare(
        "INSERT INTO StampGroup (RecordID, Invoice, SVendor, Status, SentAt, SentBy) "
        "VALUES (?, ?, ?, 'O', '2025-08-28 16:40:00', 'demo')");
    Statement link = utility.prepare(
        "INSERT INTO GroupItem (fiscalno, system_cd, batch_id, detail_num, RecordID, TranRow, Hidden) "
        "VALUES (?, 'AP', ?, ?, ?, ?, ?)");
    std::map<std::pair<std::string, std::string>, Commitment> commitments;
    std::int64_t id = 0;
    for (std::size_t j = 0; j < runs.size(); ++j) {
        const InvoiceRun& run = runs[j];
        const Plan& p = plans[j];
        if (p.fate == Fate::SolomonOnly) continue;
        const auto& g = w.globalPOs[run.po];
        const auto& project =
            w.projects[p.fate == Fate::ProjectDiffers ? (g.project + 1) % w.projects.size() : g.project];
        std::string invoice = r.chance(0.3) ? lower(run.invoice) : run.invoice;
        if (p.fate == Fate::InvoiceDiffers) {
            invoice = lower(run.invoice);
            std::replace(invoice.begin(), invoice.end(), '-', ' ');
        }
        if (p.fate == Fate::InvoiceUnknown) invoice = run.invoice.substr(0, run.invoice.size() - 1) + "X";
        const bool po = r.chance(0.7);
        const bool item = po && r.chance(0.25);
        const std::string poNumber = po ? g.poNumber : "";
        for (int copy = 0; copy < (p.duplicate ? 2 : 1); ++copy) {
            ++id;
            rec.run({id,
                     r.pick(kApAccounts),
                     run.date,
                     db::Date{run.date.days - r.between(0, 30)},
                     r.chance(0.1) ? Value() : Value(db::Date{run.date.days + r.between(5, 45)}),
                     project.dept,
                     r.pick(kApLines) + " " + run.invoice,
                     r.pick(kFunds),
                     invoice,
                     upper(invoice),
                     item ? "EQ-" + digits(r, 4) : "",
                     "APJ" + pad(static_cast<std::size_t>(id) % 90000, 6),
                     1,
                     copy + 1,
                     apName(w, g.vendor),
                     poNumber,
                     project.id,
                     Decimal{item ? r.between(1, 40) * 100 : 100, 2},
                     Decimal::money(p.amount),
                     item ? "EA" : "LS",
                     "AP" + pad(g.vendor + 1, 6),
                     "AV" + pad(static_cast<std::size_t>(id), 7)});
        }
        const std::int64_t first = id - (p.duplicate ? 1 : 0);
        if (p.fate == Fate::InvoiceDiffers && run.invoice.find('\'') == std::string::npos && r.chance(0.4)) {
            map.run({first, run.invoice});
        }
        if (p.fate == Fate::Linked) {
            group.run({first, run.invoice, w.vendors[g.vendor].id});
            for (const InvoiceRun::Key& k : run.keys) {
                const bool hidden = p.extraItem && &k == &run.keys.back();
                link.run({k.fiscal, k.batch, k.detail, first, k.rowid, hidden ? 1 : 0});
            }
        }
        if (po) {
            Commitment& c = commitments[{poNumber, project.id}];
            c.vendor = w.vendors[g.vendor].id;
            c.charged += p.amount;
        }
    }
    Statement commit = utility.prepare(
        "INSERT INTO POCommitment (PO, Project, Vendor, CSI_Code, Committed) VALUES (?,?,?,?,?)");
    for (const auto& [key, c] : commitments) {
        const std::int64_t committed = c.charged / 10000 * r.between(100, 150) / 100 * 10000;
        const std::string csi = r.chance(0.15) ? "None" : r.pick(demoCsiCodes()).first;
        commit.run({key.first, key.second, c.vendor, csi, Decimal::money(committed)});
    }
}

}  // namespace

void loadApData(Connection& utility, Connection& ledger, const DemoWorld& world,
                const std::vector<InvoiceRun>& runs, const DemoOptions& options) {
    DemoRandom r(options.seed ^ 0xA9D15700ULL);
    loadVendors(utility, world);
    const std::vector<Plan> plans = plan(world, runs, options, r);
    loadSolomonInvoices(ledger, world, runs, r);
    loadRecords(utility, world, runs, plans, r);
}

}  // namespace server
