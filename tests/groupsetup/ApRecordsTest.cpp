/*
 * Tests of the group set-up window's AP record list: moving between records, sorting it by a
 * header, and sending a record to group stamping. Each check compares the window with values the
 * server gives through serverValue, and with the statements recorded on the database and on the
 * connection.
 */
#include "SetupFixture.h"

#include "support/UtilitySchemaDriver.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/DropDown.h"
#include "ui/GridView.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace {

// Builds the invoice-mapping call sent on the connection when a record becomes current; a missing
// Solomon vendor gives an empty quoted argument.
std::string preparation(const std::string& project, const std::string& vendor) {
    return "SPBV_GetInvoiceMapping '" + project + "','" + vendor + "'";
}

}  // namespace

// Moving onto a record shows its id, lets "Send To Grp Stamp" follow its Switch, and prepares the
// invoice choices of its project and Solomon vendor, once per record.
TEST_F(SetupWindow, TheCurrentRecordDecidesSendingAndTheChoicesPrepared) {
    // Records visited in order. Record 4 comes twice, so going back to it prepares its choices
    // again.
    const struct {
        int record;
        const char* switchValue;
        std::string prepared;
    } records[] = {
        {1, "2", preparation("24-101", "10001")}, {2, "1", preparation("24-101", "10001")},
        {3, "0", preparation("24-101", "")},      {4, "3", preparation("24-102", "10005")},
        {5, "1", preparation("24-101", "10001")}, {4, "3", preparation("24-102", "10005")},
    };
    sentOnDatabase();
    sentOnConnection();
    for (const auto& r : records) {
        SCOPED_TRACE(r.record);
        moveToRecord(r.record);
        EXPECT_EQ(window->lblRecordID->text().toStdString(), std::to_string(r.record));
        // Column 23 holds the Switch, and "Send To Grp Stamp" is enabled only when it is "2".
        EXPECT_EQ(window->APDGrid->columnValue(23).toString(), r.switchValue);
        EXPECT_EQ(serverValue("SELECT Switch FROM VW_APDistUnlinked WHERE RecordID = " + std::to_string(r.record)),
                  r.switchValue);
        EXPECT_EQ(window->CmdBtn[3]->isEnabled(), std::string(r.switchValue) == "2");
        // Each move sends exactly one preparation on the connection and one read of the choices on
        // the database.
        EXPECT_EQ(sentOnConnection(), std::vector<std::string>{r.prepared});
        EXPECT_EQ(sentOnDatabase(), std::vector<std::string>{kChoices});
    }

    // Moving within the record prepares nothing again.
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_End, Qt::Key_Left})
        QTest::keyClick(window->APDGrid->view(), key);
    EXPECT_EQ(window->APDGrid->view()->currentIndex().column(), 23);
    EXPECT_TRUE(sentOnConnection().empty());
    EXPECT_TRUE(sentOnDatabase().empty());

    // A click on another record is a move too; a reload leaves no record current.
    clickRow(*window->APDGrid, 0);
    QApplication::processEvents();
    EXPECT_EQ(window->lblRecordID->text(), "1");
    EXPECT_TRUE(window->CmdBtn[3]->isEnabled());
    EXPECT_EQ(sentOnConnection(), std::vector<std::string>{preparation("24-101", "10001")});
    // The reload button clears the current record: the row is -1, the id label is empty, sending
    // is disabled and the choices are empty.
    click(window->CmdBtn[2]);
    EXPECT_EQ(currentApRow(), -1);
    EXPECT_EQ(window->lblRecordID->text(), "");
    EXPECT_FALSE(window->CmdBtn[3]->isEnabled());
    EXPECT_TRUE(invoiceChoices().empty());
    EXPECT_TRUE(sentOnConnection().empty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

// A Switch the server gives as null reads as 0.
TEST_F(SetupWindow, ARecordWithoutSwitchCannotBeSent) {
    // The view is rebuilt around its own select, and record 1's Switch becomes null where it was
    // 2; every other record keeps its value.
    UtilitySchemaDriver nulls(folder.path());
    const auto unlinked = std::find_if(nulls.schema.views.begin(), nulls.schema.views.end(),
                                       [](const server::ViewDef& v) { return v.name == "VW_APDistUnlinked"; });
    ASSERT_NE(unlinked, nulls.schema.views.end());
    nulls.replaceView("VW_APDistUnlinked",
                      "SELECT Account, \"Acctg Date\", \"Date\", Date1, DeptID, Descr, Fund, Invoice, Clean_Invoice, "
                      "Item, \"Journal ID\", Line, \"Line #\", Name, PO, Project, Quantity, \"Sum Amount\", UOM, "
                      "Vendor, Voucher, Mark, Match_LVL, CASE WHEN Switch = 2 AND RecordID = 1 THEN NULL ELSE "
                      "Switch END AS Switch, RecordID, SVendor FROM (" +
                          unlinked->select + ")");
    // The window's calls go to the altered schema. The reload and the moves to record 2 and then
    // record 1 make record 1 current afresh.
    recordUtilityCalls(nulls);
    click(window->CmdBtn[2]);
    moveToRecord(2);
    moveToRecord(1);
    // The null Switch shows as empty text and keeps sending disabled.
    EXPECT_EQ(window->APDGrid->columnValue(23).toString(), "");
    EXPECT_FALSE(window->CmdBtn[3]->isEnabled());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(SetupWindow, AHeaderSortsTheRecordsAndTheCountIsTheServers) {
    // Mapping INV-3 to record 5 puts it second when the list is sorted by column 8, Clean_Invoice,
    // ascending.
    serverExecute("INSERT INTO InvoiceMap (RecordID, Invoice) VALUES (5, 'INV-3')");
    sentOnDatabase();
    clickHeader(*window->APDGrid, 8);
    EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{kApList + " ORDER BY [Clean_Invoice] ", kApCount}));
    EXPECT_EQ(apRecordIds(), (std::vector<std::string>{"1", "5", "4", "3", "2"}));
    std::vector<std::string> invoices;
    for (int r = 0; r < 5; ++r)
        invoices.push_back(window->APDGrid->view()->model()->index(r, 8).data().toString().toStdString());
    EXPECT_EQ(invoices, (std::vector<std::string>{"INV-1", "INV-3", "INV-5", "INV-9", "JO'N 2"}));
    EXPECT_EQ(window->lblAPCount->text().toStdString(), serverValue(kApCount));
    EXPECT_EQ(window->APDGrid->view()->horizontalHeader()->sortIndicatorSection(), 8);
}

namespace {

struct SendCase {
    const char* name;
    ui::Answer answer;
    bool sent;
};

}  // namespace

// The confirmation names the record; on OK the record goes to group stamping and the list and
// its count are read again, with no record current; on Cancel nothing is sent or read.
TEST_F(SetupWindow, SendToGrpStampAsksForTheRecordThenSendsItAndReadsTheListAgain) {
    // Cancel comes first so that record 1 is still listed for the confirmed pass.
    for (const SendCase& c : {SendCase{"cancelled", ui::Answer::Cancel, false}, SendCase{"confirmed", ui::Answer::Ok, true}}) {
        SCOPED_TRACE(c.name);
        moveToRecord(1);
        ASSERT_TRUE(window->CmdBtn[3]->isEnabled());
        sentOnDatabase();
        sentOnConnection();
        dialogs.boxes.clear();
        dialogs.answers = {c.answer};

        click(window->CmdBtn[3]);

        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].prompt, "Record ID 1: Prepare This Transaction for Group Stamping?");
        EXPECT_EQ(dialogs.boxes[0].title, "System Confirmation Needed");
        EXPECT_EQ(dialogs.boxes[0].buttons, ui::Buttons::OkCancel);
        EXPECT_FALSE(dialogs.boxes[0].busyWhenShown);
        // On OK the switch call goes first, then the list and its count are read again.
        const std::vector<std::string> sent =
            c.sent ? std::vector<std::string>{"SPBV_SwitchGroupItems 4,1,'*'", kApList, kApCount}
                   : std::vector<std::string>{};
        EXPECT_EQ(sentOnDatabase(), sent);
        EXPECT_TRUE(sentOnConnection().empty());
        EXPECT_EQ(serverValue("SELECT COUNT(*) FROM StampGroup WHERE RecordID = 1"), c.sent ? "1" : "0");
        const std::vector<std::string> listed =
            c.sent ? std::vector<std::string>{"2", "3", "4", "5"} : std::vector<std::string>{"1", "2", "3", "4", "5"};
        EXPECT_EQ(apRecordIds(), listed);
        EXPECT_EQ(window->lblAPCount->text(), c.sent ? "4" : "5");
        EXPECT_EQ(window->CmdBtn[3]->isEnabled(), !c.sent);
        EXPECT_EQ(window->lblRecordID->text(), c.sent ? "" : "1");
        EXPECT_FALSE(dialogs.busy);
    }
    // Once sent, record 1 has two rows ready for group stamping.
    EXPECT_EQ(serverValue("SELECT COUNT(*) FROM VW_GroupStampReady WHERE RecordID = 1"), "2");
}
