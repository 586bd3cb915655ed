#include "BatchFixture.h"

#include <fstream>
#include <iterator>
#include <map>

namespace {

// Records at every stage, as clerks bring them there: a PO record stamped and batched, an EIS
// item line stamped and marked, a check request stamped (its group closed), a PO record whose
// group is not stamped yet, and a record not linked; Solomon agrees with the first in amount, has
// another amount for the second and no voucher for the others.
class ReportObjects : public Batches {
protected:
    void SetUp() override {
        Batches::SetUp();
        loose = addApRecord({"AP1", "24-101", "INV-9", "2.00"});
        addSolomonInvoice("10001", "INV-1", "202401", {{"24-101", "100.00"}});
        addSolomonInvoice("10001", "INV-2", "202401", {{"24-101", "31.00"}});
        utilityConnection().execute("SPBV_ReSyncAPDist");
        utility().execute("SPBV_AP2PJChargeEntry");
    }

    // RecordID, match and stage of each record a selection lists, in its order.
    std::vector<std::string> selection(int n) {
        const db::RecordSet rs = utility().openRecordSet("SPBV_APDistReport " + std::to_string(n));
        std::vector<std::string> out;
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            out.push_back(rs.value(r, "RecordID").toString() + "|" + rs.value(r, "MatchText").toString() +
                          "|" + rs.value(r, "Stage").toString());
        return out;
    }

    std::int64_t loose = 0;
};

}  // namespace

TEST_F(ReportObjects, TheFiveSelectionsListTheRecordsWithWhereEachStands) {
    const std::string before = everything();
    const std::string poLine = id(po) + "|Agrees|PO batch 000001";
    const std::string eisLine = id(eis) + "|Amount differs|Marked for EIS batch";
    const std::string checkLine = id(check) + "|No voucher|Group closed";
    const std::string laterLine = id(later) + "|No voucher|Group open, 0 of 1 stamped";
    const std::string looseLine = id(loose) + "|No voucher|Not linked";
    EXPECT_EQ(selection(0), (std::vector<std::string>{poLine, eisLine, checkLine, laterLine, looseLine}));
    EXPECT_EQ(selection(1), std::vector<std::string>{poLine});
    EXPECT_EQ(selection(2), (std::vector<std::string>{eisLine, checkLine, laterLine, looseLine}));
    EXPECT_EQ(selection(3), std::vector<std::string>{eisLine});
    EXPECT_EQ(selection(4), std::vector<std::string>{poLine});

    const db::RecordSet rs = utility().openRecordSet("SPBV_APDistReport 0");
    EXPECT_EQ(rs.field(rs.fieldIndex("SumAmount")).type, db::Type::Decimal);
    EXPECT_EQ(rs.decimal(0, rs.fieldIndex("SumAmount")), db::Decimal::parse("100.00").rescaled(4));
    EXPECT_EQ(rs.value(0, "VendorName").toString(), "Atlas Glass");
    EXPECT_EQ(rs.field(rs.fieldIndex("AcctgDate")).type, db::Type::Date);
    EXPECT_EQ(everything(), before) << "reading changes nothing";
    expectRefused("SPBV_APDistReport 5", "unknown mode 5");
}

TEST_F(ReportObjects, ABatchsLinesComeWithTheBatchWhateverTheBlanksAroundItsId) {
    const auto lines = [&](const std::string& call) {
        const db::RecordSet rs = utility().openRecordSet(call);
        std::vector<std::string> out;
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            out.push_back(rs.value(r, "Kind").toString() + "|" + rs.value(r, "BatchLines").toString() + "|" +
                          rs.value(r, "Project").toString() + "|" + rs.value(r, "CSI_Code").toString() + "|" +
                          rs.value(r, "Amount").toString());
        return out;
    };
    EXPECT_EQ(lines("SPBV_AutoBatchDetailReport 0,' 000001 '"),
              std::vector<std::string>{"PO|1|24-101|03 30 00|100.0000"});
    EXPECT_TRUE(lines("SPBV_AutoBatchDetailReport 1,'000001'").empty());
    exec(server::DatabaseId::Utility, "UPDATE AutoBatchDetail SET CSI_Code = 'None'");
    EXPECT_EQ(lines("SPBV_AutoBatchDetailReport 1,'000001'"),
              std::vector<std::string>{"PO|1|24-101|None|100.0000"});

    // With no line to show, the report still learns the fields it would show.
    exec(server::DatabaseId::Utility, "UPDATE AutoBatchDetail SET CSI_Code = '03 30 00'");
    const db::RecordSet none = utility().openRecordSet("SPBV_AutoBatchDetailReport 1,'000001'");
    EXPECT_EQ(none.rowCount(), 0u);
    EXPECT_EQ(none.field(none.fieldIndex("Amount")).type, db::Type::Decimal);
    EXPECT_EQ(none.field(none.fieldIndex("CreatedOn")).type, db::Type::DateTime);
    expectRefused("SPBV_AutoBatchDetailReport 0,'000009'", "unknown batch '000009'");
    expectRefused("SPBV_AutoBatchDetailReport 2,'000001'", "unknown mode 2");
}

// The variance report lists what the group window shows over the threshold: hiding the item that
// does not belong takes the group off it.
TEST_F(ReportObjects, TheVarianceReportFollowsTheGroupWindow) {
    const auto over = groupOf({{"202401", "AP", "5", 1, "24-101", "10001", "INV-5", "10.00", ""},
                               {"202401", "AP", "5", 2, "24-101", "10001", "INV-5", "7.00", ""}},
                              "10.00");
    const auto listed = [&] {
        return rows(utility(),
                    "SELECT RecordID, DETAIL_NUM, RECORDMARK, AMOUNT, BalanceCheck, Variance, Threshold "
                    "FROM VW_VarianceExceededReport");
    };
    EXPECT_EQ(listed(), (std::vector<std::string>{id(over) + "|1|*|10.0000|17.0000|-7.0000|1.0000",
                                                  id(over) + "|2||7.0000|17.0000|-7.0000|1.0000"}));
    EXPECT_EQ(
        rows(utility(), "SELECT DISTINCT RecordID FROM VW_GroupStampReady WHERE Status = 'Over Threshold'"),
        std::vector<std::string>{id(over)});
    utility().execute("SPBV_SwitchGroupItems 2," + id(over) + ",'202401|AP|5|2'");
    EXPECT_TRUE(listed().empty());
}

// The T-SQL script for SQL Server creates exactly the objects Bovanel adds to the customer's own,
// under the names the embedded server gives them, each giving the columns the embedded one gives.
TEST_F(ReportObjects, TheScriptForSqlServerCreatesTheObjectsBovanelAddsWithTheirColumns) {
    std::ifstream in(BOVANEL_OBJECTS_SCRIPT);
    ASSERT_TRUE(in) << BOVANEL_OBJECTS_SCRIPT;
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, std::string> created;  // name: its text up to the next GO
    const std::string head = "CREATE OR ALTER ";
    for (auto at = script.find(head); at != std::string::npos; at = script.find(head, at + 1)) {
        const auto name = script.find("dbo.", at) + 4;
        const auto end = script.find_first_of(" \n", name);
        created[script.substr(name, end - name)] = script.substr(at, script.find("\nGO\n", at) - at);
    }
    const std::map<std::string, std::string> reads = {
        {"VW_LastGroupStamp", "SELECT * FROM VW_LastGroupStamp"},
        {"VW_VarianceExceededReport", "SELECT * FROM VW_VarianceExceededReport"},
        {"SPBV_APDistReport", "SPBV_APDistReport 0"},
        {"SPBV_AutoBatchDetailReport", "SPBV_AutoBatchDetailReport 0,'000001'"},
    };
    ASSERT_EQ(created.size(), reads.size());
    for (const auto& [name, read] : reads) {
        ASSERT_TRUE(created.count(name)) << name;
        const db::RecordSet rs = utility().openRecordSet(read);
        for (const db::Field& f : rs.fields())
            EXPECT_NE(created[name].find(f.name), std::string::npos) << name << "." << f.name;
    }
}
