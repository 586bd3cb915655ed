/*
 * Declares the Batches fixture for the batch tests. Three groups are stamped in period 202401
 * before a fourth is added, and only then does SPBV_ReSyncAPDist run, so the fourth stays
 * unstamped. The 120 committed on PO-1 gives post-processing an amount to relieve. Helpers read
 * the first row of a batch status view and one line summing up each APDist record's mark and
 * batch.
 */
#pragma once

#include "ServerFixture.h"

// Three stamped groups (a PO record, an EIS item line of the same PO, a check request) and one
// that is not stamped yet, re-synced with Solomon.
class Batches : public ServerFixture {
protected:
    void SetUp() override {
        po = groupOf({{"202401", "AP", "1", 1, "24-101", "10001", "INV-1", "60.00", ""},
                      {"202401", "AP", "1", 2, "24-101", "10001", "INV-1", "40.00", ""}},
                     "100.00", "PO-1");
        eis = groupOf({{"202401", "AP", "2", 1, "24-101", "10001", "INV-2", "30.00", ""}}, "30.00", "PO-1",
                      "EQ-7");
        check = groupOf({{"202401", "AP", "3", 1, "24-102", "10001", "INV-3", "5.00", ""}}, "5.00");
        exec(server::DatabaseId::Utility,
             "INSERT INTO POCommitment (PO, Project, CSI_Code, Committed) VALUES ('PO-1', '24-101', '03 30 "
             "00', 120)");
        // Stamping runs before later is added, so later stays the one unstamped group.
        utility().execute("SPBV_GroupStamp 0,'202401'");
        later = groupOf({{"202401", "AP", "4", 1, "24-101", "10001", "INV-4", "1.00", ""}}, "1.00", "PO-2");
        utilityConnection().execute("SPBV_ReSyncAPDist");
    }

    std::string status(const char* view) {
        return rows(utility(), std::string("SELECT ExistingBatches, MarkedDetails FROM ") + view).at(0);
    }
    // One "RecordID Mark Batch_Id" token per record, joined by spaces, with "-" for no batch;
    // "5P000001" is record 5 marked P in batch 000001, and "7-" is an unmarked record 7 without a
    // batch.
    std::string marks() {
        return rows(utility(),
                    "SELECT group_concat(RecordID || Mark || IFNULL(Batch_Id, '-'), ' ') FROM "
                    "(SELECT * FROM APDist ORDER BY RecordID)")
            .at(0);
    }
    std::string id(std::int64_t n) { return std::to_string(n); }

    std::int64_t po = 0, eis = 0, check = 0, later = 0;
};
