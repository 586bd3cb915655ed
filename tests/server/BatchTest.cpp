/*
 * Exercises re-sync marking, match levels, and PO and EIS charge-entry batches on the Batches
 * fixture. Each test calls the stamping, re-sync and batch procedures in order, then compares the
 * APDist marks, the batch status views and the rows written to the utility database and the
 * ledger.
 */
#include "BatchFixture.h"

using db::Value;

TEST_F(Batches, ReSyncMarksFullyStampedPORecordsAndClosesStampedCheckRequests) {
    // After re-sync the PO record is marked P and the EIS line E, the check request and the
    // unstamped group are unmarked, and none is in a batch yet. The check request also leaves
    // VW_GroupStampReady.
    EXPECT_EQ(marks(), id(po) + "P- " + id(eis) + "E- " + id(check) + "- " + id(later) + "-");
    EXPECT_EQ(rows(utility(), "SELECT DISTINCT RecordID FROM VW_GroupStampReady ORDER BY 1"),
              (std::vector<std::string>{id(po), id(eis), id(later)}));
    // ExistingBatches|MarkedDetails: no batch yet, and one marked record for each kind.
    EXPECT_EQ(status("VW_GetBatchStatus"), "0|1");
    EXPECT_EQ(status("VW_EISGetBatchStatus"), "0|1");
    // Rolling back the stamping and re-syncing again removes both marks.
    utility().execute("SPBV_GroupStamp 2");
    utilityConnection().execute("SPBV_ReSyncAPDist");
    EXPECT_EQ(marks(), id(po) + "- " + id(eis) + "- " + id(check) + "- " + id(later) + "-");
}

TEST_F(Batches, MatchLevelTellsHowWellARecordAgreesWithSolomon) {
    // Each invoice differs from its group in one way. INV-1 agrees in amount and project and gets
    // 3, INV-2 is 0.01 short and gets 2, INV-3 names another project and gets 1, and INV-4 has no
    // invoice, so that record gets 0.
    addSolomonInvoice("10001", "INV-1", "202401", {{"24-101", "100.00"}});
    addSolomonInvoice("10001", "INV-2", "202401", {{"24-101", "29.99"}});
    addSolomonInvoice("10001", "INV-3", "202401", {{"24-109", "5.00"}});
    utilityConnection().execute("SPBV_ReSyncAPDist");
    EXPECT_EQ(rows(utility(), "SELECT RecordID || ':' || Match_LVL FROM APDist ORDER BY RecordID"),
              (std::vector<std::string>{id(po) + ":3", id(eis) + ":2", id(check) + ":1", id(later) + ":0"}));
}

TEST_F(Batches, APOBatchTakesTheMarkedRecordsUntilItIsPostProcessed) {
    // The PO batch takes only the P-marked record; the EIS record stays marked for a batch of its
    // own kind.
    utility().execute("SPBV_AP2PJChargeEntry");
    EXPECT_EQ(status("VW_GetBatchStatus"), "1|0");
    EXPECT_EQ(status("VW_EISGetBatchStatus"), "0|1");
    EXPECT_EQ(rows(utility(), "SELECT Batch_Id, [Desc], Kind, Status, Details, Total FROM VW_AutoBatchList"),
              std::vector<std::string>{"000001|PO charge entry from AP|PO|Open|1|100.0000"});
    EXPECT_EQ(rows(utility(),
                   "SELECT LineNbr, RecordID, Project, PO, Vendor, Invoice, Amount, CSI_Code FROM "
                   "AutoBatchDetail"),
              std::vector<std::string>{"1|" + id(po) + "|24-101|PO-1|10001|INV-1|100.0000|03 30 00"});
    // The same batch goes to the ledger's charge header and detail, with the PO carried in
    // tr_id01.
    EXPECT_EQ(rows(ledger(),
                   "SELECT h.batch_id, h.batch_amount, d.project, d.amount, d.tr_id01 FROM PJCHARGH h "
                   "JOIN PJCHARGD d ON d.batch_id = h.batch_id"),
              std::vector<std::string>{"000001|100.0000|24-101|100.0000|PO-1"});
    EXPECT_EQ(marks(), id(po) + "P000001 " + id(eis) + "E- " + id(check) + "- " + id(later) + "-");

    // The batch id is trimmed. Post-processing closes the batch, relieves 100 of the 120
    // committed, leaves the commitment at status O, and takes the PO record out of group stamping
    // readiness.
    utilityConnection().execute("SPBV_SetPOAfterPCEBatch ' 000001 ',1");
    EXPECT_EQ(status("VW_GetBatchStatus"), "0|0");
    EXPECT_EQ(value(utility(), "SELECT Status FROM VW_AutoBatchList"), "Closed");
    EXPECT_EQ(rows(utility(), "SELECT Relieved, Status FROM POCommitment"),
              std::vector<std::string>{"100.0000|O"});
    EXPECT_EQ(rows(utility(), "SELECT DISTINCT RecordID FROM VW_GroupStampReady ORDER BY 1"),
              (std::vector<std::string>{id(eis), id(later)}));
    // The EIS batch gets id 000002; its 30 brings Relieved to 130, beyond the 120 committed, and
    // the status turns to C.
    utility().execute("SPBV_AP2EISChargeEntry");
    utilityConnection().execute("SPBV_SetPOAfterPCEBatch '000002',1");
    EXPECT_EQ(rows(utility(), "SELECT Relieved, Status FROM POCommitment"),
              std::vector<std::string>{"130.0000|C"});
}

TEST_F(Batches, RefusesWhileABatchIsOpenOrNothingIsMarkedAndChangesNothing) {
    utility().execute("SPBV_AP2PJChargeEntry");
    const struct {
        const char* call;
        const char* why;
    } cases[] = {
        {"SPBV_AP2PJChargeEntry", "an open PO batch exists already"},
        {"SPBV_GLJ2PChargeEntry", "no records are marked for a GLJ batch"},
        {"SPBV_SetPOAfterPCEBatch '000009',1", "unknown batch '000009'"},
        {"SPBV_SetPOAfterPCEBatch '000001',0", "unknown mode 0"},
        {"SPBV_SetPOAfterPCEBatch 'O''Neil',1", "unknown batch 'O'Neil'"},
    };
    // An open PO batch blocks another one, no GLJ records are marked, and batch ids and modes are
    // checked, with a quoted name echoed unescaped.
    for (const auto& c : cases) expectRefused(c.call, c.why);
    utility().execute("SPBV_AP2EISChargeEntry");
    expectRefused("SPBV_AP2EISChargeEntry", "an open EIS batch exists already");
    utility().execute("SPBV_SetPOAfterPCEBatch '000001',1");
    // A post-processed batch is refused a second time, and its record is no longer marked for a
    // new PO batch.
    expectRefused("SPBV_SetPOAfterPCEBatch '000001',1", "has been post-processed already");
    expectRefused("SPBV_AP2PJChargeEntry", "no records are marked for a PO batch");
}
