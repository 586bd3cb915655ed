/*
 * Fills the utility database's journal side for the demo: the CSI list, the GL vendors, journal
 * codes and balanced two-line journal entries. loadJournal calls loadLists, then loadCodes, then
 * writes entries whose journal ids come from the codes loadCodes returns. It draws from its own
 * DemoRandom, seeded from the options' seed, so its values do not depend on how many draws the
 * other loaders took.
 */
#include "server/DemoFill.h"

#include <algorithm>

namespace server {
namespace {

using db::Decimal;
using db::Value;
using db::sqlite::Connection;
using db::sqlite::Statement;

const std::vector<std::string> kCodes = {"APA", "ACC", "REV", "TRF", "PAY", "ADJ"};
const std::vector<std::string> kGlAccounts = {"1590-00", "2010-00", "2150-00",
                                              "4100-00", "5120-00", "6400-10"};

void loadLists(Connection& utility, const DemoWorld& w) {
    Statement csi = utility.prepare("INSERT INTO CSICode (CSI_Code, Description) VALUES (?,?)");
    for (const auto& [code, description] : demoCsiCodes()) {
        csi.run({code, description});
    }
    Statement vendor = utility.prepare("INSERT INTO GLVendor (Vendor_ID, Vendor_Name) VALUES (?,?)");
    // GL vendors repeat the first twenty demo vendors with the same ids and names (the world has
    // at least 40), then add three vendors of their own, one with a quote.
    const std::size_t fromSolomon = std::min<std::size_t>(w.vendors.size(), 20);
    for (std::size_t k = 0; k < fromSolomon; ++k) {
        vendor.run({w.vendors[k].id, w.vendors[k].name});
    }
    for (const auto& [id, name] :
         std::vector<std::pair<std::string, std::string>>{{"U0001", "O'Neil Utilities"},
                                                          {"U0002", "City Water Department"},
                                                          {"PAYROLL", "Payroll Clearing"}}) {
        vendor.run({id, name});
    }
}

// Journal ID codes: a type (APA entries are AP accruals) and a number; one key holds a quote.
std::vector<std::string> loadCodes(Connection& utility, const DemoWorld& w, const DemoOptions& o,
                                   DemoRandom& r) {
    Statement add = utility.prepare(
        "INSERT INTO JournalCode (JournalID, Code, ActiveStatus, CSI, VendID) VALUES (?,?,1,?,?)");
    std::vector<std::string> ids;
    // rows/400 within 40..3000 gives 50 codes at 20,000 rows. Every fourth code, from the first,
    // is APA; the others draw one of the other five types.
    const std::size_t count = std::clamp<std::size_t>(o.rows / 400, 40, 3000);
    for (std::size_t k = 0; k < count; ++k) {
        const std::string& code = kCodes[k % 4 == 0 ? 0 : 1 + r.below(kCodes.size() - 1)];
        // Ids are the type, a hyphen and the 1-based number in five digits; the eighth (k = 7)
        // uses a quote instead of the hyphen, as in "REV'00008".
        ids.push_back(code + (k == 7 ? "'" : "-") + pad(k + 1, 5));
        const Value csi = r.chance(0.7) ? r.pick(demoCsiCodes()).first : "None";
        // Half the codes name one of the first twenty vendors, which are the ones GLVendor holds;
        // the rest name an empty string. ActiveStatus starts at 1 for all codes, and playHistory
        // rewrites it.
        const Value vendor =
            r.chance(0.5) ? w.vendors[r.below(std::min<std::size_t>(w.vendors.size(), 20))].id : "";
        add.run({ids.back(), code, csi, vendor});
    }
    return ids;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& demoCsiCodes() {
    // The list is built once, on the first call; the returned reference stays valid for the life
    // of the program.
    static const std::vector<std::pair<std::string, std::string>> codes = {
        {"01 11 00", "Owner's Representative Services"},
        {"01 21 00", "Allowances"},
        {"01 50 00", "Temporary Facilities and Controls"},
        {"02 41 00", "Demolition"},
        {"03 30 00", "Cast-in-Place Concrete"},
        {"04 20 00", "Unit Masonry"},
        {"05 12 00", "Structural Steel Framing"},
        {"06 10 00", "Rough Carpentry"},
        {"07 50 00", "Membrane Roofing"},
        {"08 11 00", "Metal Doors and Frames"},
        {"08 80 00", "Glazing"},
        {"09 29 00", "Gypsum Board"},
        {"09 91 00", "Painting"},
        {"14 21 00", "Electric Traction Elevators"},
        {"21 13 00", "Fire-Suppression Sprinkler Systems"},
        {"22 40 00", "Plumbing Fixtures"},
        {"23 00 00", "Heating, Ventilating, and Air Conditioning"},
        {"26 51 00", "Interior Lighting"},
        {"28 31 00", "Fire Detection and Alarm"},
        {"31 23 00", "Excavation and Fill"},
        {"32 12 00", "Flexible Paving"},
        {"33 10 00", "Water Utilities"},
    };
    return codes;
}

// Journal entries balance: each is a debit line and a credit line of the same amount. The
// first third are the entries of an earlier batch (active now, batched by the history).
void loadJournal(Connection& utility, const DemoWorld& world, const DemoOptions& options) {
    DemoRandom r(options.seed ^ 0x61A7C0DEULL);
    loadLists(utility, world);
    const std::vector<std::string> codes = loadCodes(utility, world, options, r);
    Statement add = utility.prepare(
        "INSERT INTO GLJRecord (ExcelRow, JournalDate, JournalID, Seq, Line, Account, Fund, Department, "
        "Project, "
        "Debit, Credit, StatusMark) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    // rows/40 within 100..30000 gives 500 entries at 20,000 rows, which is 1,000 GLJRecord rows.
    const std::size_t entries = std::clamp<std::size_t>(options.rows / 40, 100, 30000);
    // The first data row is 2, because row is incremented before use.
    std::size_t row = 1;  // the sheet's header row
    for (std::size_t e = 0; e < entries; ++e) {
        const std::string& journal = codes[r.skewed(codes.size())];
        const auto& project = world.projects[r.below(world.projects.size())];
        const db::Date date = db::Date::fromYmd(2025, r.between(1, 9), r.between(1, 28));
        // 1000 to 2,500,000 times 100 gives whole cents in ten-thousandths: 10.00 to 25,000.00.
        const std::int64_t amount = r.between(1000, 2500000) * 100;
        const bool earlier = e < entries / 3;
        for (int line = 1; line <= 2; ++line) {
            // The first journal line debits and the second credits the same amount under one Seq,
            // so each entry nets to zero.
            add.run({static_cast<std::int64_t>(++row), date, journal, static_cast<std::int64_t>(e + 1), line,
                     r.pick(kGlAccounts), "110", project.dept, project.id,
                     Decimal::money(line == 1 ? amount : 0), Decimal::money(line == 2 ? amount : 0),
                     earlier ? 1 : 0});
        }
    }
}

}  // namespace server
