#include "server/utility/Utility.h"

namespace server::utility {
namespace {

// 1 when the group of `record` has a visible item and every visible item carries a period.
std::string fullyStamped(std::string_view record) {
    return "(SELECT COUNT(*) > 0 AND MIN(" + stampLength("t") + " > 4) FROM GroupItem i JOIN PJTRAN t ON " +
           keyJoin("t", "i") + " WHERE i.RecordID = " + std::string(record) + " AND i.Hidden = 0)";
}

// Of many records selected, the "+" keeps the planner from looking each up instead of passing
// over the marked and the closed.
std::string selection(const std::string& records, Records count) {
    return (count == Records::Many ? "+RecordID IN (" : "RecordID IN (") + records + ")";
}

}  // namespace

void takeBackMarks(ProcedureContext& c, const std::string& records, Records count) {
    c.run("UPDATE APDist SET Mark = '' WHERE Batch_Id IS NULL AND Mark <> '' AND " + selection(records, count) +
          " AND +RecordID IN (SELECT RecordID FROM StampGroup) AND NOT " + fullyStamped("APDist.RecordID"));
}

// Marking and closing are the re-sync's; taking them back is every call's that takes stamps or
// brings back items. Only records no batch holds are looked at: a batched record's stamps are
// kept by refusals instead.
void settleGroups(ProcedureContext& c, const std::string& records, Records count) {
    takeBackMarks(c, records, count);
    c.run("UPDATE StampGroup SET Status = 'O', ClosedAt = NULL WHERE Status = 'C' AND " + selection(records, count) +
          " AND RecordID NOT IN (SELECT RecordID FROM APDist WHERE Batch_Id IS NOT NULL) AND NOT " +
          fullyStamped("StampGroup.RecordID"));
}

void requireUnbatched(ProcedureContext& c, const db::Value& id, const std::string& change) {
    const db::Value batch = c.scalar("SELECT Batch_Id FROM APDist WHERE RecordID = ?1", {id});
    if (!batch.isNull())
        c.fail("auto-batch " + batch.text() + " holds the record of group " + std::to_string(id.integer()) +
               ": its items cannot be " + change);
}

// The stamping a rollback would undo now: its period, how many transactions it stamped, when.
void addGroupStateObjects(DatabaseSchema& s) {
    s.views.push_back({"VW_LastGroupStamp",
                       "SELECT StampID, Mode, Period, Transactions, StampedAt FROM StampLog "
                       "WHERE RolledBackAt IS NULL ORDER BY StampID DESC LIMIT 1",
                       {}});
}

}  // namespace server::utility
