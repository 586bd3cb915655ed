#include "StatusFixture.h"

#include <QAction>

#include <ostream>

namespace {

struct TaskCase {
    const char* name;
    int task;                             // index of the "Follow-up Tasks" item
    const char* setup;                    // behind the window before the task, or nullptr
    const char* choice;                   // typed into the batch drop-down
    std::vector<ui::Answer> answers;      // to the boxes, in order
    std::vector<ExpectedBox> boxes;       // every box, in order
    std::vector<std::string> database;    // sent on the utility database by the task itself
    std::vector<std::string> connection;  // sent on the utility connection
    bool rereads;                         // the figures and the batch list are read again
    std::vector<std::string> listed;      // the batches listed afterwards, with their state
    bool listOpen = false;                // the drop-down's list is open afterwards
};

void PrintTo(const TaskCase& c, std::ostream* os) {
    *os << c.name;
}

const ExpectedBox kPOPrompt{"Create Solomon PO Batch, Are You Sure?", "System Confirmation Needed"};
const ExpectedBox kPostPrompt{
    "Run Auto-Batch Post Processing and update PO Commitment Structure? Are you Sure",
    "System Confirmation Needed"};
const ExpectedBox kNoBatchToProcess{
    "Please select a valid batch number for this procedure, use the drop box below...", "Batch ID Invalid"};
const std::vector<std::string> kBefore = {"000102|Open", "000101|Closed"};
const std::vector<std::string> kPosted = {"000102|Closed", "000101|Closed"};

// One line per case reads best as a table.
// clang-format off
const TaskCase kTasks[] = {
    {"ResyncConfirmed", 0, nullptr, "", {ui::Answer::Ok},
     {{"Re-Sync AP Distribution to Solomon? Are you Sure", "System Confirmation Needed"}}, {},
     {"SPBV_ReSyncAPDist"}, true, kBefore},
    {"ResyncCancelled", 0, nullptr, "", {ui::Answer::Cancel},
     {{"Re-Sync AP Distribution to Solomon? Are you Sure", "System Confirmation Needed"}}, {},
     {}, true, kBefore},
    {"POBatchCreated", 1, nullptr, "", {ui::Answer::Ok},
     {kPOPrompt, {"PO Batch Created, Please check Solomon for confirmation.", "System Administration"}},
     {"SELECT * FROM VW_GetBatchStatus", "SPBV_AP2PJChargeEntry"}, {}, true,
     {"000103|Open", "000102|Open", "000101|Closed"}},
    {"POBatchCancelled", 1, nullptr, "", {ui::Answer::Cancel},
     {kPOPrompt, {"User Cancelled, PO Batch Will Not Be Created", "System Administration"}},
     {"SELECT * FROM VW_GetBatchStatus"}, {}, true, kBefore},
    {"POBatchWithNothingMarked", 1, "UPDATE APDist SET Mark = ''", "", {},
     {{"No Marked AP Batch Records, Solomon PO Batch Will Not Be Created", "System Administration"}},
     {"SELECT * FROM VW_GetBatchStatus"}, {}, true, kBefore},
    {"EISBatchExistsAlready", 2, nullptr, "", {},
     {{"EIS Batch Already Exist, Function Aborted.", "System Administration"}},
     {"SELECT * FROM VW_EISGetBatchStatus"}, {}, true, kBefore},
    {"PostProcessingConfirmed", 3, nullptr, "000102", {ui::Answer::Ok}, {kPostPrompt}, {},
     {"SPBV_SetPOAfterPCEBatch '000102',1"}, true, kPosted},
    {"PostProcessingCancelled", 3, nullptr, "000102", {ui::Answer::Cancel}, {kPostPrompt}, {},
     {}, false, kBefore},
    {"PostProcessingWithoutABatch", 3, nullptr, "", {}, {kNoBatchToProcess}, {}, {}, false, kBefore, true},
    {"PostProcessingWithBlanksOnly", 3, nullptr, "   ", {}, {kNoBatchToProcess}, {}, {}, false, kBefore, true},
    {"PostProcessingKeepsBlanksAroundTheId", 3, nullptr, " 000102 ", {ui::Answer::Ok}, {kPostPrompt}, {},
     {"SPBV_SetPOAfterPCEBatch ' 000102 ',1"}, true, kPosted},
    {"PostProcessingOfAnIdTheServerDoesNotKnow", 3, nullptr, "0001'02", {ui::Answer::Ok},
     {kPostPrompt,
      {"Procedure SPBV_SetPOAfterPCEBatch: unknown batch '0001'02'", "Run Auto Batch Post Processing Tasks"}},
     {}, {"SPBV_SetPOAfterPCEBatch '0001''02',1"}, false, kBefore},
    {"PostProcessingOfAClosedBatch", 3, nullptr, "000101", {ui::Answer::Ok},
     {kPostPrompt,
      {"Procedure SPBV_SetPOAfterPCEBatch: batch 000101 has been post-processed already",
       "Run Auto Batch Post Processing Tasks"}},
     {}, {"SPBV_SetPOAfterPCEBatch '000101',1"}, false, kBefore},
};
// clang-format on

class StatusTask : public StatusWindow, public ::testing::WithParamInterface<TaskCase> {};

}  // namespace

// Each task shows its boxes and sends its calls. Whatever it changed shows at once: the figures
// and the list are read again after every task that ran, so that another clerk's work since the
// window opened shows too; a task refused or not run changes nothing.
TEST_P(StatusTask, ShowsItsBoxesSendsItsCallsAndThenTheServersState) {
    const TaskCase& c = GetParam();
    // Another clerk's record arrives after the window read its figures.
    serverExecute(
        "INSERT INTO APDist (RecordID, Vendor, Project, Invoice, Clean_Invoice, SumAmount, PO) VALUES "
        "(5, 'AP3', '24-104', 'INV-5', 'INV-5', 2, 'PO-5')");
    if (c.setup) serverExecute(c.setup);
    const std::vector<std::string> shownBefore = shownFigures();
    ASSERT_NE(shownBefore, serverFigures());
    const std::vector<std::string> batchesBefore = serverRows("SELECT * FROM AutoBatch ORDER BY Batch_Id");
    if (*c.choice) QTest::keyClicks(window->BatchListDrop->editor(), c.choice);
    ASSERT_EQ(window->BatchListDrop->text(), c.choice);
    sentOnDatabase();
    dialogs.answers.assign(c.answers.begin(), c.answers.end());

    window->APTasks[c.task]->trigger();

    ASSERT_EQ(dialogs.boxes.size(), c.boxes.size());
    for (std::size_t i = 0; i < c.boxes.size(); ++i) {
        EXPECT_EQ(dialogs.boxes[i].prompt.toStdString(), c.boxes[i].prompt) << i;
        EXPECT_EQ(dialogs.boxes[i].title.toStdString(), c.boxes[i].title) << i;
        EXPECT_FALSE(dialogs.boxes[i].busyWhenShown) << i;
    }
    EXPECT_EQ(sentOnConnection(), c.connection);
    std::vector<std::string> database = c.database;
    if (c.rereads) database.insert(database.end(), {kStatusStatement, kListStatement});
    EXPECT_EQ(sentOnDatabase(), database);
    EXPECT_EQ(shownFigures(), c.rereads ? serverFigures() : shownBefore);
    EXPECT_EQ(listedBatches(), c.listed);
    if (c.rereads)
        EXPECT_EQ(listedBatches(),
                  serverRows("SELECT Batch_Id, Status FROM VW_AutoBatchList ORDER BY Batch_Id DESC"));
    else
        EXPECT_EQ(serverRows("SELECT * FROM AutoBatch ORDER BY Batch_Id"), batchesBefore);
    EXPECT_EQ(window->BatchListDrop->isDroppedDown(), c.listOpen);
    EXPECT_EQ(window->BatchListDrop->text(), c.choice);
    EXPECT_FALSE(dialogs.busy);
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(FollowUpTasks, StatusTask, ::testing::ValuesIn(kTasks),
                         [](const ::testing::TestParamInfo<TaskCase>& task) { return task.param.name; });
