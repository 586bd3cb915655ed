/*
 * Builds a stamped group, an open group and two unlinked records, resyncs, and checks every figure
 * of the status view's first row by column name and value; it then checks that auto-batch entry
 * moves the marked record into a batch.
 */
#include "ServerFixture.h"

using db::Value;

TEST_F(ServerFixture, StatusFiguresNameAndCountWhereTheRecordsStand) {
    groupOf({{"202401", "AP", "1", 1, "24-101", "10001", "INV-1", "60.00", ""},
             {"202401", "AP", "1", 2, "24-101", "10001", "INV-1", "40.00", Value()}},
            "100.00", "PO-1");
    utility().execute("SPBV_GroupStamp 0,'202401'");
    groupOf({{"202401", "AP", "2", 1, "24-101", "10001", "INV-2", "5.00", ""}}, "5.00");
    addApRecord({"AP1", "24-101", "INV-8", "1.00", "PO-2"});
    addApRecord({"AP1", "24-101", "INV-9", "1.00"});
    utilityConnection().execute("SPBV_ReSyncAPDist");
    const auto figures = [&] {
        const db::RecordSet rs = utility().openRecordSet("SELECT * FROM VW_APDistStatus");
        std::vector<std::string> out;
        for (std::size_t i = 0; i < rs.fieldCount(); ++i)
            out.push_back(rs.field(i).name + "=" + rs.value(0, i).toString());
        return out;
    };
    // Total AP Records=4 counts the two records from groupOf plus the two added directly; PO
    // Records=2 counts PO-1 and PO-2.
    EXPECT_EQ(figures(), (std::vector<std::string>{
                             "Total AP Records=4", "Not Yet Linked=2", "Ready To Stamp=1",
                             "Stamped, Group Open=2", "Check Requests=2", "Check Requests Not Linked=1",
                             "PO Records=2", "Marked For Auto-Batch=1", "In Auto-Batches=0"}));
    // The figures are read again afterwards, and the last and eighth columns change.
    utility().execute("SPBV_AP2PJChargeEntry");
    EXPECT_EQ(figures().back(), "In Auto-Batches=1");
    EXPECT_EQ(figures()[7], "Marked For Auto-Batch=0");
}
