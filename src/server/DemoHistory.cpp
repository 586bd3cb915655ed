#include "server/DemoFill.h"
#include "server/EmbeddedServer.h"

namespace server {
namespace {

std::int64_t firstInteger(EmbeddedSession& s, const std::string& sql) {
    const db::RecordSet rs = s.query(sql);
    return rs.rowCount() == 0 || rs.isNull(0, 0) ? 0 : rs.integer(0, 0);
}

// Creates the kind's batch when records are marked for it, and post-processes it unless it is to
// stay open.
void batch(EmbeddedSession& s, const std::string& statusView, const std::string& procedure,
           bool postProcess) {
    if (firstInteger(s, "SELECT MarkedDetails FROM " + statusView) == 0) return;
    s.execute(procedure);
    if (postProcess)
        s.execute("SPBV_SetPOAfterPCEBatch '" +
                  s.query("SELECT MAX(Batch_Id) FROM AutoBatch").value(0, 0).text() + "', 1");
}

// Stamps the unstamped groups within the threshold whose id falls in the slice: the other open
// groups are closed for the stamping and opened again afterwards.
void stampSlice(EmbeddedSession& s, int slice, const std::string& period) {
    s.execute(R"(CREATE TEMP TABLE Parked AS SELECT RecordID FROM StampGroup
                  WHERE Status = 'O' AND RecordID NOT IN (
                        SELECT f.RecordID FROM VW_GroupFigures f JOIN APDist a ON a.RecordID = f.RecordID
                         WHERE f.Stamped = 0 AND f.RecordID % 5 = )" +
              std::to_string(slice) + R"(
                           AND abs(round(a.SumAmount - f.BalanceCheck, 4)) <= (SELECT VarianceThreshold FROM Setting)))");
    s.execute("UPDATE StampGroup SET Status = 'C' WHERE RecordID IN (SELECT RecordID FROM temp.Parked)");
    if (firstInteger(s, "SELECT COUNT(*) FROM StampGroup WHERE Status = 'O'") > 0)
        s.execute("SPBV_GroupStamp 0,'" + period + "'");
    s.execute("UPDATE StampGroup SET Status = 'O' WHERE RecordID IN (SELECT RecordID FROM temp.Parked)");
    s.execute("DROP TABLE temp.Parked");
}

}  // namespace

void playHistory(const std::filesystem::path& folder) {
    EmbeddedSession s(folder, DatabaseId::Utility);
    // A build, not daily work: a crash means building again, so no syncs and one checkpoint.
    for (const char* setting :
         {"PRAGMA synchronous=OFF", "PRAGMA wal_autocheckpoint=0", "PRAGMA mmap_size=0"})
        s.execute(setting);
    s.execute("SPBV_ReSyncAPDist");
    batch(s, "VW_GetBatchStatus", "SPBV_AP2PJChargeEntry", true);
    batch(s, "VW_EISGetBatchStatus", "SPBV_AP2EISChargeEntry", true);
    batch(s, "VW_GLJGetBatchStatus", "SPBV_GLJ2PChargeEntry", true);
    stampSlice(s, 1, "202509");
    s.execute("SPBV_ReSyncAPDist");
    batch(s, "VW_GetBatchStatus", "SPBV_AP2PJChargeEntry", false);
    stampSlice(s, 2, "202510");
    s.execute("SPBV_ReSyncAPDist");
    // Today's choice of records and codes for the next journal batch.
    s.execute("UPDATE GLJRecord SET StatusMark = (ExcelRow * 7 % 10 < 4) WHERE Batch_Id IS NULL");
    s.execute("UPDATE JournalCode SET ActiveStatus = (CAST(substr(JournalID, -2) AS INTEGER) % 5 < 3)");
    // Fixed times, so that the same options give the same databases.
    s.execute(
        "UPDATE StampLog SET StampedAt = printf('2025-%02d-15 10:30:00', 8 + StampID), StampedBy = 'demo'");
    s.execute("UPDATE StampGroup SET ClosedAt = '2025-09-30 17:00:00' WHERE ClosedAt IS NOT NULL");
    s.execute(R"(UPDATE AutoBatch
                    SET CreatedOn = printf('2025-%02d-20 14:00:00', 3 + CAST(Batch_Id AS INTEGER)),
                        CreatedBy = 'demo',
                        PostedOn = IIF(PostedOn IS NULL, NULL,
                                       printf('2025-%02d-24 09:00:00', 3 + CAST(Batch_Id AS INTEGER))),
                        PostedBy = IIF(PostedBy IS NULL, NULL, 'demo'))");
    s.execute(
        "UPDATE PJCHARGH SET crtd_datetime = "
        "(SELECT a.CreatedOn FROM AutoBatch a WHERE a.Batch_Id = PJCHARGH.batch_id)");
    s.execute("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace server
