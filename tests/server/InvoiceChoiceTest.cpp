/*
 * Tests SPBV_GetInvoiceMapping, which fills InvoiceChoice with the invoices of one project and
 * vendor, each summed over its lines for that project, and checks that those choices belong only
 * to the process that asked for them. The fixture adds two vendors, one project with a global
 * project, and four invoices spread over projects and vendors. prepare calls the procedure, and
 * choices reads the view back as pipe-joined rows, so each test calls prepare before choices.
 */
#include "ServerFixture.h"

namespace {

class InvoiceChoice : public ServerFixture {
protected:
    void SetUp() override {
        addVendor("10001", "O'Brien Steel");
        addVendor("10002", "Atlas Glass");
        exec(server::DatabaseId::Halvern,
             "INSERT INTO Project (Project, GlobalProject) VALUES ('24-101', 'GP24-001')");
        addSolomonInvoice("10001", "INV-1", "202401",
                          {{"24-101", "10.00"}, {"24-102", "99.00"}, {"24-101", "2.50"}});
        addSolomonInvoice("10001", "INV-2", "202402", {{"24-101", "5.00"}});
        addSolomonInvoice("10001", "INV-3", "202402", {{"24-102", "5.00"}});
        addSolomonInvoice("10002", "INV-4", "202402", {{"24-101", "5.00"}});
    }

    void prepare(const std::string& project, const std::string& vendor) {
        utilityConnection().execute("SPBV_GetInvoiceMapping '" + project + "','" + vendor + "'");
    }
    std::vector<std::string> choices() { return rows(utility(), "SELECT * From InvoiceChoice"); }
};

}  // namespace

TEST_F(InvoiceChoice, OffersTheInvoicesOfTheProjectAndVendor) {
    // INV-1's two 24-101 lines sum to 10.00 + 2.50 = 12.5000, and its 99.00 line for 24-102 is
    // left out; INV-3 is of another project and INV-4 of another vendor, so neither is offered.
    prepare("24-101", "10001");
    EXPECT_EQ(choices(), (std::vector<std::string>{"INV-1|GP24-001|O'Brien Steel|202401|12.5000",
                                                   "INV-2|GP24-001|O'Brien Steel|202402|5.0000"}));
    const db::RecordSet rs = utility().openRecordSet("SELECT * From InvoiceChoice");
    EXPECT_EQ(rs.field(rs.fieldIndex("Amount")).type, db::Type::Decimal);
    // For 24-102 the vendor has INV-1 (99.00) and INV-3, so there are two choices again.
    prepare("24-102", "10001");
    EXPECT_EQ(choices().size(), 2u);
    // An unknown project and vendor give an empty list, not an error.
    prepare("XXXXXX", "XXXXX");
    EXPECT_EQ(choices(), std::vector<std::string>{});
}

TEST_F(InvoiceChoice, EachProcessSeesOnlyItsOwnChoices) {
    prepare("24-101", "10001");
    const auto mine = choices();
    ASSERT_EQ(mine.size(), 2u);
    const ToolRun theirs =
        runTool({"query", folder.path().string(), "VESK_UTIL", "SELECT * From InvoiceChoice"}, folder.path());
    EXPECT_EQ(theirs.exitCode, 0) << theirs.err;
    EXPECT_EQ(theirs.out, "InvoiceToMap\tGlobalProject\tVendorName\tPERIOD\tAmount\n");
    const ToolRun other =
        runTool({"query", folder.path().string(), "VESK_UTIL", "SPBV_GetInvoiceMapping '24-101','10002'"},
                folder.path());
    EXPECT_EQ(other.exitCode, 0) << other.err;
    EXPECT_EQ(choices(), mine);
    // The table holds 3 rows: this process's 2 plus the 1 that the other process's call for vendor
    // 10002 (INV-4) added, while this process's view still shows only its own 2.
    EXPECT_EQ(value(utility(), "SELECT COUNT(*) FROM InvoiceChoiceRow"), "3");
}
