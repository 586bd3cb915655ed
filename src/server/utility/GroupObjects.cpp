#include "server/utility/Utility.h"

#include <charconv>
#include <optional>

namespace server::utility {
namespace {

using db::Value;

// One row per open group: its visible items (Transactions), their amount (BalanceCheck) and how
// many of them carry a period stamp (Stamped).
std::string figuresView() {
    return "SELECT i.RecordID, COUNT(*) AS Transactions, SUM(t.amount) AS BalanceCheck, SUM(" +
           stampLength("t") + " > 4) AS Stamped" +
           R"(
  FROM StampGroup g
  JOIN GroupItem i ON i.RecordID = g.RecordID
  JOIN PJTRAN t ON )" +
           keyJoin("t", "i") + R"(
 WHERE g.Status = 'O' AND i.Hidden = 0
 GROUP BY i.RecordID)";
}

// Each visible transaction of an open group, with the columns of the accounting system's
// transaction, of the AP record that pays for it, and the figures of its group.
std::string readyView() {
    return R"(SELECT p.GlobalProject AS GLOBALPROJECT, IFNULL(t.User1, '') COLLATE SQL_Latin1_General_CP1_CI_AS AS PERIODSTAMP, po.LogNo AS LOGNO,
       po.RequestNo AS REQUESTNO, t.tr_id01 AS GLOBALPO, t.tr_id02 AS INVOICENO, t.tr_id08 AS INVOICEDATE,
       t.amount AS AMOUNT, t.tr_comment AS DESCRIPTION, t.vendor_num AS VENDORNO, v.Name AS VENDORNAME,
       p.CIPNo AS CIPNO, t.project AS PROJECT, p.PrjDescr AS PRJDESCR, po.TRStatus AS TRSTATUS,
       t.fiscalno AS FISCALNO, t.system_cd AS SYSTEM_CD, t.batch_id AS BATCH_ID, t.detail_num AS DETAIL_NUM,
       po.PONumber AS PONUMBER, p.DeptID AS DEPTID, )" +
           locatorOf("t") + R"( AS RECLOCATOR,
       CASE WHEN t.amount = a.SumAmount THEN '*' ELSE '' END COLLATE SQL_Latin1_General_CP1_CI_AS AS RECORDMARK,
       f.Transactions, f.BalanceCheck,
       CASE WHEN a.SumAmount = f.BalanceCheck THEN 'Balanced'
            WHEN abs(round(a.SumAmount - f.BalanceCheck, 4)) <= s.VarianceThreshold THEN 'Within Threshold'
            ELSE 'Over Threshold' END COLLATE SQL_Latin1_General_CP1_CI_AS AS Status,
       round(a.SumAmount - f.BalanceCheck, 4) AS Variance,
       a.Account, a.AcctgDate AS "acctg Date", a.InvoiceDate AS "Date", a.PaidDate AS Date1,
       a.DeptID AS AP_Dept, a.Descr AS AP_Description, a.Fund, a.Invoice, g.Invoice AS Clean_Invoice, a.Item,
       a.JournalID AS "Journal ID", a.Line, a.LineNo AS "Line #", a.Name, a.PO, a.Project AS AP_Project,
       a.Quantity, a.SumAmount AS "Sum Amount", a.UOM, a.Vendor, a.Voucher, a.Mark, a.Match_LVL, a.RecordID
  FROM VW_GroupFigures f
  JOIN StampGroup g ON g.RecordID = f.RecordID
  JOIN APDist a ON a.RecordID = f.RecordID
  JOIN GroupItem i ON i.RecordID = f.RecordID AND i.Hidden = 0
  JOIN PJTRAN t ON )" +
           keyJoin("t", "i") + R"(
  LEFT JOIN GlobalPO po ON po.GlobalPO = t.tr_id01
  LEFT JOIN Project p ON p.Project = t.project
  LEFT JOIN Vendor v ON v.VendId = t.vendor_num
 CROSS JOIN Setting s)";
}

void requireOpenGroup(ProcedureContext& c, const Value& id) {
    if (countOf(c, "SELECT COUNT(*) FROM StampGroup WHERE RecordID = ?1 AND Status = 'O'", {id}) == 0)
        c.fail("no open stamping group " + std::to_string(id.integer()));
}

// The key that a locator names, read back from its parts, or nothing when it has no such form.
// Only a number written as the server writes it counts: then an item whose key parts equal these
// to the letter is the item whose locator this is, and no other is.
struct LocatorKey {
    db::Value fiscalno, systemCd, batchId, detailNum;
};
std::optional<LocatorKey> keyOf(const std::string& locator) {
    const auto first = locator.find('|');
    const auto second = first == std::string::npos ? first : locator.find('|', first + 1);
    const auto last = locator.rfind('|');
    if (second == std::string::npos || last <= second) return std::nullopt;
    const std::string number = locator.substr(last + 1);
    std::int64_t detail = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), detail);
    if (error != std::errc() || std::to_string(detail) != number) return std::nullopt;
    return LocatorKey{locator.substr(0, first), locator.substr(first + 1, second - first - 1),
                      locator.substr(second + 1, last - second - 1), detail};
}

// The records of `ids`, left as the only rows of a temporary table, which the returned SELECT
// reads.
std::string listed(ProcedureContext& c, const std::vector<std::int64_t>& ids) {
    std::string list;
    for (const std::int64_t i : ids) list += (list.empty() ? "" : ",") + std::to_string(i);
    c.run("CREATE TEMP TABLE IF NOT EXISTS Listed (RecordID INTEGER PRIMARY KEY)");
    c.run("DELETE FROM temp.Listed");
    c.run("INSERT INTO temp.Listed SELECT value FROM json_each(?1)", {"[" + list + "]"});
    return "SELECT RecordID FROM temp.Listed";
}

// The groups whose items changed are settled once, after the last call of a batch.
void settleLater(ProcedureContext& c, const Value& id) {
    c.atEnd("settle groups", id.integer(), [](ProcedureContext& end, const std::vector<std::int64_t>& ids) {
        settleGroups(end, listed(end, ids), Records::Few);
    });
}

// The groups of the items are checked once, after the last call of a batch: an item of a group
// that is not open, or whose record an auto-batch holds, fails the whole batch, which names the
// first such group. Then the marks the changed items no longer bear out are taken back; the
// groups, being open, have no closing to take back. One pass over the groups finds the refused
// and the marked, so that the marks are looked into only where there are any.
void finishLater(ProcedureContext& c, const Value& id, int hidden) {
    c.atEnd(
        hidden ? "hide items" : "bring back items", id.integer(),
        [hidden](ProcedureContext& end, const std::vector<std::int64_t>& ids) {
            const db::RecordSet found = end.query(
                "SELECT s.RecordID, g.Status IS NOT 'O' OR a.Batch_Id IS NOT NULL FROM (" + listed(end, ids) +
                ") s LEFT JOIN StampGroup g ON g.RecordID = s.RecordID LEFT JOIN APDist a ON a.RecordID = "
                "s.RecordID WHERE g.Status IS NOT 'O' OR a.Batch_Id IS NOT NULL OR a.Mark <> '' "
                "ORDER BY s.RecordID");
            std::vector<std::int64_t> marked;
            for (std::size_t r = 0; r < found.rowCount(); ++r) {
                const Value record = found.value(r, 0);
                if (found.value(r, 1).integer() == 0) {
                    marked.push_back(record.integer());
                    continue;
                }
                requireOpenGroup(end, record);
                requireUnbatched(end, record, hidden ? "hidden" : "brought back");
            }
            if (!marked.empty()) takeBackMarks(end, listed(end, marked), Records::Few);
        });
}

// Hides (2) or brings back (1) the item of the group that the locator names. Most locators name
// their item's key, by which one statement finds and changes it: the key's blank-blind equality
// finds the item, its exact equality stands for the locator's, which would cost a joined text
// per item.
void setHidden(ProcedureContext& c, const Value& id, const Value& locator, int hidden) {
    static const std::string where = "RecordID = ?1 AND " + locatorOf("GroupItem") + " = ?2";
    static const char* const byKey =
        "UPDATE GroupItem SET Hidden = ?2 WHERE fiscalno = ?3 AND system_cd = ?4 AND batch_id = ?5 AND "
        "detail_num = ?6 AND Hidden <> ?2 AND RecordID = ?1 AND fiscalno = ?3 COLLATE BINARY AND "
        "system_cd = ?4 COLLATE BINARY AND batch_id = ?5 COLLATE BINARY";
    static const std::string byLocator = "UPDATE GroupItem SET Hidden = ?3 WHERE Hidden <> ?3 AND " + where;
    const auto key = keyOf(locator.text());
    const long long changed =
        key ? c.run(byKey, {id, hidden, key->fiscalno, key->systemCd, key->batchId, key->detailNum})
            : c.run(byLocator, {id, locator, hidden});
    if (changed == 0) {
        requireOpenGroup(c, id);
        requireUnbatched(c, id, hidden ? "hidden" : "brought back");
        if (countOf(c, "SELECT COUNT(*) FROM GroupItem WHERE " + where, {id, locator}) == 0)
            c.fail("transaction " + echo(trimmed(locator)) + " is not an item of group " +
                   std::to_string(id.integer()));
    }
    c.reportChanged(changed);
    finishLater(c, id, hidden);
}

// The items of groups whose record a batch holds stay as the batch was made from them.
void unhideAll(ProcedureContext& c, const Value& id) {
    if (id.integer() == 0) {
        const std::string open = "SELECT RecordID FROM StampGroup WHERE Status = 'O'";
        c.reportChanged(
            c.run("UPDATE GroupItem SET Hidden = 0 WHERE Hidden = 1 AND RecordID IN (" + open +
                  ") AND RecordID NOT IN (SELECT RecordID FROM APDist WHERE Batch_Id IS NOT NULL)"));
        settleGroups(c, open);
        return;
    }
    requireOpenGroup(c, id);
    requireUnbatched(c, id, "brought back");
    c.reportChanged(c.run("UPDATE GroupItem SET Hidden = 0 WHERE Hidden = 1 AND RecordID = ?1", {id}));
    settleLater(c, id);
}

// Links an unlinked AP record with every transaction of its project, Solomon vendor and invoice
// that belongs to no group yet.
void sendToStamping(ProcedureContext& c, const Value& id) {
    const db::RecordSet r = c.query(
        "SELECT Switch, Clean_Invoice, SVendor, Project FROM VW_APDistUnlinked WHERE RecordID = ?1", {id});
    if (r.rowCount() == 0) {
        if (countOf(c, "SELECT COUNT(*) FROM APDist WHERE RecordID = ?1", {id}) == 0)
            c.fail("unknown AP record " + std::to_string(id.integer()));
        c.fail("AP record " + std::to_string(id.integer()) + " has been sent to group stamping already");
    }
    if (r.value(0, 0).integer() != 2)
        c.fail("AP record " + std::to_string(id.integer()) + " is not ready for group stamping (Switch " +
               std::to_string(r.value(0, 0).integer()) + ")");
    c.run(R"(INSERT INTO StampGroup (RecordID, Invoice, SVendor, Status, SentAt, SentBy)
             VALUES (?1, ?2, ?3, 'O', datetime('now', 'localtime'), CLIENT_ID()))",
          {id, r.value(0, 1), r.value(0, 2)});
    c.reportChanged(
        c.run(R"(INSERT INTO GroupItem (fiscalno, system_cd, batch_id, detail_num, RecordID, Hidden, TranRow)
             SELECT t.fiscalno, t.system_cd, t.batch_id, t.detail_num, ?1, 0, t.rowid
               FROM PJTRAN t
              WHERE t.tr_id02 = ?2 AND t.project = ?4 AND t.vendor_num = ?3
                AND NOT EXISTS (SELECT 1 FROM GroupItem i WHERE )" +
                  keyJoin("i", "t") + ")",
              {id, r.value(0, 1), r.value(0, 2), r.value(0, 3)}));
}

db::RecordSet switchGroupItems(ProcedureContext& c, const std::vector<Value>& a) {
    requireMode(c, a[0], {1, 2, 3, 4});
    switch (a[0].integer()) {
        case 1: setHidden(c, a[1], a[2], 0); break;
        case 2: setHidden(c, a[1], a[2], 1); break;
        case 3: unhideAll(c, a[1]); break;
        default: sendToStamping(c, a[1]);
    }
    return noRows();
}

}  // namespace

// A stamping group: one AP record (its RecordID is the group's) and the project transactions
// it pays for, by key. A transaction belongs to one group at most. TranRow, the transaction's
// rowid when it was linked, is only a hint for speed; the key decides.
void addGroupObjects(DatabaseSchema& s) {
    s.tables.push_back(R"(CREATE TABLE StampGroup (
            RecordID INTEGER  NOT NULL PRIMARY KEY,
            Invoice  CHAR(30) NOT NULL,
            SVendor  CHAR(15) NOT NULL,
            Status   CHAR(1)  NOT NULL DEFAULT 'O' CHECK (Status IN ('O', 'C')),
            SentAt   DATETIME,
            SentBy   TEXT,
            ClosedAt DATETIME))");
    s.tables.push_back(R"(CREATE TABLE GroupItem (
            fiscalno   CHAR(6)  NOT NULL,
            system_cd  CHAR(2)  NOT NULL,
            batch_id   CHAR(10) NOT NULL,
            detail_num INTEGER  NOT NULL,
            RecordID   INTEGER  NOT NULL,
            Hidden     INTEGER  NOT NULL DEFAULT 0 CHECK (Hidden IN (0, 1)),
            TranRow    INTEGER,
            PRIMARY KEY (fiscalno, system_cd, batch_id, detail_num)) WITHOUT ROWID)");
    s.indexes.push_back("CREATE INDEX GroupItem_RecordID ON GroupItem (RecordID, Hidden, TranRow)");
    s.indexes.push_back("CREATE INDEX StampGroup_Open ON StampGroup (Status) WHERE Status = 'O'");
    s.views.push_back({"VW_GroupFigures",
                       figuresView(),
                       {{"Transactions", db::Type::Integer, 0},
                        {"BalanceCheck", db::Type::Decimal, db::Decimal::kMoneyScale},
                        {"Stamped", db::Type::Integer, 0}}});
    s.views.push_back({"VW_GroupStampReady",
                       readyView(),
                       {{"PERIODSTAMP", db::Type::Text, 0},
                        {"RECLOCATOR", db::Type::Text, 0},
                        {"RECORDMARK", db::Type::Text, 0},
                        {"Transactions", db::Type::Integer, 0},
                        {"BalanceCheck", db::Type::Decimal, db::Decimal::kMoneyScale},
                        {"Status", db::Type::Text, 0},
                        {"Variance", db::Type::Decimal, db::Decimal::kMoneyScale}}});
    // A locator is a transaction's key: fiscalno, system_cd, batch_id and detail_num joined by '|'.
    constexpr std::size_t kLocatorChars = 6 + 1 + 2 + 1 + 10 + 1 + 20;
    s.procedures.add({"SPBV_SwitchGroupItems",
                      {ArgType::Integer, ArgType::Integer, ArgType::Text},
                      switchGroupItems,
                      0,
                      {0, 0, kLocatorChars}});
}

}  // namespace server::utility
