#include "BatchFixture.h"

#include "db/Names.h"

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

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

namespace {

// The objects of the server contract that a script may read besides its own.
const std::set<std::string> kContract = {"VW_BV_GETTRANS",       "PJTRAN",
                                         "VW_GroupStampReady",   "VW_MasterVendorMap",
                                         "VW_S4VendorList",      "VW_APDistUnlinked",
                                         "InvoiceChoice",        "VW_APDistStatus",
                                         "VW_AutoBatchList",     "VW_GetBatchStatus",
                                         "VW_EISGetBatchStatus", "VW_GLJGetBatchStatus",
                                         "VW_GLJ_Download",      "GLJ_CodeLookup",
                                         "VW_GLJStats",          "VW_GLJStats_Selected",
                                         "VW_BMGetCSICodes",     "VW_GLJVendorList"};

std::string scriptText() {
    std::ifstream in(BOVANEL_OBJECTS_SCRIPT);
    EXPECT_TRUE(in) << BOVANEL_OBJECTS_SCRIPT;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A column's type in T-SQL as the database layer reads it.
db::Field fieldOf(const std::string& name, std::string type) {
    type = db::foldCase(type);
    if (type == "int" || type == "bigint" || type == "smallint") return {name, db::Type::Integer, 0};
    if (type == "money") return {name, db::Type::Decimal, db::Decimal::kMoneyScale};
    if (type.rfind("decimal(", 0) == 0)
        return {name, db::Type::Decimal,
                static_cast<std::uint8_t>(std::stoi(type.substr(type.find(',') + 1)))};
    if (type == "date") return {name, db::Type::Date, 0};
    if (type == "datetime") return {name, db::Type::DateTime, 0};
    if (type.rfind("varchar(", 0) == 0 || type.rfind("char(", 0) == 0) return {name, db::Type::Text, 0};
    ADD_FAILURE() << name << ": a type the test does not know: " << type;
    return {name, db::Type::Null, 0};
}

std::string shown(const std::vector<db::Field>& fields) {
    std::string out;
    for (const db::Field& f : fields)
        out += f.name + ":" + std::to_string(static_cast<int>(f.type)) + "." + std::to_string(f.scale) + " ";
    return out;
}

}  // namespace

// The T-SQL script makes the objects Bovanel adds to a customer's server under the names the
// embedded server gives them, each with the embedded object's columns, in order and of its types.
// They read nothing but the server contract's objects and what the script itself makes (the
// synonyms that name the site's tables in one place), and a view has no order of its own.
TEST_F(ReportObjects, TheScriptForSqlServerMakesTheEmbeddedObjectsFromTheContractAlone) {
    groupOf({{"202401", "AP", "5", 1, "24-101", "10001", "INV-5", "10.00", ""}}, "12.00");
    const std::string script = scriptText();
    const auto all = [&](const std::string& pattern, auto&& each) {
        const std::regex re(pattern);
        for (auto it = std::sregex_iterator(script.begin(), script.end(), re); it != std::sregex_iterator();
             ++it)
            each(*it);
    };
    std::map<std::string, std::string> objects;  // name: its text up to its GO
    std::set<std::string> made;
    all(R"(CREATE OR ALTER (VIEW|PROCEDURE) dbo\.(\w+))", [&](const std::smatch& m) {
        const auto at = static_cast<std::size_t>(m.position(0));
        objects[m[2]] = script.substr(at, script.find("\nGO\n", at) - at);
        made.insert(m[2]);
        if (m[1] == "VIEW") {
            EXPECT_EQ(objects[m[2]].find("ORDER BY"), std::string::npos) << m[2];
        }
    });
    all(R"(CREATE SYNONYM dbo\.(\w+) FOR)", [&](const std::smatch& m) { made.insert(m[1]); });
    all(R"((?:FROM|JOIN)\s+(?:\w+\.)?(?:dbo\.)([\w\[\]]+))", [&](const std::smatch& m) {
        EXPECT_TRUE(kContract.count(m[1]) || made.count(m[1]))
            << m[1] << " is neither an object of the server contract nor made by the script";
    });
    all(R"((?:FROM|JOIN)\s+(\w+)\b(?!\.))",
        [&](const std::smatch& m) { ADD_FAILURE() << m[1] << " is read without its schema"; });

    const std::map<std::string, std::string> reads = {
        {"VW_VarianceExceededReport", "SELECT * FROM VW_VarianceExceededReport"},
        {"SPBV_APDistReport", "SPBV_APDistReport 0"},
        {"SPBV_AutoBatchDetailReport", "SPBV_AutoBatchDetailReport 0,'000001'"},
    };
    ASSERT_EQ(objects.size(), reads.size());
    for (const auto& [name, read] : reads) {
        ASSERT_TRUE(objects.count(name)) << name;
        std::vector<db::Field> columns;
        const std::string& text = objects[name];
        const std::regex column(R"(CAST\(([\s\S]+?) AS ([a-z]+(?:\(\d+(?:, ?\d+)?\))?)\) AS (\w+))");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), column); it != std::sregex_iterator();
             ++it)
            columns.push_back(fieldOf((*it)[3], (*it)[2]));
        const db::RecordSet rs = utility().openRecordSet(read);
        ASSERT_GT(rs.rowCount(), 0u) << name << ": the types of columns computed come from their rows";
        std::vector<db::Field> embedded = rs.fields();
        EXPECT_EQ(shown(columns), shown(embedded)) << name;
    }
}
