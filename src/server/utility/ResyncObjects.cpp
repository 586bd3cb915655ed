#include "server/utility/Utility.h"

namespace server::utility {
namespace {

using db::Value;

// Match_LVL, how well a record agrees with Solomon's AP invoices:
//   0  Solomon holds no invoice of the record's vendor with the record's invoice number
//   1  it does, but the invoice has no line on the record's project
//   2  it has, but those lines' amount differs from the record's
//   3  the amounts agree
constexpr const char* kMatchLevels = R"(
WITH x AS MATERIALIZED (
  SELECT y.RecordID,
         (SELECT CASE WHEN COUNT(*) = 0 THEN 0 WHEN SUM(l.TranAmt) IS NULL THEN 1
                      WHEN SUM(l.TranAmt) = y.SumAmount THEN 3 ELSE 2 END
            FROM APDoc d
            LEFT JOIN APTran l ON l.RefNbr = d.RefNbr AND l.ProjectID = y.Project
           WHERE d.VendId = y.SV AND d.InvcNbr = y.Inv) AS Level
    FROM (SELECT a.RecordID, a.SumAmount, a.Project, IFNULL(g.SVendor, mv.Sol4_VendorID) AS SV,
                 COALESCE(g.Invoice, m.Invoice, a.Clean_Invoice) AS Inv
            FROM APDist a
            LEFT JOIN StampGroup g ON g.RecordID = a.RecordID
            LEFT JOIN InvoiceMap m ON m.RecordID = a.RecordID
            LEFT JOIN MasterVendor mv ON mv.AP_VendorID = a.Vendor) y)
UPDATE APDist SET Match_LVL = x.Level
  FROM x WHERE x.RecordID = APDist.RecordID AND APDist.Match_LVL <> x.Level)";

db::RecordSet resync(ProcedureContext& c, const std::vector<Value>&) {
    // Links to transactions that Solomon no longer holds.
    long long changed = c.run(
        "DELETE FROM GroupItem WHERE RecordID IN (SELECT RecordID FROM StampGroup WHERE Status = 'O') "
        "AND NOT EXISTS (SELECT 1 FROM PJTRAN t WHERE " +
        keyJoin("t", "GroupItem") + ")");
    changed += c.run(kMatchLevels);
    // Fully stamped: every visible transaction of an open group carries a period stamp. A fully
    // stamped PO record is marked for its charge-entry batch: EIS when it is an item line, PO
    // otherwise. A fully stamped check request needs no batch: its group is done.
    c.run(
        "CREATE TEMP TABLE IF NOT EXISTS FullyStamped (RecordID INTEGER PRIMARY KEY, PO TEXT COLLATE "
        "SQL_Latin1_General_CP1_CI_AS, "
        "Item TEXT COLLATE SQL_Latin1_General_CP1_CI_AS)");
    c.run(
        "INSERT INTO temp.FullyStamped SELECT a.RecordID, a.PO, a.Item FROM VW_GroupFigures f "
        "JOIN APDist a ON a.RecordID = f.RecordID WHERE f.Stamped = f.Transactions");
    // Marks are made again: a record marked before and after counts as changed.
    changed += c.run("UPDATE APDist SET Mark = '' WHERE Batch_Id IS NULL AND Mark <> ''");
    changed += c.run(
        "UPDATE APDist SET Mark = CASE WHEN Item <> '' THEN 'E' ELSE 'P' END "
        "WHERE Batch_Id IS NULL AND RecordID IN (SELECT RecordID FROM temp.FullyStamped WHERE PO <> '')");
    changed += c.run(
        "UPDATE StampGroup SET Status = 'C', ClosedAt = datetime('now', 'localtime') "
        "WHERE RecordID IN (SELECT RecordID FROM temp.FullyStamped WHERE PO = '')");
    settleGroups(c, "SELECT RecordID FROM StampGroup WHERE Status = 'C'");
    c.run("DELETE FROM temp.FullyStamped");
    c.reportChanged(changed);
    return noRows();
}

}  // namespace

void addResyncObjects(DatabaseSchema& s) {
    s.procedures.add({"SPBV_ReSyncAPDist", {}, resync});
}

}  // namespace server::utility
