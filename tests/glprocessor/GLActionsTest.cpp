/*
 * Drives the GL processor window through the GLWindow fixture. The status buttons set or clear the
 * active flag of journal records and codes, the drop lists assign CSI codes and vendors, and there
 * are the APA filter and batch creation. A test clicks through the window and answers its scripted
 * boxes. It then compares the prepared calls from runs(), the statements from sent(), the boxes
 * shown, the handover count, the server's rows and the grids' contents. sent() is called with its
 * result dropped before an action, so a later call sees only what that action sent.
 */
#include "GLFixture.h"

#include "support/UtilitySchemaDriver.h"

#include <ostream>

namespace {

// runs() entries are the statement joined with each bound value by '|'. kRecordCall + "|8|1" binds
// record 8 and the value 1.
const std::string kRecordCall = "EXEC SPBV_SetGLJRecordStatus ?,?";
const std::string kCodeCall = "EXEC SPBV_SetGLJCodeStatus ?,?";
const std::string kCsiCall = "EXEC SPBV_CSIGLJCodeLookup ?,?";
const std::string kVendorCall = "EXEC SPBV_VendorGLJCodeLookup ?,?";
// The active records and codes the server holds, sorted, for comparing after an action.
const char* kActiveRecords = "SELECT ExcelRow FROM GLJRecord WHERE StatusMark = 1 ORDER BY ExcelRow";
const char* kActiveCodes = "SELECT JournalID FROM JournalCode WHERE ActiveStatus = 1 ORDER BY JournalID";
// The warning shown for each blank code key.
const char* kBlankKey = "Journal ID / Code Must not be Blank..!";

struct StatusCase {
    const char* name;
    bool multi;                        // in multi-select mode
    std::vector<std::string> records;  // ExcelRows clicked, in order
    std::vector<std::string> codes;    // JournalIDs clicked, in order
    // The index into CmdBtn that is clicked, with `answer` given to its confirmation box.
    int button;
    ui::Answer answer;
    const char* prompt;
    std::vector<std::string> runs;        // the prepared calls with their values, in order
    std::vector<const char*> laterBoxes;  // shown after the confirmation, in order
    const char* check;                    // what the server holds afterwards
    std::vector<std::string> held;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

// What the fixture's data holds as active before any change. Cases that send nothing expect these.
const std::vector<std::string> kRecordsBefore = {"3", "4", "6", "7", "9"};
const std::vector<std::string> kCodesBefore = {"ACC'2", "APA-1"};

// clang-format off
const StatusCase kStatusCases[] = {
    {"RecordsSetSelectedInTheOrderClicked", true, {"8", "2"}, {}, 1, ui::Answer::Ok,
     "Set Active Status on Selected Records, Are You Sure ?", {kRecordCall + "|8|1", kRecordCall + "|2|1"}, {},
     kActiveRecords, {"2", "3", "4", "6", "7", "8", "9"}},
    {"RecordsUnSetSelected", false, {"6", "3"}, {}, 8, ui::Answer::Ok,
     "Remove Active Status from Selected Records, Are You Sure ?", {kRecordCall + "|3|0"}, {},
     kActiveRecords, {"4", "6", "7", "9"}},
    {"RecordsSetSelectedWithNoneSelected", true, {}, {}, 1, ui::Answer::Ok,
     "Set Active Status on Selected Records, Are You Sure ?", {}, {}, kActiveRecords, kRecordsBefore},
    {"RecordsSetSelectedCancelled", true, {"2"}, {}, 1, ui::Answer::Cancel,
     "Set Active Status on Selected Records, Are You Sure ?", {}, {}, kActiveRecords, kRecordsBefore},
    {"RecordsSetAll", false, {}, {}, 10, ui::Answer::Ok,
     "Set Active Status on All Records, Are You Sure ?", {kRecordCall + "|0|1"}, {},
     kActiveRecords, {"2", "3", "4", "5", "6", "7", "8", "9"}},
    {"RecordsUnSetAll", false, {}, {}, 12, ui::Answer::Ok,
     "Remove Active Status from All Records, Are You Sure ?", {kRecordCall + "|0|0"}, {}, kActiveRecords, {}},
    {"RecordsUnSetAllCancelled", false, {}, {}, 12, ui::Answer::Cancel,
     "Remove Active Status from All Records, Are You Sure ?", {}, {}, kActiveRecords, kRecordsBefore},
    {"CodesSetSelected", true, {}, {"REV-1", "ACC-1"}, 3, ui::Answer::Ok,
     "Set Active Status on Selected Codes, Are You Sure ?", {kCodeCall + "|REV-1|1", kCodeCall + "|ACC-1|1"}, {},
     kActiveCodes, {"ACC'2", "ACC-1", "APA-1", "REV-1"}},
    {"CodesUnSetSelectedWithAQuoteInTheKey", false, {}, {"ACC'2"}, 9, ui::Answer::Ok,
     "Remove Active Status from Selected Codes, Are You Sure ?", {kCodeCall + "|ACC'2|0"}, {},
     kActiveCodes, {"APA-1"}},
    {"CodesSetSelectedPassesABlankKeyWithItsWarning", true, {}, {"  ", "REV-1"}, 3, ui::Answer::Ok,
     "Set Active Status on Selected Codes, Are You Sure ?", {kCodeCall + "|REV-1|1"}, {kBlankKey},
     kActiveCodes, {"ACC'2", "APA-1", "REV-1"}},
    {"CodesSetAll", false, {}, {}, 11, ui::Answer::Ok,
     "Set Active Status on All Codes, Are You Sure ?", {kCodeCall + "|*|1"}, {},
     kActiveCodes, {"  ", "ACC'2", "ACC-1", "APA-1", "REV-1"}},
    {"CodesUnSetAll", false, {}, {}, 13, ui::Answer::Ok,
     "Remove Active Status from All Codes, Are You Sure ?", {kCodeCall + "|*|0"}, {}, kActiveCodes, {}},
    {"CodesSetSelectedCancelled", false, {}, {"REV-1"}, 3, ui::Answer::Cancel,
     "Set Active Status on Selected Codes, Are You Sure ?", {}, {}, kActiveCodes, kCodesBefore},
};
// clang-format on

class StatusButton : public GLWindow, public ::testing::WithParamInterface<StatusCase> {};

}  // namespace

// Each button asks in its own box with OK the default; on OK it sends one call per row through one
// prepared statement, as one batch, then re-binds and re-reads all five sources, so the grids show
// what the server now holds. Cancel sends and reads nothing.
TEST_P(StatusButton, AsksThenSendsEachRowThenShowsTheServersState) {
    const StatusCase& c = GetParam();
    // Multi-select is turned on before the clicks, so every clicked row stays selected. In single
    // mode only the last click counts: RecordsUnSetSelected clicks 6 and then 3, and only 3 is
    // sent.
    if (c.multi) click(window->ChkMultiSel01);
    // Records are found by ExcelRow in column 1, and codes by JournalID in column 2.
    for (const std::string& r : c.records) clickRow(window->GLJGrid, rowOf(window->GLJGrid, 1, r));
    for (const std::string& code : c.codes)
        clickRow(window->GLJCodeList, rowOf(window->GLJCodeList, 2, code));
    sent();
    // A single answer for the confirmation box.
    dialogs.answers = {c.answer};
    // Reset so that only this action's handovers are counted.
    handovers = 0;

    click(window->CmdBtn[c.button]);

    // The confirmation box, then each box that follows it, such as the blank-key warning.
    ASSERT_EQ(dialogs.boxes.size(), 1 + c.laterBoxes.size());
    EXPECT_EQ(dialogs.boxes[0].prompt, c.prompt);
    EXPECT_EQ(dialogs.boxes[0].title, "System Warning");
    EXPECT_EQ(dialogs.boxes[0].buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(dialogs.boxes[0].defaultButton, 1);
    for (std::size_t i = 0; i < c.laterBoxes.size(); ++i) {
        EXPECT_EQ(dialogs.boxes[1 + i].prompt, c.laterBoxes[i]);
        EXPECT_EQ(dialogs.boxes[1 + i].title, "System Information");
        EXPECT_EQ(dialogs.boxes[1 + i].buttons, ui::Buttons::Ok);
    }
    // No box may appear while the window shows itself busy.
    for (const auto& box : dialogs.boxes) EXPECT_FALSE(box.busyWhenShown);
    EXPECT_EQ(runs(), c.runs);
    std::vector<std::string> statements;
    // The button's own statement goes first, only when something was bound. Buttons 1, 8, 10 and
    // 12 act on records and the others on codes, so button 3 expects kCodeCall.
    if (!c.runs.empty())
        statements.push_back(c.button == 1 || c.button == 8 || c.button == 10 || c.button == 12 ? kRecordCall
                                                                                                : kCodeCall);
    const bool confirmed = c.answer == ui::Answer::Ok;
    // After OK the full re-read follows even when nothing was bound, as in
    // RecordsSetSelectedWithNoneSelected.
    if (confirmed) statements.insert(statements.end(), kLoadStatements.begin(), kLoadStatements.end());
    EXPECT_EQ(sent(), statements);
    // Ten handovers after OK, none after Cancel.
    EXPECT_EQ(handovers, confirmed ? 10 : 0);
    EXPECT_EQ(serverRows(c.check), c.held);
    // The grids show the server's flags.
    std::vector<std::string> marks;
    // Column 0 of the journal grid must match StatusMark in journal date order.
    for (const std::string& row :
         serverRows("SELECT StatusMark FROM VW_GLJ_Download ORDER BY [JournalDate] ASC"))
        marks.push_back(row);
    EXPECT_EQ(shown(window->GLJGrid, 0), marks);
    std::vector<std::string> codeMarks;
    for (const std::string& row : serverRows("SELECT ActiveStatus FROM GLJ_CodeLookup ORDER BY [CODE] ASC"))
        codeMarks.push_back(row);
    EXPECT_EQ(shown(window->GLJCodeList, 0), codeMarks);
    EXPECT_FALSE(dialogs.busy);
}

INSTANTIATE_TEST_SUITE_P(ActiveStatus, StatusButton, ::testing::ValuesIn(kStatusCases),
                         [](const ::testing::TestParamInfo<StatusCase>& c) { return c.param.name; });

// The selection goes to the server in one transaction: a row the server refuses halfway leaves
// every selected record as it was.
TEST_F(GLWindow, ARowRefusedHalfwayChangesNoRecord) {
    // Records 2, 5 and 8 are selected together.
    click(window->ChkMultiSel01);
    for (const char* r : {"2", "5", "8"}) clickRow(window->GLJGrid, rowOf(window->GLJGrid, 1, r));
    // Another clerk's batch takes record 5 meanwhile.
    serverExecute("UPDATE GLJRecord SET Batch_Id = '000999' WHERE ExcelRow = 5");
    sent();
    dialogs.answers = {ui::Answer::Ok};

    click(window->CmdBtn[1]);

    // All three calls were bound before the refusal.
    EXPECT_EQ(runs(), (std::vector<std::string>{kRecordCall + "|2|1", kRecordCall + "|5|1", kRecordCall + "|8|1"}));
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    // The server's text is shown in a box titled by the button.
    EXPECT_EQ(dialogs.boxes[1].prompt, "Procedure SPBV_SetGLJRecordStatus: unknown journal record 5");
    EXPECT_EQ(dialogs.boxes[1].title, "Set Selected");
    EXPECT_FALSE(dialogs.busy);
    // No re-reading followed: the grid still lists the batched record.
    EXPECT_EQ(sent(), std::vector<std::string>{kRecordCall});
    // The grid still lists 8 records. CmdBtn[2] reads again, and record 5, now batched, leaves it.
    EXPECT_EQ(shown(window->GLJGrid, 1).size(), 8u);
    EXPECT_EQ(serverRows(kActiveRecords), kRecordsBefore);
    EXPECT_TRUE(window->isVisible());
    click(window->CmdBtn[2]);
    EXPECT_EQ(shown(window->GLJGrid, 1).size(), 7u);
}

// Single-row mode: a choice that differs from the current code's value is sent for that code; the
// same code stays current, found by its key, wherever the re-read puts it.
TEST_F(GLWindow, AChoiceAssignsItToTheCurrentCodeWhichStaysCurrent) {
    clickHeader(window->GLJCodeList, 3);  // by CSI code: a new one moves the code
    // Taken while sorted by CSI, before the change moves the code.
    const int before = rowOf(window->GLJCodeList, 2, "ACC-1");
    clickRow(window->GLJCodeList, before);
    // ACC-1 starts with "None".
    ASSERT_EQ(window->CSICombo->text(), "None");
    sent();

    choose(window->CSICombo, "09 91 00");

    EXPECT_EQ(runs(), std::vector<std::string>{kCsiCall + "|ACC-1|09 91 00"});
    // The call comes first. The re-read keeps the CSI ordering the header click chose, for both
    // the journal grid and the code list, while load statements 3 and 4 go unchanged.
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          kCsiCall, requery("ORDER BY [JournalDate] ASC", "ORDER BY [CSI] ASC")[0],
                          "SELECT * FROM VW_GLJStats", "SELECT * FROM GLJ_CodeLookup ORDER BY [CSI] ASC",
                          kLoadStatements[3], kLoadStatements[4]}));
    EXPECT_EQ(serverRows("SELECT CSI FROM JournalCode WHERE JournalID = 'ACC-1'"),
              std::vector<std::string>{"09 91 00"});
    EXPECT_EQ(currentCode(), "ACC-1");
    // The new CSI code moved ACC-1, and the current row follows its key rather than its old
    // position.
    EXPECT_NE(window->GLJCodeList->row(), before);
    EXPECT_EQ(window->GLJCodeList->row(), rowOf(window->GLJCodeList, 2, "ACC-1"));
    EXPECT_EQ(window->CSICombo->text(), "09 91 00");

    // A key with a quote reaches the server intact, and so does the vendor.
    clickRow(window->GLJCodeList, rowOf(window->GLJCodeList, 2, "ACC'2"));
    choose(window->VendorCombo, "U0001");
    EXPECT_EQ(runs(), std::vector<std::string>{kVendorCall + "|ACC'2|U0001"});
    // The quote is doubled only in this check query.
    EXPECT_EQ(serverRows("SELECT VendID FROM JournalCode WHERE JournalID = 'ACC''2'"),
              std::vector<std::string>{"U0001"});
    EXPECT_EQ(currentCode(), "ACC'2");
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(dialogs.busy);
}

TEST_F(GLWindow, AChoiceEqualToTheCodesValueOrToANullOneSendsNothing) {
    // REV-1 holds its vendor as u0001: the list's U0001 is the same.
    clickRow(window->GLJCodeList, rowOf(window->GLJCodeList, 2, "REV-1"));
    // Clears the recorded statements.
    sent();
    handovers = 0;
    choose(window->VendorCombo, "U0001");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(handovers, 0);

    // Replaces the code lookup view so that every code's CSI reads as NULL.
    UtilitySchemaDriver nullCsi(folder.path());
    nullCsi.replaceView("GLJ_CodeLookup",
                        "SELECT ActiveStatus, Code, JournalID, NULL AS CSI, VendID, 0 AS Debit, 0 AS Credit "
                        "FROM JournalCode");
    recordUtilityCalls(nullCsi);
    // Reads again, so the window holds the NULL values.
    click(window->CmdBtn[2]);
    sent();
    // A choice against a NULL value sends nothing.
    choose(window->CSICombo, "03 30 00");
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(GLWindow, AnEmptyTextAssignsNoneAndBlanksAroundAChoiceAreNotSent) {
    clickRow(window->GLJCodeList, rowOf(window->GLJCodeList, 2, "ACC'2"));
    sent();
    for (ui::DropDown* combo : {window->CSICombo, window->VendorCombo}) {
        // An empty text confirmed with Return assigns: the CSI call binds "None" and the vendor
        // call binds an empty value.
        combo->editor()->clear();
        QTest::keyClick(combo->editor(), Qt::Key_Return);
    }
    EXPECT_EQ(runs(), (std::vector<std::string>{kCsiCall + "|ACC'2|None", kVendorCall + "|ACC'2|"}));
    // The row reads "None" for CSI and an empty vendor, joined by '|'.
    EXPECT_EQ(serverRows("SELECT CSI, VendID FROM JournalCode WHERE JournalID = 'ACC''2'"),
              std::vector<std::string>{"None|"});

    // UpdateCSI is called directly on a padded text, and the trimmed "01 11 00" is what gets
    // bound.
    window->CSICombo->setText("  01 11 00 ");
    window->UpdateCSI();
    EXPECT_EQ(runs(), std::vector<std::string>{kCsiCall + "|ACC'2|01 11 00"});
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(GLWindow, ATypedTextThatNamesNoEntryIsRefused) {
    clickRow(window->GLJCodeList, rowOf(window->GLJCodeList, 2, "ACC'2"));
    sent();
    // "99" is typed after the current "03 30 00", giving a text that names no entry.
    QTest::keyClicks(window->CSICombo->editor(), "99");
    QTest::keyClick(window->CSICombo->editor(), Qt::Key_Return);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(
        dialogs.boxes[0].prompt,
        "\"03 30 0099\" is not in the CSI code list. Choose a CSI code from the list, or empty the text to "
        "assign none.");
    EXPECT_EQ(dialogs.boxes[0].title, "System Information");
    EXPECT_TRUE(sent().empty());
    // The refused text is put back to the code's current value.
    EXPECT_EQ(window->CSICombo->text(), "03 30 00");

    // A text the list completes is a choice.
    window->VendorCombo->editor()->clear();
    // "1000" is typed, Alt+Down opens the list, Down selects an entry and Return chooses it. The
    // entry 10002 is bound, not the typed text.
    QTest::keyClicks(window->VendorCombo->editor(), "1000");
    QTest::keyClick(window->VendorCombo->editor(), Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(window->VendorCombo->listView(), Qt::Key_Down);
    QTest::keyClick(window->VendorCombo->listView(), Qt::Key_Return);
    EXPECT_EQ(runs(), std::vector<std::string>{kVendorCall + "|ACC'2|10002"});
}

// Multi-select mode: every selected code gets the value, without comparing, all in one batch; a
// blank key gets its warning and is left out; the list then stands on its first row.
TEST_F(GLWindow, InMultiSelectModeEverySelectedCodeGetsTheChoice) {
    click(window->ChkMultiSel01);
    // The blank key "  " is part of the selection.
    for (const char* code : {"ACC'2", "  ", "ACC-1", "REV-1"})
        clickRow(window->GLJCodeList, rowOf(window->GLJCodeList, 2, code));
    sent();
    choose(window->CSICombo, "03 30 00");
    // Three calls in click order, with the blank key left out.
    EXPECT_EQ(runs(), (std::vector<std::string>{kCsiCall + "|ACC'2|03 30 00", kCsiCall + "|ACC-1|03 30 00",
                                                kCsiCall + "|REV-1|03 30 00"}));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].prompt, kBlankKey);
    // One CSI statement and then the full re-read.
    std::vector<std::string> expected = {kCsiCall};
    expected.insert(expected.end(), kLoadStatements.begin(), kLoadStatements.end());
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(serverRows("SELECT JournalID FROM JournalCode WHERE CSI = '03 30 00' ORDER BY JournalID"),
              (std::vector<std::string>{"ACC'2", "ACC-1", "REV-1"}));
    // Afterwards the list stands on row 0 with nothing selected.
    EXPECT_EQ(window->GLJCodeList->row(), 0);
    EXPECT_EQ(window->GLJCodeList->selectedCount(), 0);

    // None selected: nothing is sent, all is read again.
    choose(window->VendorCombo, "10002");
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(sent(), kLoadStatements);
}

TEST_F(GLWindow, ARefusedAssignmentShowsTheServersTextAndReadsNothing) {
    clickRow(window->GLJCodeList, rowOf(window->GLJCodeList, 2, "ACC-1"));
    // Removing the vendor makes the server refuse the assignment.
    serverExecute("DELETE FROM GLVendor WHERE Vendor_ID = '10002'");
    sent();
    choose(window->VendorCombo, "10002");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].prompt, "Procedure SPBV_VendorGLJCodeLookup: unknown vendor '10002'");
    // The box is titled by the drop list.
    EXPECT_EQ(dialogs.boxes[0].title, "Vendor Drop List");
    // Only the call went out. There was no re-read.
    EXPECT_EQ(sent(), std::vector<std::string>{kVendorCall});
    EXPECT_FALSE(dialogs.busy);
}

TEST_F(GLWindow, TheAPAFilterIsTheServersAndTheWindowShowsIt) {
    sent();
    // CmdBtn[5] sets the filter to 0, which the label shows as "Excluded".
    click(window->CmdBtn[5]);
    std::vector<std::string> expected = {"SPBV_SetGLJQuickFilter 0"};
    expected.insert(expected.end(), kLoadStatements.begin(), kLoadStatements.end());
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(serverRows("SELECT GLJQuickFilter FROM Setting"), std::vector<std::string>{"0"});
    const auto journals = shown(window->GLJGrid, 3);
    // With APA entries left out, 6 journals remain, and the first total shows 6.
    EXPECT_EQ(std::count(journals.begin(), journals.end(), "APA-1"), 0);
    EXPECT_EQ(journals.size(), 6u);
    EXPECT_EQ(window->lblAPAStatus->text(), "Excluded");
    EXPECT_EQ(shownTotals()[0], "6");

    // Each click sends, whatever the server holds.
    for (int i = 0; i < 2; ++i) click(window->CmdBtn[6]);
    const auto calls = sent();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SPBV_SetGLJQuickFilter 1"), 2);
    EXPECT_EQ(window->lblAPAStatus->text(), "Included");
    EXPECT_TRUE(dialogs.boxes.empty());

    // Another clerk's setting shows at the next reading.
    serverExecute("UPDATE Setting SET GLJQuickFilter = 0");
    // A re-read shows the value the server now holds.
    click(window->CmdBtn[2]);
    EXPECT_EQ(window->lblAPAStatus->text(), "Excluded");
}

// The batch takes what the filter shows; once it is made the lists are read again, so its records
// leave the grid. A batch not made reads nothing.
TEST_F(GLWindow, TheBatchTakesWhatTheFilterShowsAndItsRecordsLeaveTheLists) {
    // The filter excludes APA first, so the batch takes what that filter shows.
    click(window->CmdBtn[5]);
    sent();
    // On Cancel a second box tells the user, and only the batch status view is read.
    dialogs.answers = {ui::Answer::Cancel};
    click(window->CmdBtn[7]);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].prompt, "Create Solomon GLJ Batch, Are You Sure?");
    EXPECT_EQ(dialogs.boxes[1].prompt, "User Cancelled, GLJ Batch Will Not Be Created");
    EXPECT_EQ(dialogs.boxes[1].title, "System Administration");
    EXPECT_EQ(dialogs.boxes[1].buttons, ui::Buttons::Ok);
    EXPECT_EQ(sent(), std::vector<std::string>{"SELECT * FROM VW_GLJGetBatchStatus"});

    // Cleared so that box indices start again at 0.
    dialogs.boxes.clear();
    dialogs.answers = {ui::Answer::Ok};
    click(window->CmdBtn[7]);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].prompt, "GLJ Batch Created, Please check Solomon for confirmation.");
    std::vector<std::string> expected = {"SELECT * FROM VW_GLJGetBatchStatus", "SPBV_GLJ2PChargeEntry"};
    expected.insert(expected.end(), kLoadStatements.begin(), kLoadStatements.end());
    EXPECT_EQ(sent(), expected);
    // Active records of active codes, APA entries left out: those of ACC'2.
    EXPECT_EQ(serverRows("SELECT ExcelRow FROM AutoBatchDetail ORDER BY ExcelRow"),
              (std::vector<std::string>{"6", "7"}));
    // Records 6 and 7 leave the grid, and 4 rows remain.
    const auto listed = shown(window->GLJGrid, 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "6") + std::count(listed.begin(), listed.end(), "7"),
              0);
    EXPECT_EQ(listed.size(), 4u);
}
