#include "server/utility/Utility.h"

#include <cctype>

namespace server::utility {
namespace {

using db::Value;

// Listed rows: those the window lists as unstamped (empty stamp) or as stamped (longer than
// four characters); a mode-0 or mode-1 stamping touches only these. Over temp.OpenItem (w).
std::string listedRows(int mode) {
    const std::string length = "length(trim(IFNULL(w.User1, '')))";
    if (mode == 0) return length + " = 0";
    if (mode == 1) return length + " > 4";
    return length + " NOT BETWEEN 1 AND 4";
}

// Reads every visible item of an open group, with its transaction's place, amount and stamp,
// once per call: the block check and the stamping then work on this copy, and the updates visit
// the transactions in the order of the table's pages (TranRow is their rowid). The items' rowid
// hints find the transactions fast; should one no longer hold (the ledger file was rebuilt, say),
// the keys find them again, and a call that writes renews the hints.
void readOpenItems(ProcedureContext& c, bool renewHints) {
    // Keyed in the order the items are read, group by group: the block check's sums then pass
    // over the groups in order, with nothing to sort.
    c.run(R"(CREATE TEMP TABLE IF NOT EXISTS OpenItem (
               TranRow    INTEGER,
               RecordID   INTEGER,
               fiscalno   TEXT COLLATE SQL_Latin1_General_CP1_CI_AS,
               system_cd  TEXT COLLATE SQL_Latin1_General_CP1_CI_AS,
               batch_id   TEXT COLLATE SQL_Latin1_General_CP1_CI_AS,
               detail_num INTEGER,
               amount     NUMERIC,
               User1      TEXT COLLATE SQL_Latin1_General_CP1_CI_AS,
               PRIMARY KEY (RecordID, TranRow)) WITHOUT ROWID)");
    const std::string items =
        "FROM StampGroup g JOIN GroupItem i ON i.RecordID = g.RecordID AND i.Hidden = 0 ";
    const std::string open = " WHERE g.Status = 'O'";
    const std::string insert =
        "INSERT INTO temp.OpenItem SELECT t.rowid, i.RecordID, i.fiscalno, i.system_cd, "
        "i.batch_id, i.detail_num, t.amount, t.User1 " +
        items;
    const std::string read =
        insert + "JOIN PJTRAN t NOT INDEXED ON t.rowid = i.TranRow AND " + keyJoin("t", "i") + open;
    c.run("DELETE FROM temp.OpenItem");
    if (c.run(read) == countOf(c, "SELECT COUNT(*) " + items + open)) return;
    c.run("DELETE FROM temp.OpenItem");
    if (!renewHints) {
        c.run(insert + "JOIN PJTRAN t ON " + keyJoin("t", "i") + open);
        return;
    }
    c.run("UPDATE GroupItem SET TranRow = (SELECT t.rowid FROM PJTRAN t WHERE " + keyJoin("t", "GroupItem") +
          ") WHERE RecordID IN (SELECT RecordID FROM StampGroup WHERE Status = 'O')");
    c.run(read);
}

// Listed transactions of the groups whose variance exceeds the threshold: one pass over the open
// items, group by group; only groups with listed items need their record's amount.
std::int64_t blockedTransactions(ProcedureContext& c) {
    return countOf(c,
                   "SELECT IFNULL(SUM(g.Listed), 0) FROM (SELECT w.RecordID, SUM(w.amount) AS Amount, SUM(" +
                       listedRows(-1) + R"() AS Listed
                  FROM temp.OpenItem w GROUP BY w.RecordID HAVING Listed > 0) g
  JOIN APDist a ON a.RecordID = g.RecordID
 WHERE abs(round(a.SumAmount - g.Amount, 4)) > (SELECT VarianceThreshold FROM Setting))");
}

db::RecordSet groupStampBlock(ProcedureContext& c, const std::vector<Value>&) {
    readOpenItems(c, false);
    const std::int64_t blocked = blockedTransactions(c);
    c.run("DELETE FROM temp.OpenItem");
    return c.query("SELECT ?1 AS BlockedTransactions", {blocked});
}

// Six digits yyyymm, year 1980 to 2100, month 01 to 12, blanks around ignored.
bool validPeriod(const std::string& p) {
    if (p.size() != 6) return false;
    for (char ch : p)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
    const int year = std::stoi(p.substr(0, 4));
    const int month = std::stoi(p.substr(4));
    return year >= 1980 && year <= 2100 && month >= 1 && month <= 12;
}

// The log keeps each stamped row's previous User1, so a rollback restores it exactly.
void stamp(ProcedureContext& c, int mode, const Value& periodArg) {
    if (periodArg.isNull()) c.fail("mode " + std::to_string(mode) + " needs a period");
    const std::string period = trimmed(periodArg);
    if (!validPeriod(period)) c.fail("invalid period " + echo(periodArg.text()) + ", required format yyyymm");
    readOpenItems(c, true);
    if (const auto blocked = blockedTransactions(c); blocked > 0)
        c.fail(std::to_string(blocked) + " transactions exceed the variance threshold");
    const std::int64_t id = countOf(c, "SELECT IFNULL(MAX(StampID), 0) + 1 FROM StampLog");
    const std::int64_t first = countOf(c, "SELECT IFNULL(MAX(ItemID), 0) + 1 FROM StampLogItem");
    const std::int64_t stamped = c.run(
        "INSERT INTO StampLogItem (StampID, fiscalno, system_cd, batch_id, detail_num, RecordID, PrevUser1) "
        "SELECT ?1, fiscalno, system_cd, batch_id, detail_num, RecordID, User1 FROM temp.OpenItem w WHERE " +
            listedRows(mode),
        {id});
    if (stamped == 0)
        c.fail(mode == 0 ? "no unstamped transaction to stamp" : "no stamped transaction to stamp");
    c.run(
        R"(INSERT INTO StampLog (StampID, Mode, Period, Transactions, FirstItem, LastItem, StampedAt,
                                 StampedBy)
             VALUES (?1, ?2, ?3, ?4, ?5, ?6, datetime('now', 'localtime'), CLIENT_ID()))",
        {id, mode, period, stamped, first, first + stamped - 1});
    c.reportChanged(
        c.run("UPDATE PJTRAN SET User1 = ?1 WHERE rowid IN (SELECT TranRow FROM temp.OpenItem w WHERE " +
                  listedRows(mode) + ")",
              {period}));
    c.run("DELETE FROM temp.OpenItem");
}

// Refuses when the rollback of the stamp `last` would take the period from a visible transaction
// of a record that an auto-batch holds. A transaction stays in the group it was stamped in, so the
// log's RecordID is its group; the few batched groups are picked first.
void refuseUnstampingBatched(ProcedureContext& c, const db::RecordSet& last) {
    const db::RecordSet held = c.query(
        "SELECT a.Batch_Id, COUNT(*) FROM StampLogItem l JOIN APDist a ON a.RecordID = l.RecordID "
        "JOIN GroupItem i ON " +
            keyJoin("i", "l") + " AND i.Hidden = 0 JOIN PJTRAN t ON " + keyJoin("t", "l") +
            " AND t.User1 = ?3 WHERE l.ItemID BETWEEN ?1 AND ?2 AND length(trim(IFNULL(l.PrevUser1, ''))) <= "
            "4 "
            "AND l.RecordID IN (SELECT RecordID FROM APDist WHERE Batch_Id IS NOT NULL) "
            "GROUP BY a.Batch_Id ORDER BY a.Batch_Id",
        {last.value(0, 2), last.value(0, 3), last.value(0, 1)});
    if (held.rowCount() == 0) return;
    std::string holders;
    for (std::size_t r = 0; r < held.rowCount(); ++r)
        holders += std::string(r ? ", " : "") + "auto-batch " + std::string(held.text(r, 0)) + " holds " +
                   held.value(r, 1).toString();
    c.fail("the last stamp (period " + last.value(0, 1).text() + ", stamped " + last.value(0, 4).toString() +
           ") cannot be rolled back: it would take the period from transactions that were batched (" +
           holders + ")");
}

// Restores the rows of the most recent stamp not rolled back yet; a row changed since (it no
// longer holds that stamp's period) keeps its newer value. Refused when it would take a period
// from a transaction that an auto-batch holds: the batch was made from those stamps.
void rollBack(ProcedureContext& c) {
    const db::RecordSet last = c.query(
        "SELECT StampID, Period, FirstItem, LastItem, StampedAt FROM StampLog WHERE RolledBackAt IS NULL "
        "ORDER BY StampID DESC LIMIT 1");
    if (last.rowCount() == 0) c.fail("there is no stamp to roll back");
    refuseUnstampingBatched(c, last);
    c.run(
        "CREATE TEMP TABLE IF NOT EXISTS Restore (TranRow INTEGER, PrevUser1 TEXT COLLATE "
        "SQL_Latin1_General_CP1_CI_AS, RecordID INTEGER)");
    c.run("DELETE FROM temp.Restore");
    const std::int64_t restored = c.run(
        "INSERT INTO temp.Restore SELECT t.rowid, l.PrevUser1, l.RecordID FROM StampLogItem l "
        "JOIN PJTRAN t ON " +
            keyJoin("t", "l") + " WHERE l.ItemID BETWEEN ?1 AND ?2 AND t.User1 = ?3",
        {last.value(0, 2), last.value(0, 3), last.value(0, 1)});
    c.run(
        "UPDATE PJTRAN SET User1 = r.PrevUser1 FROM (SELECT * FROM temp.Restore ORDER BY TranRow) r "
        "WHERE PJTRAN.rowid = r.TranRow");
    settleGroups(c, "SELECT RecordID FROM temp.Restore");
    c.run("DELETE FROM temp.Restore");
    c.reportChanged(restored);
    c.run(R"(UPDATE StampLog SET RolledBackAt = datetime('now', 'localtime'), RolledBackBy = CLIENT_ID(),
                                 Restored = ?2
              WHERE StampID = ?1)",
          {last.value(0, 0), restored});
}

db::RecordSet groupStamp(ProcedureContext& c, const std::vector<Value>& a) {
    requireMode(c, a[0], {0, 1, 2});
    const int mode = static_cast<int>(a[0].integer());
    if (mode == 2) {
        if (!a[1].isNull()) c.fail("mode 2 rolls back the last stamping and takes no period");
        rollBack(c);
    } else {
        stamp(c, mode, a[1]);
    }
    return noRows();
}

}  // namespace

void addStampObjects(DatabaseSchema& s) {
    s.tables.push_back(R"(CREATE TABLE StampLog (
            StampID      INTEGER  PRIMARY KEY,
            Mode         INTEGER  NOT NULL,
            Period       CHAR(6)  NOT NULL,
            Transactions INTEGER  NOT NULL,
            FirstItem    INTEGER  NOT NULL,
            LastItem     INTEGER  NOT NULL,
            StampedAt    DATETIME NOT NULL,
            StampedBy    TEXT     NOT NULL,
            RolledBackAt DATETIME,
            RolledBackBy TEXT,
            Restored     INTEGER))");
    // A stamping's items are written by one statement under the write lock, so their ItemIDs run
    // without a gap from FirstItem to LastItem.
    s.tables.push_back(R"(CREATE TABLE StampLogItem (
            ItemID     INTEGER  PRIMARY KEY,
            StampID    INTEGER  NOT NULL,
            fiscalno   CHAR(6)  NOT NULL,
            system_cd  CHAR(2)  NOT NULL,
            batch_id   CHAR(10) NOT NULL,
            detail_num INTEGER  NOT NULL,
            RecordID   INTEGER  NOT NULL,
            PrevUser1  CHAR(30)))");
    s.procedures.add({"SPBV_GroupStampBlock", {}, groupStampBlock, 0, {}, true});
    s.procedures.add({"SPBV_GroupStamp", {ArgType::Integer, ArgType::Text}, groupStamp, 1, {0, 6}});
}

}  // namespace server::utility
