/*
 * Declares the AP distribution table, the table of invoice mappings and their indexes, and
 * registers a view and two procedures on them. VW_APDistUnlinked lists AP records not yet sent to
 * group stamping, each with a Switch telling how far it is from being ready.
 * SPBV_SetInvoiceMapping records which Solomon invoice an AP record's invoice stands for, and the
 * view then matches on that invoice in place of the record's Clean_Invoice. SPBV_UpdateInvoiceMap
 * clears every mapping.
 */
#include "server/utility/Utility.h"

namespace server::utility {
namespace {

using db::Value;

// Switch: how far an unlinked record is from being sent to group stamping.
//   0  its AP vendor has no Solomon vendor
//   1  no project transaction of its project and Solomon vendor carries its invoice
//   2  ready: such transactions exist and at least one belongs to no group yet
//   3  all such transactions already belong to other groups
std::string unlinkedView() {
    // The three subqueries share this condition. A blank invoice matches nothing, so a record that
    // has a Solomon vendor but no invoice gets Switch 1.
    const std::string matches =
        "FROM PJTRAN t WHERE x.Inv <> '' AND t.tr_id02 = x.Inv AND t.project = x.Project "
        "AND t.vendor_num = x.SV";
    // The CASE branches are tried in order, so a missing vendor gives 0 before any transaction is
    // looked at. Switch 2 needs a matching transaction for which keyJoin finds no GroupItem row.
    // Inside x, an invoice mapping takes the place of Clean_Invoice.
    return R"(SELECT x.Account, x.AcctgDate AS "Acctg Date", x.InvoiceDate AS "Date", x.PaidDate AS Date1,
       x.DeptID, x.Descr, x.Fund, x.Invoice, x.Inv AS Clean_Invoice, x.Item, x.JournalID AS "Journal ID",
       x.Line, x.LineNo AS "Line #", x.Name, x.PO, x.Project, x.Quantity, x.SumAmount AS "Sum Amount",
       x.UOM, x.Vendor, x.Voucher, x.Mark, x.Match_LVL,
       CASE WHEN x.SV IS NULL THEN 0
            WHEN NOT EXISTS (SELECT 1 )" +
           matches + R"() THEN 1
            WHEN EXISTS (SELECT 1 )" +
           matches + " AND NOT EXISTS (SELECT 1 FROM GroupItem i WHERE " + keyJoin("i", "t") +
           R"()) THEN 2
            ELSE 3 END AS Switch,
       x.RecordID, IFNULL(x.SV, '') COLLATE SQL_Latin1_General_CP1_CI_AS AS SVendor
  FROM (SELECT a.*, IFNULL(m.Invoice, a.Clean_Invoice) COLLATE SQL_Latin1_General_CP1_CI_AS AS Inv, mv.Sol4_VendorID AS SV
          FROM APDist a
          LEFT JOIN InvoiceMap m ON m.RecordID = a.RecordID
          LEFT JOIN MasterVendor mv ON mv.AP_VendorID = a.Vendor
         WHERE NOT EXISTS (SELECT 1 FROM StampGroup g WHERE g.RecordID = a.RecordID)) x)";
}

db::RecordSet setInvoiceMapping(ProcedureContext& c, const std::vector<Value>& a) {
    // Blank and padded input are treated alike after trimming, and a blank invoice is refused.
    const std::string invoice = trimmed(a[1]);
    if (invoice.empty()) c.fail("the invoice to map to must not be blank");
    if (countOf(c, "SELECT COUNT(*) FROM APDist WHERE RecordID = ?1", {a[0]}) == 0)
        c.fail("unknown AP record " + std::to_string(a[0].integer()));
    // Once a record is in StampGroup, the view no longer lists it, so its mapping is frozen.
    if (countOf(c, "SELECT COUNT(*) FROM StampGroup WHERE RecordID = ?1", {a[0]}) > 0)
        c.fail("AP record " + std::to_string(a[0].integer()) + " has been sent to group stamping already");
    // Only one of the record's invoice choices (those SPBV_GetInvoiceMapping offers for its project
    // and Solomon vendor), kept as Solomon spells it.
    const Value solomon = c.scalar(R"(SELECT d.InvcNbr FROM APDist a
          JOIN MasterVendor mv ON mv.AP_VendorID = a.Vendor
          JOIN APDoc d ON d.VendId = mv.Sol4_VendorID AND d.DocType = 'VO'
          JOIN APTran l ON l.RefNbr = d.RefNbr AND l.ProjectID = a.Project
         WHERE a.RecordID = ?1 AND d.InvcNbr = ?2
         ORDER BY d.InvcNbr = ?2 COLLATE BINARY DESC LIMIT 1)",
                                   {a[0], invoice});
    // An invoice that none of the Solomon vouchers for the record's vendor and project carries is
    // refused.
    if (solomon.isNull())
        c.fail("invoice " + echo(invoice) + " is not among the choices of AP record " +
               std::to_string(a[0].integer()));
    // RecordID is InvoiceMap's primary key, so a record holds one mapping. Mapping it again
    // replaces the invoice, the time and the client.
    c.reportChanged(c.run(R"(INSERT INTO InvoiceMap (RecordID, Invoice, MappedAt, MappedBy)
             VALUES (?1, ?2, datetime('now', 'localtime'), CLIENT_ID())
             ON CONFLICT (RecordID) DO UPDATE SET Invoice = excluded.Invoice, MappedAt = excluded.MappedAt,
                                                  MappedBy = excluded.MappedBy)",
                          {a[0], solomon}));
    return noRows();
}

// Takes no arguments and empties the whole table, reporting how many rows went.
db::RecordSet clearInvoiceMaps(ProcedureContext& c, const std::vector<Value>&) {
    c.reportChanged(c.run("DELETE FROM InvoiceMap"));
    return noRows();
}

}  // namespace

// AP distribution records as imported from the AP source, one line of an AP voucher each, and
// the Solomon invoice a clerk mapped a record's invoice to.
void addApDistObjects(DatabaseSchema& s) {
    // Mark may only be blank, P or E, and the CHECK constraint refuses any other value.
    s.tables.push_back(R"(CREATE TABLE APDist (
            RecordID      INTEGER PRIMARY KEY,
            Account       CHAR(16) NOT NULL DEFAULT '',
            AcctgDate     DATE,
            InvoiceDate   DATE,
            PaidDate      DATE,
            DeptID        CHAR(6)  NOT NULL DEFAULT '',
            Descr         CHAR(60) NOT NULL DEFAULT '',
            Fund          CHAR(6)  NOT NULL DEFAULT '',
            Invoice       CHAR(30) NOT NULL DEFAULT '',
            Clean_Invoice CHAR(30) NOT NULL DEFAULT '',
            Item          CHAR(20) NOT NULL DEFAULT '',
            JournalID     CHAR(12) NOT NULL DEFAULT '',
            Line          INTEGER  NOT NULL DEFAULT 1,
            LineNo        INTEGER  NOT NULL DEFAULT 1,
            Name          CHAR(60) NOT NULL DEFAULT '',
            PO            CHAR(20) NOT NULL DEFAULT '',
            Project       CHAR(16) NOT NULL DEFAULT '',
            Quantity      DECIMAL(15,2) NOT NULL DEFAULT 0,
            SumAmount     MONEY    NOT NULL DEFAULT 0,
            UOM           CHAR(6)  NOT NULL DEFAULT '',
            Vendor        CHAR(10) NOT NULL DEFAULT '',
            Voucher       CHAR(10) NOT NULL DEFAULT '',
            Mark          CHAR(1)  NOT NULL DEFAULT '' CHECK (Mark IN ('', 'P', 'E')),
            Match_LVL     INTEGER  NOT NULL DEFAULT 0,
            Batch_Id      CHAR(10)))");
    s.tables.push_back(R"(CREATE TABLE InvoiceMap (
            RecordID INTEGER  NOT NULL PRIMARY KEY,
            Invoice  CHAR(30) NOT NULL,
            MappedAt DATETIME,
            MappedBy TEXT))");
    s.indexes.push_back("CREATE INDEX APDist_Vendor ON APDist (Vendor)");
    // The partial index leaves out rows that have no batch.
    s.indexes.push_back("CREATE INDEX APDist_Batch ON APDist (Batch_Id) WHERE Batch_Id IS NOT NULL");
    // The columns listed are those the view computes rather than copies from APDist, given with
    // their types.
    s.views.push_back({"VW_APDistUnlinked",
                       unlinkedView(),
                       {{"Clean_Invoice", db::Type::Text, 0},
                        {"Switch", db::Type::Integer, 0},
                        {"SVendor", db::Type::Text, 0}}});
    // Takes the AP record's id and the invoice text, in that order, as a[0] and a[1].
    s.procedures.add(
        {"SPBV_SetInvoiceMapping", {ArgType::Integer, ArgType::Text}, setInvoiceMapping, 0, {0, 30}});
    s.procedures.add({"SPBV_UpdateInvoiceMap", {}, clearInvoiceMaps});
}

}  // namespace server::utility
