/*
 * Tests the AP distribution view VW_APDistUnlinked and the invoice mapping procedures on the
 * utility database. The fixture adds one ledger vendor, an AP vendor linked to it, an AP vendor
 * without a link, and four transactions of vendor 10001 on project 24-101. Each test then adds AP
 * records and reads the view. Its Switch column goes from 0 to 2 as a record gains a ledger vendor
 * and then an invoice found among those transactions, and it reads 3 for a duplicate of a record
 * already sent. SPBV_SetInvoiceMapping changes the invoice a record is matched by, and
 * SPBV_UpdateInvoiceMap clears mappings of records not yet sent.
 */
#include "ServerFixture.h"

using db::Value;

namespace {

// AP1 is paid as Solomon vendor 10001; AP2 has no Solomon vendor yet.
class ApDist : public ServerFixture {
protected:
    // The transactions give vendor 10001 the invoices INV-1 (two lines), INV-2 and one blank
    // invoice.
    void SetUp() override {
        addVendor("10001", "Atlas Glass");
        addApVendor("AP1", "10001", "Atlas Glass", "10001", "A");
        addApVendor("AP2", "20002", "Beacon Steel");
        addTransaction({"202401", "AP", "1", 1, "24-101", "10001", "INV-1", "10.00", ""});
        addTransaction({"202401", "AP", "1", 2, "24-101", "10001", "INV-1", "20.00", ""});
        addTransaction({"202401", "AP", "1", 3, "24-101", "10001", "INV-2", "5.00", ""});
        addTransaction({"202401", "AP", "1", 4, "24-101", "10001", "", "7.00", ""});
    }

    // Each row reads "RecordID|Switch|SVendor|Clean_Invoice", ordered by record so whole lists can
    // be compared; a record that has been sent drops out.
    std::vector<std::string> unlinked() {
        return rows(
            utility(),
            "SELECT RECORDID, Switch, SVendor, Clean_Invoice FROM  VW_APDistUnlinked   ORDER BY [RecordID]");
    }
};

}  // namespace

TEST_F(ApDist, SwitchTellsHowFarARecordIsFromBeingSent) {
    // Switch 0: AP2 has no ledger vendor, so SVendor is empty.
    const auto noVendor = addApRecord({"AP2", "24-101", "INV-1", "30.00"});
    // Switch 1: the vendor is known but INV-9 matches no transaction; a blank invoice gets the
    // same Switch.
    const auto noInvoice = addApRecord({"AP1", "24-101", "INV-9", "30.00"});
    const auto blank = addApRecord({"AP1", "24-101", "", "7.00"});
    const auto ready = addApRecord({"AP1", "24-101", "INV-1", "30.00"});
    // An exact copy of the ready record: both read Switch 2 until one of them is sent.
    const auto duplicate = addApRecord({"AP1", "24-101", "INV-1", "30.00"});
    const auto id = [](std::int64_t n) { return std::to_string(n); };
    EXPECT_EQ(unlinked(),
              (std::vector<std::string>{id(noVendor) + "|0||INV-1", id(noInvoice) + "|1|10001|INV-9",
                                        id(blank) + "|1|10001|", id(ready) + "|2|10001|INV-1",
                                        id(duplicate) + "|2|10001|INV-1"}));
    // After the send, the ready record leaves the view and its copy reads Switch 3.
    send(ready);
    EXPECT_EQ(unlinked(),
              (std::vector<std::string>{id(noVendor) + "|0||INV-1", id(noInvoice) + "|1|10001|INV-9",
                                        id(blank) + "|1|10001|", id(duplicate) + "|3|10001|INV-1"}));
    // RECLOCATOR itself holds "202401|AP|1|n", so each row reads locator, RecordID, Transactions:
    // the sent record's two INV-1 transactions, with a count of 2 on each.
    EXPECT_EQ(
        rows(utility(),
             "SELECT RECLOCATOR, RecordID, Transactions FROM VW_GroupStampReady ORDER BY [RECLOCATOR]"),
        (std::vector<std::string>{"202401|AP|1|1|" + id(ready) + "|2", "202401|AP|1|2|" + id(ready) + "|2"}));
    // A record at Switch 0 or 1 is refused, and the message names its Switch.
    expectRefused("SPBV_SwitchGroupItems 4," + id(noVendor) + ",'*'", "(Switch 0)");
    expectRefused("SPBV_SwitchGroupItems 4," + id(noInvoice) + ",'*'", "(Switch 1)");
}

TEST_F(ApDist, AMappedInvoiceMakesARecordReadyUntilTheMappingsAreCleared) {
    // The second invoice has a quote in its name, to check quoting through the call text.
    addSolomonInvoice("10001", "INV-2", "202401", {{"24-101", "5.00"}});
    addSolomonInvoice("10001", "JO'N-1", "202401", {{"24-101", "5.00"}});
    // "inv 2" matches no transaction as written, so the record starts at Switch 1.
    const auto id = addApRecord({"AP1", "24-101", "inv 2", "5.00"});
    const auto record = std::to_string(id);
    EXPECT_EQ(unlinked(), std::vector<std::string>{record + "|1|10001|inv 2"});
    // Kept as Solomon spells it, whatever the letter case and blanks it came with.
    utility().execute("SPBV_SetInvoiceMapping " + record + ",' inv-2 '");
    // The mapping " inv-2 " is stored as INV-2 and matches a transaction, which raises the record
    // to Switch 2.
    EXPECT_EQ(unlinked(), std::vector<std::string>{record + "|2|10001|INV-2"});
    // The doubled quote arrives as one. JO'N-1 is a ledger invoice but matches no transaction, so
    // the record drops back to Switch 1.
    utility().execute("SPBV_SetInvoiceMapping " + record + ",'JO''N-1'");
    EXPECT_EQ(unlinked(), std::vector<std::string>{record + "|1|10001|JO'N-1"});
    // Clearing the mappings shows the record's own invoice "inv 2" again.
    utility().execute("SPBV_UpdateInvoiceMap");
    EXPECT_EQ(unlinked(), std::vector<std::string>{record + "|1|10001|inv 2"});
    utility().execute("SPBV_SetInvoiceMapping " + record + ",'INV-2'");
    send(id);
    // Once the record is sent, its mapping survives SPBV_UpdateInvoiceMap and group stamping sees
    // the mapped invoice.
    utility().execute("SPBV_UpdateInvoiceMap");
    EXPECT_EQ(value(utility(), "SELECT DISTINCT Clean_Invoice FROM VW_GroupStampReady"), "INV-2");
    // A sent record, an unknown record and a blank invoice are each refused.
    expectRefused("SPBV_SetInvoiceMapping " + record + ",'INV-1'", "has been sent to group stamping already");
    expectRefused("SPBV_SetInvoiceMapping 999,'INV-1'", "unknown AP record 999");
    expectRefused("SPBV_SetInvoiceMapping " + record + ",'   '", "must not be blank");
}

// A record may be mapped only to an invoice that its own choices offer: a Solomon voucher of its
// Solomon vendor with a line on its project.
TEST_F(ApDist, AnInvoiceOutsideTheRecordsChoicesIsRefused) {
    addVendor("10002", "Beacon Steel");
    addApVendor("AP3", "10002", "Beacon Steel", "10002", "A");
    addSolomonInvoice("10001", "INV-2", "202401", {{"24-101", "5.00"}});
    addSolomonInvoice("10001", "INV-7", "202401", {{"24-102", "5.00"}});
    addSolomonInvoice("10002", "INV-8", "202401", {{"24-101", "5.00"}});
    // This record gets a valid mapping before the refused calls, so the last case checks that a
    // refused remapping leaves it alone.
    const auto mapped = std::to_string(addApRecord({"AP1", "24-101", "inv 2", "5.00"}));
    utility().execute("SPBV_SetInvoiceMapping " + mapped + ",'INV-2'");
    const auto record = std::to_string(addApRecord({"AP1", "24-101", "inv 2", "5.00"}));
    const auto noVendor = std::to_string(addApRecord({"AP2", "24-101", "inv 2", "5.00"}));
    // INV-7 lies on another project, INV-8 belongs to another vendor, INV-9 does not exist, and
    // the AP2 record has no ledger vendor and so no choices at all.
    const struct {
        std::string call, why;
    } cases[] = {
        {"SPBV_SetInvoiceMapping " + record + ",'INV-7'", "is not among the choices of AP record"},
        {"SPBV_SetInvoiceMapping " + record + ",'INV-8'", "is not among the choices of AP record"},
        {"SPBV_SetInvoiceMapping " + record + ",'INV-9'", "invoice 'INV-9' is not among the choices"},
        {"SPBV_SetInvoiceMapping " + noVendor + ",'INV-2'", "is not among the choices of AP record " + noVendor},
        {"SPBV_SetInvoiceMapping " + mapped + ",'INV-7'", "is not among the choices"},
    };
    for (const auto& c : cases) expectRefused(c.call, c.why);
    // The refused remapping left the earlier mapping of INV-2 in place.
    EXPECT_EQ(value(utility(), "SELECT Invoice FROM InvoiceMap WHERE RecordID = " + mapped), "INV-2");
}
