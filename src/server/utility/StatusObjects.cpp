/*
 * Defines VW_APDistStatus, one row of nine counts for the status window. The ap CTE counts APDist
 * records, left-joined to StampGroup, by link, PO, mark and batch; the items CTE counts visible
 * items of open groups by the length of their transaction's period stamp. Both are aggregates
 * without GROUP BY and yield one row, so their cross join yields one, and addStatusObjects
 * declares each figure an integer column.
 */
#include "server/utility/Utility.h"

namespace server::utility {
namespace {

// Nine figures in the order of the status window's frames: totals, project transactions, check
// requests (records without a PO) and purchase orders.
std::string statusView() {
    const std::string length = stampLength("t");
    // Each comparison sums as 0 or 1, so SUM(a.PO = '') counts check requests, and IFNULL turns
    // the null SUM over an empty table into 0. Stamps of one to four characters fall in neither
    // Unstamped nor Stamped.
    return R"(WITH ap AS (
  SELECT COUNT(*) AS Records, IFNULL(SUM(g.RecordID IS NULL), 0) AS Unlinked,
         IFNULL(SUM(a.PO = ''), 0) AS Checks,
         IFNULL(SUM(a.PO = '' AND g.RecordID IS NULL), 0) AS ChecksUnlinked,
         IFNULL(SUM(a.PO <> ''), 0) AS POs,
         IFNULL(SUM(a.PO <> '' AND a.Mark <> '' AND a.Batch_Id IS NULL), 0) AS Marked,
         IFNULL(SUM(a.PO <> '' AND a.Batch_Id IS NOT NULL), 0) AS Batched
    FROM APDist a LEFT JOIN StampGroup g ON g.RecordID = a.RecordID),
items AS (
  SELECT IFNULL(SUM()" +
           length + " = 0), 0) AS Unstamped, IFNULL(SUM(" + length + R"( > 4), 0) AS Stamped
    FROM StampGroup g JOIN GroupItem i ON i.RecordID = g.RecordID AND i.Hidden = 0
    JOIN PJTRAN t ON )" +
           keyJoin("t", "i") + R"(
   WHERE g.Status = 'O')
SELECT ap.Records AS "Total AP Records", ap.Unlinked AS "Not Yet Linked",
       items.Unstamped AS "Ready To Stamp", items.Stamped AS "Stamped, Group Open",
       ap.Checks AS "Check Requests", ap.ChecksUnlinked AS "Check Requests Not Linked",
       ap.POs AS "PO Records", ap.Marked AS "Marked For Auto-Batch", ap.Batched AS "In Auto-Batches"
  FROM ap CROSS JOIN items)";
}

}  // namespace

void addStatusObjects(DatabaseSchema& s) {
    std::vector<db::Field> figures;
    for (const char* name :
         {"Total AP Records", "Not Yet Linked", "Ready To Stamp", "Stamped, Group Open", "Check Requests",
          "Check Requests Not Linked", "PO Records", "Marked For Auto-Batch", "In Auto-Batches"})
        figures.push_back({name, db::Type::Integer, 0});
    s.views.push_back({"VW_APDistStatus", statusView(), figures});
}

}  // namespace server::utility
