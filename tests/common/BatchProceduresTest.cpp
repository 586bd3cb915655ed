/*
 * Tests the batch-creating and re-sync functions of the common code against an embedded server.
 * ScriptedBatchServer replaces each kind's status view with a query on a StatusCase table, and
 * each creating procedure with one that logs to CallLog and can fail. Two recording drivers
 * capture what goes through the utility database and what goes through the utility connection.
 * Each case fills StatusCase, scripts the dialog answers, runs the kind's create function, and
 * checks its message, the statements sent, the logged calls and the boxes shown. The last test
 * runs the server's real objects instead.
 */
#include "common/Common.h"
#include "server/EmbeddedServer.h"
#include "server/Schema.h"
#include "support/RecordingDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/UtilitySchemaDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using ui::Answer;

namespace {

// One batch kind: its name in messages and in StatusCase, the status view and procedure it must
// use, and the function under test.
struct Kind {
    const char* name;
    const char* view;
    const char* procedure;
    std::function<QString()> create;
};
const Kind kPO{"PO", "VW_GetBatchStatus", "SPBV_AP2PJChargeEntry", common::CreatePOBatch};
const Kind kEIS{"EIS", "VW_EISGetBatchStatus", "SPBV_AP2EISChargeEntry", common::CreateEISBatch};
const Kind kGLJ{"GLJ", "VW_GLJGetBatchStatus", "SPBV_GLJ2PChargeEntry", common::CreateGLJBatch};

// Utility sessions whose status views show the row a test puts into StatusCase for the kind, and
// whose creating procedures log their call, or refuse it when the row says so.
struct ScriptedBatchServer : UtilitySchemaDriver {
    explicit ScriptedBatchServer(const std::filesystem::path& folder) : UtilitySchemaDriver(folder) {
        for (const Kind* k : {&kPO, &kEIS, &kGLJ}) {
            // Each view reads only its own kind's row, so an empty StatusCase gives an empty view.
            replaceView(k->view,
                        std::string("SELECT ExistingBatches, MarkedDetails FROM StatusCase WHERE Kind = '") +
                            k->name + "'");
            const std::string kind = k->name;
            schema.procedures.add(
                {k->procedure, {}, [kind](server::ProcedureContext& c, const std::vector<db::Value>&) {
                     // The call is logged before the refusal check, yet the refused cases expect
                     // an empty log, so a failed call's insert must not remain.
                     c.run("INSERT INTO CallLog VALUES (?1)", {kind});
                     if (c.scalar("SELECT Refuse FROM StatusCase WHERE Kind = ?1", {kind}) == db::Value(1))
                         c.fail("the ledger is closed for the night");
                     return db::RecordSet();
                 }});
        }
        // The re-sync procedure reads no table and only logs its call.
        schema.procedures.add(
            {"SPBV_ReSyncAPDist", {}, [](server::ProcedureContext& c, const std::vector<db::Value>&) {
                 c.run("INSERT INTO CallLog VALUES ('re-sync')");
                 return db::RecordSet();
             }});
    }
};

class BatchProcedures : public ::testing::Test {
protected:
    // The members are built before SetUp runs, so it creates the databases and the two tables and
    // points the globals' utility database and connection at the two recorders.
    void SetUp() override {
        server::createDatabases(folder.path());
        server::EmbeddedSession utility(folder.path(), server::DatabaseId::Utility);
        utility.execute(
            "CREATE TABLE StatusCase (Kind TEXT, ExistingBatches INTEGER, MarkedDetails INTEGER, "
            "Refuse INTEGER)");
        utility.execute("CREATE TABLE CallLog (What TEXT)");
        common::Globals& g = common::globals();
        g.UtilityDb = db::Database::open(databaseRecorder, "ODBC;DSN=BOVANEL_03;Database=VESK_UTIL");
        g.UtilityConnection = std::make_unique<db::Connection>(connectionRecorder);
        g.UtilityConnection->setConnectionString("Driver={SQL Server};Database=VESK_UTIL;");
        g.UtilityConnection->open();
    }
    void TearDown() override {
        // The globals outlive the fixture, so they are reset before the server and recorders they
        // refer to are destroyed.
        common::globals().UtilityDb.reset();
        common::globals().UtilityConnection.reset();
    }

    std::vector<std::string> calls() {
        // This read goes through the database recorder too, so each test checks recorded
        // statements before it calls calls().
        const db::RecordSet rs = common::UtilityDb().openRecordSet("SELECT What FROM CallLog");
        std::vector<std::string> out;
        for (std::size_t r = 0; r < rs.rowCount(); ++r) out.push_back(rs.value(r, 0).toString());
        return out;
    }

    // Declaration order is construction order: the folder comes first, then the server on its
    // path, then the recorders on the server.
    TempFolder folder;
    ScriptedDialogs dialogs;
    ScriptedBatchServer server{folder.path()};
    RecordingDriver databaseRecorder{server};
    RecordingDriver connectionRecorder{server};
};

}  // namespace

TEST_F(BatchProcedures, DecideAskCreateAndReportAsTheStatusViewSays) {
    enum class Prompt { None, Ok, Cancel, Enter };
    struct Case {
        const char* what;
        const Kind& kind;
        bool row;  // the status view has a row
        std::optional<int> existing, marked;
        bool refuse;    // the creating procedure fails
        Prompt prompt;  // the creation prompt shows, and how the user answers it
        const char* message;
        const char* errorBox;  // what the kind's error box says, if it shows
    };
    // clang-format off
    const Case cases[] = {
        {"marked and none existing, OK", kPO, true, 0, 5, false, Prompt::Ok,
         "PO Batch Created, Please check Solomon for confirmation.", nullptr},
        {"marked and one existing", kPO, true, 1, 5, false, Prompt::None,
         "PO Batch Already Exist, Function Aborted.", nullptr},
        {"nothing marked, existing do not matter", kEIS, true, 3, 0, false, Prompt::None,
         "No Marked AP Batch Records, Solomon EIS Batch Will Not Be Created", nullptr},
        {"negative marked", kPO, true, 0, -1, false, Prompt::None, "Batch Will Not Be Created", nullptr},
        {"negative marked and existing", kEIS, true, 4, -1, false, Prompt::None, "Batch Will Not Be Created",
         nullptr},
        {"null marked", kPO, true, 0, std::nullopt, false, Prompt::None, "Batch Will Not Be Created",
         "Invalid use of Null"},
        {"null existing, read first", kEIS, true, std::nullopt, 5, false, Prompt::None,
         "Batch Will Not Be Created", "Invalid use of Null"},
        {"nulls read as 0 for GLJ", kGLJ, true, std::nullopt, std::nullopt, false, Prompt::None,
         "No Marked AP Batch Records, Solomon GLJ Batch Will Not Be Created", nullptr},
        {"null existing reads as 0 for GLJ", kGLJ, true, std::nullopt, 2, false, Prompt::Ok,
         "GLJ Batch Created, Please check Solomon for confirmation.", nullptr},
        {"negative marked is no number for GLJ", kGLJ, true, 0, -1, false, Prompt::None,
         "Batch Will Not Be Created", "0-1"},
        {"user cancels", kPO, true, 0, 5, false, Prompt::Cancel,
         "User Cancelled, PO Batch Will Not Be Created", nullptr},
        {"Enter cancels", kEIS, true, 0, 2, false, Prompt::Enter,
         "User Cancelled, EIS Batch Will Not Be Created", nullptr},
        {"GLJ existing", kGLJ, true, 2, 4, false, Prompt::None,
         "GLJ Batch Already Exist, Function Aborted.", nullptr},
        {"empty status view", kPO, false, 0, 0, false, Prompt::None, "Batch Will Not Be Created", "no row"},
        {"the server refuses the batch", kEIS, true, 0, 3, true, Prompt::Ok, "Batch Will Not Be Created",
         "the ledger is closed for the night"},
    };
    // clang-format on
    const auto literal = [](std::optional<int> n) { return n ? std::to_string(*n) : std::string("NULL"); };
    // Each case starts from empty tables, statements, boxes and answers, so no case sees another's
    // rows or dialogs.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind.name) + ": " + c.what);
        common::UtilityDb().execute("DELETE FROM StatusCase");
        common::UtilityDb().execute("DELETE FROM CallLog");
        // literal writes NULL for an absent count, and a case without a row leaves the view empty.
        if (c.row)
            common::UtilityDb().execute("INSERT INTO StatusCase VALUES ('" + std::string(c.kind.name) +
                                        "', " + literal(c.existing) + ", " + literal(c.marked) + ", " +
                                        (c.refuse ? "1" : "0") + ")");
        databaseRecorder.statements.clear();
        dialogs.boxes.clear();
        dialogs.answers.clear();
        // Only Ok and Cancel queue an answer. Enter queues none and still expects the
        // user-cancelled message, and None expects no prompt at all.
        if (c.prompt == Prompt::Ok) dialogs.answers.push_back(Answer::Ok);
        if (c.prompt == Prompt::Cancel) dialogs.answers.push_back(Answer::Cancel);

        EXPECT_EQ(c.kind.create(), c.message);

        // The procedure is sent whenever the user confirmed, refused or not, and the log holds the
        // kind only when the call ran and was not refused.
        const bool ran = c.prompt == Prompt::Ok;
        std::vector<std::string> sent = {std::string("SELECT * FROM ") + c.kind.view};
        if (ran) sent.push_back(c.kind.procedure);
        EXPECT_EQ(databaseRecorder.statements, sent);
        // Batch creation must never use the utility connection.
        EXPECT_TRUE(connectionRecorder.statements.empty());
        EXPECT_EQ(calls(),
                  ran && !c.refuse ? std::vector<std::string>{c.kind.name} : std::vector<std::string>{});

        std::size_t box = 0;
        // Boxes come in order, the confirmation prompt if any, then the error box if any, and
        // there must be nothing else.
        if (c.prompt != Prompt::None) {
            ASSERT_GT(dialogs.boxes.size(), box);
            EXPECT_EQ(dialogs.boxes[box].prompt,
                      QString("Create Solomon %1 Batch, Are You Sure?").arg(c.kind.name));
            EXPECT_EQ(dialogs.boxes[box].title, "System Confirmation Needed");
            EXPECT_FALSE(dialogs.boxes[box].busyWhenShown);
            ++box;
        }
        if (c.errorBox) {
            ASSERT_GT(dialogs.boxes.size(), box);
            // The error text need only contain the expected fragment, such as the server's
            // refusal.
            EXPECT_TRUE(dialogs.boxes[box].prompt.contains(c.errorBox))
                << dialogs.boxes[box].prompt.toStdString();
            EXPECT_EQ(dialogs.boxes[box].title,
                      QString("Error in Create%1Batch() Procedure").arg(c.kind.name));
            EXPECT_EQ(dialogs.boxes[box].buttons, ui::Buttons::Ok);
            EXPECT_FALSE(dialogs.boxes[box].busyWhenShown);
            ++box;
        }
        EXPECT_EQ(dialogs.boxes.size(), box);
        EXPECT_FALSE(dialogs.busy);
    }
}

TEST_F(BatchProcedures, ResyncRunsOnTheUtilityConnectionOnlyAfterConfirmation) {
    // Cancel runs before Ok so that its pass sees an empty log, and each pass must ask exactly
    // once.
    for (const Answer answer : {Answer::Cancel, Answer::Ok}) {
        connectionRecorder.statements.clear();
        databaseRecorder.statements.clear();
        dialogs.boxes.clear();
        dialogs.answers = {answer};

        common::ResyncAPDistribution();

        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].prompt, "Re-Sync AP Distribution to Solomon? Are you Sure");
        EXPECT_EQ(dialogs.boxes[0].title, "System Confirmation Needed");
        EXPECT_EQ(dialogs.boxes[0].defaultButton, 2);
        // Re-sync sends nothing through the utility database; on Ok its one statement goes through
        // the connection.
        EXPECT_TRUE(databaseRecorder.statements.empty());
        EXPECT_FALSE(dialogs.busy);
        if (answer == Answer::Cancel) {
            EXPECT_TRUE(connectionRecorder.statements.empty());
            EXPECT_TRUE(calls().empty());
        } else {
            EXPECT_EQ(connectionRecorder.statements, std::vector<std::string>{"SPBV_ReSyncAPDist"});
            EXPECT_EQ(calls(), std::vector<std::string>{"re-sync"});
        }
    }
}

// The server's own objects: the marked records become one PO batch, which then blocks the next.
TEST(BatchProceduresOnTheServer, CreateOnePOBatchOfTheMarkedRecords) {
    TempFolder folder;
    ScriptedDialogs dialogs;
    server::createDatabases(folder.path());
    // Here the embedded driver runs the server's own view and procedure with no recorder between.
    server::EmbeddedDriver driver(folder.path());
    common::globals().UtilityDb = db::Database::open(driver, "ODBC;DSN=BOVANEL_03;Database=VESK_UTIL");
    db::Database& utility = common::UtilityDb();
    // Each call inserts one marked record, differing from the others only in its PO.
    const auto markRecord = [&](const char* po) {
        utility.execute(
            std::string("INSERT INTO APDist (Vendor, Project, Invoice, Clean_Invoice, SumAmount, PO, Mark) "
                        "VALUES ('AP1', '24-101', 'INV-1', 'INV-1', 125, '") +
            po + "', 'P')");
    };
    markRecord("PO-1");
    markRecord("PO-2");

    dialogs.answers = {Answer::Ok};
    // Confirmed once, the two marked records become one PO batch with a detail count of 2.
    EXPECT_EQ(common::CreatePOBatch(), "PO Batch Created, Please check Solomon for confirmation.");
    const db::RecordSet batches = utility.openRecordSet("SELECT Kind, Details FROM AutoBatch");
    ASSERT_EQ(batches.rowCount(), 1u);
    EXPECT_EQ(batches.value(0, 0), db::Value("PO"));
    EXPECT_EQ(batches.value(0, 1), db::Value(2));
    // The batched records no longer count as marked, so nothing is left to batch; once another
    // record is marked, the existing batch blocks a new one.
    EXPECT_EQ(common::CreatePOBatch(), "No Marked AP Batch Records, Solomon PO Batch Will Not Be Created");
    markRecord("PO-3");
    EXPECT_EQ(common::CreatePOBatch(), "PO Batch Already Exist, Function Aborted.");
    // Only the first call reached the prompt, so one answer suffices and one box shows in all.
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    // The global is reset before the local driver and folder it uses are destroyed.
    common::globals().UtilityDb.reset();
}
