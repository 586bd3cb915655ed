/*
 * Tests the group window's stamp and rollback actions against the seeded server. Stamping first
 * asks the utility connection for a count of blocked transactions, then checks the typed period
 * and asks for confirmation. Only then does it send the stamp on the utility database, followed by
 * a relisting. Rollback reads the last stamping to word its confirmation. It is tested with that
 * view missing, with another clerk stamping while the box is up, and with the server refusing.
 * BoxesWithAClerk lets a test act while a box is up, and UtilitySchemaDriver changes what the
 * server offers.
 */
#include "group/GroupFixture.h"

#include "server/Procedures.h"
#include "support/UtilitySchemaDriver.h"

#include <functional>

namespace {

// The count 3 matches the block test below: the two listed items of group 1 and the one listed
// stamped item of group 3.
const QString kBlocked =
    "Sorry, there are 3 transactions that exceed the variance threshold, please hide or resolve these "
    "transactions, then try again";
const QString kInvalid = "Global Period Stamp Invalid\rRequired format = yyyymm";

// Answers as scripted, and lets another clerk act while a box is up.
class BoxesWithAClerk : public ScriptedDialogs {
public:
    ui::Answer message(const QString& prompt, const QString& title, ui::Buttons buttons,
                       int defaultButton) override {
        // std::exchange clears whileUp before calling it, so the clerk acts at the first box only.
        if (whileUp) std::exchange(whileUp, nullptr)();
        return ScriptedDialogs::message(prompt, title, buttons, defaultButton);
    }
    std::function<void()> whileUp;
};

class GroupStamping : public GroupWindow {
protected:
    void stampOnServer(const char* period) {
        // Stamps through a separate session, so the call is not recorded. It then fixes the stamp
        // time so the rollback prompt's wording is known in advance. Mode 0 is the call the window
        // sends when stamped rows are not shown.
        serverExecute(server::DatabaseId::Utility, std::string("SPBV_GroupStamp 0,'") + period + "'");
        serverExecute(server::DatabaseId::Utility, "UPDATE StampLog SET StampedAt = '2025-10-15 10:30:00'");
    }
    void clickStamp(const QString& period) {
        type(window->TBox[1], period);
        click(window->CmdBtn[2]);
    }
};

}  // namespace

TEST_F(GroupStamping, TheBlockRefusesWithItsCountBeforeLookingAtThePeriod) {
    // Groups 1 (two listed items) and 3 (one listed item, one with a short stamp) go over.
    serverExecute(server::DatabaseId::Utility,
                  "UPDATE APDist SET SumAmount = SumAmount + 2 WHERE RecordID IN (1, 3)");
    sentOnDatabase();
    // The malformed period shows that the block is checked first: the box is about the block, not
    // the period.
    clickStamp("2024x");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].prompt, kBlocked);
    EXPECT_EQ(dialogs.boxes[0].title, "Group Stamp Function Blocked");
    EXPECT_EQ(dialogs.boxes[0].buttons, ui::Buttons::Ok);
    EXPECT_FALSE(dialogs.boxes[0].busyWhenShown);
    EXPECT_EQ(sentOnConnection(), std::vector<std::string>{"SPBV_GroupStampBlock"});
    EXPECT_TRUE(sentOnDatabase().empty());
    EXPECT_EQ(window->TBox[1]->text(), "2024x");
}

TEST_F(GroupStamping, ABlockCountOfZeroOrBelowLetsItGoOnAndNoCountIsAFailure) {
    const struct {
        const char* what;
        const char* block;  // the block check's result
        QString box;
        QString title;
    } cases[] = {
        {"below zero", "SELECT -1 AS BlockedTransactions", kInvalid, "Period Stamp Entry Error"},
        {"no row", "SELECT 1 AS BlockedTransactions WHERE 0",
         "SPBV_GroupStampBlock gave no count of blocked transactions.", "** Stamp This Group **"},
        {"null", "SELECT NULL AS BlockedTransactions",
         "SPBV_GroupStampBlock gave no count of blocked transactions.", "** Stamp This Group **"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A driver over the same server, with the block procedure replaced by the case's query,
        // recorded in place of the embedded one.
        UtilitySchemaDriver server(folder.path());
        const std::string block = c.block;
        server.schema.procedures.add(
            {"SPBV_GroupStampBlock", {}, [block](server::ProcedureContext& p, const std::vector<db::Value>&) {
                 return p.query(block);
             }});
        recordUtilityCalls(server);
        dialogs.boxes.clear();
        // With a count below zero the click goes on to the period check, which refuses the
        // malformed period; with no count it stops at a failure box.
        clickStamp("2024x");
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].prompt, c.box);
        EXPECT_EQ(dialogs.boxes[0].title, c.title);
        EXPECT_FALSE(dialogs.busy);
        EXPECT_TRUE(sentOnDatabase().empty());
    }
}

TEST_F(GroupStamping, AWrongPeriodIsRefusedWithTheFocusBackInItsBox) {
    // The bounds: 197912 and 210101 are refused here, while 198001 and 210012 pass in the next
    // test. The others are out-of-range months, wrong lengths, stray characters or empty.
    for (const char* refused : {"197912", "210101", "202400", "202413", "20241", "2024011", "2024.1",
                                "-20241", "2e+011", "2,0241", "$20241", ""}) {
        SCOPED_TRACE(refused);
        dialogs.boxes.clear();
        clickStamp(refused);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].prompt, kInvalid);
        EXPECT_EQ(dialogs.boxes[0].title, "Period Stamp Entry Error");
        EXPECT_TRUE(window->TBox[1]->hasFocus());
        EXPECT_EQ(window->TBox[1]->text(), refused);
    }
    // Refusals send nothing; the only statements are from the listing made when the window opened.
    EXPECT_EQ(sentOnDatabase(),
              (std::vector<std::string>{kUnstamped, kUnstampedCount}));  // the first listing only
    EXPECT_EQ(stampOf("000101", 1), "NULL");
}

TEST_F(GroupStamping, StampsInTheModeTheWindowHoldsAfterTheConfirmation) {
    sentOnDatabase();
    sentOnConnection();
    // Cancel sends nothing and keeps the period.
    dialogs.answers = {ui::Answer::Cancel};
    // Blanks around the period; Cancel must leave them in the box as typed.
    clickStamp(" 198001 ");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].prompt, "Stamp Group Now ?");
    EXPECT_EQ(dialogs.boxes[0].title, "System Confirmation Needed");
    EXPECT_EQ(dialogs.boxes[0].defaultButton, 2);
    EXPECT_TRUE(sentOnDatabase().empty());
    EXPECT_EQ(window->TBox[1]->text(), " 198001 ");

    // Blanks around are not sent; every listed unstamped row takes the period, and the list is read again.
    dialogs.answers = {ui::Answer::Ok};
    // Clicking again reuses the period still in the box. The block check runs on each click, hence
    // its two entries.
    click(window->CmdBtn[2]);
    EXPECT_EQ(sentOnDatabase(),
              (std::vector<std::string>{"SPBV_GroupStamp 0,'198001'", kUnstamped, kUnstampedCount}));
    EXPECT_EQ(sentOnConnection(), (std::vector<std::string>{"SPBV_GroupStampBlock", "SPBV_GroupStampBlock"}));
    // The five listed unstamped items take the period.
    for (const auto& [batch, detail] : std::vector<std::pair<std::string, int>>{
             {"000101", 1}, {"000101", 2}, {"ADJ''02", 1}, {"ADJ''02", 2}, {"000104", 1}})
        EXPECT_EQ(stampOf(batch, detail), "'198001'") << batch << detail;
    EXPECT_EQ(stampOf("000104", 2), "NULL");  // hidden
    // The four-character stamp was never listed, so it is left alone.
    EXPECT_EQ(stampOf("000103", 2), "'2024'");
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(window->lblGrpCount->text(), "0");
    EXPECT_EQ(window->TBox[1]->text(), "");
    EXPECT_FALSE(dialogs.busy);

    // With "Show Stamped" set, the stamped rows are stamped again.
    click(window->GrpChkStamped);
    sentOnDatabase();
    dialogs.answers = {ui::Answer::Ok};
    clickStamp("210012");
    // With the stamped rows shown, the stamp call carries mode 1 instead of 0.
    EXPECT_EQ(sentOnDatabase().front(), "SPBV_GroupStamp 1,'210012'");
    EXPECT_EQ(stampOf("000103", 1), "'210012'");
    // The stamped list holds the five items just stamped plus group 3's item with a six-character
    // stamp: 6 rows.
    EXPECT_EQ(rows(), 6);
}

TEST_F(GroupStamping, TheRollbackSaysWhatItUndoesAndSendsExactlyItsStatement) {
    // Nothing to undo: said, and nothing sent.
    sentOnDatabase();
    // With no stamping on record, the view is read, the box says so and no rollback goes out.
    click(window->CmdBtn[4]);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].prompt, "There is no group stamp to roll back.");
    EXPECT_EQ(dialogs.boxes[0].title, "Rollback Last Stamp");
    EXPECT_EQ(sentOnDatabase(), std::vector<std::string>{"SELECT * FROM VW_LastGroupStamp"});

    stampOnServer("202405");
    const QString prompt =
        "Rollback and Recall Last Stamp? Are you Sure\rIt undoes the stamp of period 202405 on 5 "
        "transactions, made 10/15/2025 10:30.";
    for (const ui::Answer answer : {ui::Answer::Cancel, ui::Answer::Ok}) {
        dialogs.boxes.clear();
        dialogs.answers = {answer};
        // A malformed period in the box shows that rollback does not check it; the box is cleared
        // after the rollback.
        type(window->TBox[1], "2024x");
        click(window->CmdBtn[4]);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].prompt, prompt);
        EXPECT_EQ(dialogs.boxes[0].title, "System Confirmation Needed");
        EXPECT_EQ(dialogs.boxes[0].defaultButton, 2);
        EXPECT_FALSE(dialogs.boxes[0].busyWhenShown);
    }
    // Cancel reads the view once. Ok reads it once to ask and again before sending, then rolls
    // back and relists.
    EXPECT_EQ(sentOnDatabase(),
              (std::vector<std::string>{"SELECT * FROM VW_LastGroupStamp", "SELECT * FROM VW_LastGroupStamp",
                                        "SELECT * FROM VW_LastGroupStamp", "SPBV_GroupStamp 2", kUnstamped,
                                        kUnstampedCount}));
    EXPECT_TRUE(sentOnConnection().empty());
    // Rollback restores each item's earlier stamp, so the NULL stays NULL and the empty stamp
    // comes back as ''.
    EXPECT_EQ(stampOf("000101", 1), "NULL");
    EXPECT_EQ(stampOf("000101", 2), "''");
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(window->TBox[1]->text(), "");
}

// A server without the view that names the last stamping (a customer's SQL Server) still rolls
// back, after the plain confirmation.
TEST_F(GroupStamping, WithoutTheLastStampViewTheRollbackAsksPlainly) {
    stampOnServer("202405");
    UtilitySchemaDriver lacking(folder.path());
    // The view is removed from what this driver offers, so its read fails and the prompt carries
    // no detail.
    lacking.removeView("VW_LastGroupStamp");
    recordUtilityCalls(lacking);
    sentOnDatabase();
    for (const ui::Answer answer : {ui::Answer::Cancel, ui::Answer::Ok}) {
        dialogs.boxes.clear();
        dialogs.answers = {answer};
        click(window->CmdBtn[4]);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].prompt, "Rollback and Recall Last Stamp? Are you Sure\r");
        EXPECT_EQ(dialogs.boxes[0].title, "System Confirmation Needed");
    }
    // Here each answer reads the view only once, and Ok goes straight to the rollback.
    EXPECT_EQ(sentOnDatabase(),
              (std::vector<std::string>{"SELECT * FROM VW_LastGroupStamp", "SELECT * FROM VW_LastGroupStamp",
                                        "SPBV_GroupStamp 2", kUnstamped, kUnstampedCount}));
    EXPECT_EQ(stampOf("000101", 1), "NULL");
    EXPECT_EQ(rows(), 5);
    // Stamping needs no such object.
    dialogs.boxes.clear();
    dialogs.answers = {ui::Answer::Ok};
    // Stamping still works on this driver, with only the confirmation box.
    clickStamp("202406");
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(stampOf("000101", 1), "'202406'");
}

TEST_F(GroupStamping, ARollbackConfirmedWhileAnotherClerkStampedSendsNothing) {
    BoxesWithAClerk boxes;
    stampOnServer("202405");
    // Runs while the confirmation is up, so the last stamping no longer is the one the prompt
    // described.
    boxes.whileUp = [&] { serverExecute(server::DatabaseId::Utility, "SPBV_GroupStamp 1,'202406'"); };
    boxes.answers = {ui::Answer::Ok};
    sentOnDatabase();
    click(window->CmdBtn[4]);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].prompt,
              "The last group stamp changed while you were asked; nothing was rolled back.");
    // No stamp or rollback call went out, so the other clerk's stamp stands.
    for (const std::string& sent : sentOnDatabase())
        EXPECT_EQ(sent.find("SPBV_GroupStamp"), std::string::npos);
    EXPECT_EQ(stampOf("000101", 1), "'202406'");
}

// A rollback the server refuses shows the server's text under the button's caption, brings the
// normal pointer back, changes nothing and leaves the window usable.
TEST_F(GroupStamping, ARefusedRollbackShowsTheServersTextAndLeavesTheWindowUsable) {
    // An auto-batch holds what the last stamping stamped in groups 1 and 4.
    stampOnServer("202405");
    serverExecute(server::DatabaseId::Utility, "SPBV_ReSyncAPDist");
    serverExecute(server::DatabaseId::Utility, "SPBV_AP2PJChargeEntry");
    // Shows the stamped rows, so the count after the refusal is taken in that list.
    click(window->GrpChkStamped);
    dialogs.answers = {ui::Answer::Ok};
    click(window->CmdBtn[4]);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_NE(dialogs.boxes[1].prompt.indexOf("(auto-batch 000001 holds 3)"), -1)
        << dialogs.boxes[1].prompt.toStdString();
    EXPECT_EQ(dialogs.boxes[1].title, "** Rollback Last Stamp **");
    EXPECT_FALSE(dialogs.busy);
    EXPECT_EQ(stampOf("000104", 1), "'202405'");
    EXPECT_EQ(rows(), 4);

    // A correction of the period is stamped, and may itself be rolled back.
    dialogs.boxes.clear();
    // One Ok for the stamp's confirmation and one for the rollback's.
    dialogs.answers = {ui::Answer::Ok, ui::Answer::Ok};
    // With stamped rows shown, this stamps them again, and the rollback below undoes only that,
    // bringing back the earlier period.
    clickStamp("202406");
    EXPECT_EQ(stampOf("000104", 1), "'202406'");
    click(window->CmdBtn[4]);
    // Two boxes: both confirmations, with no refusal this time.
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(stampOf("000104", 1), "'202405'");
    EXPECT_EQ(rows(), 4);
}

TEST_F(GroupStamping, AServerFileThatCannotBeWrittenShowsItsTextAndLeavesTheWindowUsable) {
    // Makes the utility connection read-only, so the stamp fails on the server after the
    // confirmation.
    common::UtilityDb().execute("PRAGMA query_only = ON");
    dialogs.answers = {ui::Answer::Ok};
    clickStamp("202405");
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_NE(dialogs.boxes[1].prompt.indexOf("readonly"), -1) << dialogs.boxes[1].prompt.toStdString();
    EXPECT_EQ(dialogs.boxes[1].title, "** Stamp This Group **");
    EXPECT_FALSE(dialogs.busy);
    EXPECT_EQ(stampOf("000101", 1), "NULL");
    EXPECT_EQ(rows(), 5);

    // With writes allowed again, the same period stamps with only the confirmation box and empties
    // the unstamped list.
    common::UtilityDb().execute("PRAGMA query_only = OFF");
    dialogs.boxes.clear();
    dialogs.answers = {ui::Answer::Ok};
    clickStamp("202405");
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(stampOf("000101", 1), "'202405'");
    EXPECT_EQ(rows(), 0);
}
