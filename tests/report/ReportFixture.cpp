/*
 * Fills the test servers with a small set of AP records, their group and transaction rows, and
 * auto-batch lines, so that report tests can run the real sources against known data. Record, item
 * and batch tables drive the inserts; items refer to records by id, and the auto-batch headers are
 * derived by SQL from the detail lines, so they must be inserted last. The fixture also pins the
 * default locale to US English for its lifetime and restores the earlier one in its destructor,
 * and gives helpers for report file paths, the fixed run time and money values at the server's
 * scale.
 */
#include "ReportFixture.h"

#include <QCoreApplication>
#include <QDir>

using server::DatabaseId;

namespace {

// One APDist row; batch is nullptr for records not in a batch, and those are stored as NULL.
struct Record {
    int id;
    const char *vendor, *name, *voucher, *invoice, *date, *project, *po, *item, *descr, *amount;
    int match;
    const char *mark, *batch;
};

// One line per record reads best as a table.
// clang-format off
const Record kRecords[] = {
    {1, "AP1", "Atlas Glass", "AV01", "INV-100", "2025-03-04", "24-101", "PO-7", "", "Storefront glazing", "1250.00", 3, "P", "000101"},
    {2, "AP1", "Atlas Glass", "AV02", "INV-101", "2025-03-18", "24-101", "PO-7", "", "Glazing retainage", "500.00", 3, "P", nullptr},
    {3, "AP1", "Atlas Glass", "AV03", "INV-102", "2025-04-02", "24-102", "", "", "Skylight credit", "-75.50", 0, "", nullptr},
    {4, "AP2", "Birch Lumber", "AV04", "INV-200", "2025-04-10", "24-101", "PO-8", "EQ-1", "Framing lumber", "3000.00", 2, "E", "000102"},
    {5, "AP2", "Birch Lumber", "AV05", "INV-201", "2025-05-06", "24-102", "", "", "Decking", "300.00", 3, "", nullptr},
    {6, "AP3", "Cobalt Electric", "AV06", "INV-300", "2025-05-20", "24-102", "PO-9", "", "Switchgear", "9800.00", 1, "", nullptr},
    {7, "AP3", "Cobalt Electric", "AV07", "INV-301", "2025-06-01", "24-101", "", "", "Panel wiring", "640.25", 3, "", nullptr},
    {8, "AP3", "Cobalt Electric", "AV08", "INV-302", "2025-06-09", "24-101", "PO-9", "EQ-2", "Conduit", "210.00", 3, "E", nullptr},
    {9, "AP1", "Atlas Glass", "AV09", "INV-103", "2025-06-16", "24-101", "", "", "Mirror install", "99.00", 3, "", nullptr},
};

// The transactions of each group: batch_id B000n holds group n's; hidden ones are not counted.
struct Item {
    // group is the RecordID of the record in kRecords whose transactions these are.
    int group;
    int detail;
    const char *project, *comment, *amount;
    const char* stamp;  // nullptr: NULL
    bool hidden;
};
const Item kItems[] = {
    {1, 1, "24-101", "Storefront glazing", "1250.00", "202503", false},
    {2, 1, "24-101", "Glazing retainage", "500.00", "202503", false},
    {4, 1, "24-101", "Framing lumber", "3000.00", "202504", false},
    {5, 1, "24-102", "Decking boards", "300.00", "202505", false},
    {5, 2, "24-102", "Decking screws", "100.00", nullptr, false},
    {6, 1, "24-102", "Switchgear deposit", "5000.00", "", false},
    {6, 2, "24-102", "Switchgear balance", "4000.00", nullptr, false},
    {6, 3, "24-102", "Spare breakers", "800.00", nullptr, true},
    {7, 1, "24-101", "Panel wiring", "640.25", "202506", false},
    {8, 1, "24-101", "Conduit", "210.00", "202506", false},
    {9, 1, "24-101", "Mirror install", "98.50", nullptr, false},
};
// Groups listed here get status C in StampGroup; every other linked record gets O.
const int kClosedGroups[] = {1, 7};

// One AutoBatchDetail line of batch 000101 or 000102.
struct BatchLine {
    const char *batch;
    int line;
    const char *project, *account, *po, *vendor, *invoice, *item, *quantity, *amount, *csi, *descr;
};
const BatchLine kBatchLines[] = {
    {"000101", 1, "24-101", "2010-00", "PO-7", "10001", "INV-100", "", "1.00", "1250.00", "08 80 00", "Storefront glazing"},
    {"000101", 2, "24-102", "5120-00", "PO-9", "10003", "INV-310", "", "1.00", "2100.00", "None", "Feeder cable"},
    {"000101", 3, "24-101", "2010-00", "PO-7", "10001", "INV-104", "", "2.50", "310.40", "None", "Sealant"},
    {"000102", 1, "24-101", "5125-40", "PO-8", "10002", "INV-200", "EQ-1", "12.00", "3000.00", "06 10 00", "Framing lumber"},
};
// clang-format on

}  // namespace

// previous_ is taken in the initializer list, before the body replaces the default locale, so the
// destructor can restore it.
ReportFixture::ReportFixture() : previous_(QLocale()) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    exec(DatabaseId::Halvern,
         "INSERT INTO Project (Project, PrjDescr) VALUES ('24-101', 'North Wing'), "
         "('24-102', 'Boiler Plant')");
    const char* vendors[][3] = {{"AP1", "10001", "Atlas Glass"},
                                {"AP2", "10002", "Birch Lumber"},
                                {"AP3", "10003", "Cobalt Electric"}};
    for (const auto& v : vendors) {
        // Each vendor is added both by number and name and as an AP vendor with its code.
        addVendor(v[1], v[2]);
        addApVendor(v[0], v[1], v[2], v[1], "A");
    }
    // Clean_Invoice gets the same text as Invoice.
    for (const Record& r : kRecords)
        exec(DatabaseId::Utility,
             "INSERT INTO APDist (RecordID, Vendor, Name, Voucher, Invoice, Clean_Invoice, AcctgDate, "
             "Project, PO, "
             "Item, Descr, SumAmount, Match_LVL, Mark, Batch_Id) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
             {r.id, r.vendor, r.name, r.voucher, r.invoice, r.invoice, r.date, r.project, r.po, r.item,
              r.descr, money(r.amount), r.match, r.mark, r.batch ? db::Value(r.batch) : db::Value()});
    for (const Record& r : kRecords) {
        // Record 3 therefore has no StampGroup row, and kItems has no group 3 either.
        if (r.id == 3) continue;  // not linked
        const bool closed =
            std::find(std::begin(kClosedGroups), std::end(kClosedGroups), r.id) != std::end(kClosedGroups);
        exec(DatabaseId::Utility,
             "INSERT INTO StampGroup (RecordID, Invoice, SVendor, Status) VALUES (?,?,?,?)",
             {r.id, r.invoice, std::string("1000") + r.vendor[2], closed ? "C" : "O"});
    }
    for (const Item& i : kItems) {
        // Indexing by group - 1 relies on kRecords holding ids 1 to 9 in order.
        const Record& r = kRecords[i.group - 1];
        // Group numbers are single digits, so group 6 gives batch B0006.
        const std::string batch = "B000" + std::to_string(i.group);
        exec(DatabaseId::Arveline,
             "INSERT INTO PJTRAN (fiscalno, system_cd, batch_id, detail_num, project, amount, tr_comment, "
             "vendor_num, tr_id02, User1) VALUES ('202505', 'AP', ?, ?, ?, ?, ?, ?, ?, ?)",
             {batch, i.detail, i.project, money(i.amount), i.comment, std::string("1000") + r.vendor[2],
              r.invoice, i.stamp ? db::Value(i.stamp) : db::Value()});
        exec(DatabaseId::Utility,
             "INSERT INTO GroupItem (fiscalno, system_cd, batch_id, detail_num, RecordID, Hidden) "
             "VALUES ('202505', 'AP', ?, ?, ?, ?)",
             {batch, i.detail, i.group, i.hidden ? 1 : 0});
    }
    for (const BatchLine& l : kBatchLines)
        exec(DatabaseId::Utility,
             "INSERT INTO AutoBatchDetail (Batch_Id, LineNbr, Project, Account, PO, Vendor, Invoice, Item, "
             "Quantity, "
             "Amount, CSI_Code, Descr) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
             {l.batch, l.line, l.project, l.account, l.po, l.vendor, l.invoice, l.item,
              db::Decimal::parse(l.quantity).rescaled(2), money(l.amount), l.csi, l.descr});
    // A journal batch of 40 lines: line n of n times ten dollars, lines 31 to 40 on the second project.
    for (int n = 1; n <= 40; ++n)
        exec(DatabaseId::Utility,
             "INSERT INTO AutoBatchDetail (Batch_Id, LineNbr, Project, Account, Amount, CSI_Code, Descr) "
             "VALUES ('000103', ?, ?, '6100-00', ?, '03 30 00', ?)",
             {n, n <= 30 ? "24-101" : "24-102", db::Decimal::money(n * 100000),
              "GL journal JE-" + std::to_string(n)});
    // Must follow every AutoBatchDetail insert, because each batch's Details and Total are the
    // COUNT and SUM of its lines: 000101 has 3 lines totalling 3,660.40, 000102 one line of
    // 3,000.00, 000103 forty lines of 8,200.00; only 000102 is open.
    exec(DatabaseId::Utility,
         "INSERT INTO AutoBatch (Batch_Id, Kind, Descr, CreatedOn, Status, Details, Total) "
         "SELECT Batch_Id, CASE Batch_Id WHEN '000101' THEN 'PO' WHEN '000102' THEN 'EIS' ELSE 'GLJ' END, "
         "CASE Batch_Id WHEN '000101' THEN 'PO charge entry from AP' WHEN '000102' THEN 'EIS charge entry "
         "from AP' "
         "ELSE 'GL journal charge entry' END, "
         "CASE Batch_Id WHEN '000101' THEN '2025-04-20 14:00:00' WHEN '000102' THEN '2025-05-20 14:00:00' "
         "ELSE '2025-06-20 14:00:00' END, "
         "CASE Batch_Id WHEN '000102' THEN 'O' ELSE 'C' END, COUNT(*), SUM(Amount) "
         "FROM AutoBatchDetail GROUP BY Batch_Id");
}

// Restores the locale captured before the constructor set US English.
ReportFixture::~ReportFixture() {
    QLocale::setDefault(previous_);
}

// Report files lie beside the test executable.
QString ReportFixture::reportFile(const char* name) {
    return QCoreApplication::applicationDirPath() + QDir::separator() + QLatin1String(name);
}

// The same moment the document tests use, so expected dates and times stay fixed.
QDateTime ReportFixture::runAt() {
    return QDateTime(QDate(2026, 1, 15), QTime(9, 30));
}

// Parses the text and rescales it to the money scale, so "1250.00" compares equal to what the
// server stores.
db::Value ReportFixture::money(const char* amount) {
    return db::Decimal::parse(amount).rescaled(db::Decimal::kMoneyScale);
}

// value reads one result from the utility database; rescaling makes it comparable with money
// values whatever scale the server returned.
db::Decimal ReportFixture::serverSum(const std::string& sql) {
    // A sum of money comes back as a number of currency units, whole or not.
    return db::Decimal::parse(value(utility(), sql)).rescaled(db::Decimal::kMoneyScale);
}
