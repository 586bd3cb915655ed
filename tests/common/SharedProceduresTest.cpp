/*
 * Tests shared procedures that ask through dialogs and send statements to the utility database.
 * SetUp builds the server's databases in a temp folder and sets common::globals().UtilityDb
 * directly, through a RecordingDriver that wraps LoggingServer. Every statement sent is recorded
 * in recorder.statements, and SPBV_SwitchGroupItems writes its arguments to CallLog. SetUp clears
 * the recording after creating CallLog, so each test sees only its own statements. The members are
 * declared folder, then server, then recorder, because each is built from the one before it.
 */
#include "common/Common.h"
#include "db/Error.h"
#include "server/EmbeddedServer.h"
#include "support/RecordingDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/UtilitySchemaDriver.h"

#include <gtest/gtest.h>

#include <optional>

using ui::Answer;

namespace {

// Utility sessions whose SPBV_SwitchGroupItems logs the arguments it receives.
struct LoggingServer : UtilitySchemaDriver {
    // Adds the procedure with an integer, integer and text signature. Its body inserts the three
    // arguments as Mode, Id and Locator and returns an empty record set.
    explicit LoggingServer(const std::filesystem::path& folder) : UtilitySchemaDriver(folder) {
        schema.procedures.add({"SPBV_SwitchGroupItems",
                               {server::ArgType::Integer, server::ArgType::Integer, server::ArgType::Text},
                               [](server::ProcedureContext& c, const std::vector<db::Value>& args) {
                                   c.run("INSERT INTO CallLog VALUES (?1, ?2, ?3)", args);
                                   return db::RecordSet();
                               }});
    }
};

class SharedProcedures : public ::testing::Test {
protected:
    void SetUp() override {
        server::createDatabases(folder.path());
        // The handle is opened without StartUp, so no data sources or credentials are involved.
        common::globals().UtilityDb = db::Database::open(recorder, "ODBC;DSN=BOVANEL_03;Database=VESK_UTIL");
        common::UtilityDb().execute("CREATE TABLE CallLog (Mode INTEGER, Id INTEGER, Locator TEXT)");
        recorder.statements.clear();
    }
    // UtilityDb is the only global SetUp sets, so it is the only one reset.
    void TearDown() override { common::globals().UtilityDb.reset(); }

    db::RecordSet callLog() { return common::UtilityDb().openRecordSet("SELECT * FROM CallLog"); }

    TempFolder folder;
    ScriptedDialogs dialogs;
    LoggingServer server{folder.path()};
    RecordingDriver recorder{server};
};

}  // namespace

TEST_F(SharedProcedures, ConfirmActionAsksWithCancelAsDefault) {
    struct Case {
        std::optional<Answer> answer;
        bool expected;
    };
    // With no queued answer (nullopt) the box counts as refused, just like Cancel. Default button
    // 2 is the Cancel the test name refers to.
    for (const Case& c : {Case{Answer::Ok, true}, Case{Answer::Cancel, false}, Case{std::nullopt, false}}) {
        dialogs.boxes.clear();
        if (c.answer) dialogs.answers.push_back(*c.answer);
        EXPECT_EQ(common::ConfirmAction("Stamp Group Now ?"), c.expected);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].prompt, "Stamp Group Now ?");
        EXPECT_EQ(dialogs.boxes[0].title, "System Confirmation Needed");
        EXPECT_EQ(dialogs.boxes[0].buttons, ui::Buttons::OkCancel);
        EXPECT_EQ(dialogs.boxes[0].defaultButton, 2);
    }
}

TEST_F(SharedProcedures, CountRecordsReadsTheFirstFieldAndReportsFailures) {
    common::UtilityDb().execute("INSERT INTO CallLog VALUES (1,1,'a'),(2,2,'b'),(3,3,'c')");
    struct Case {
        const char* statement;
        std::int32_t expected;
        const char* boxMentions;  // nullptr: no box
    };
    // A NULL count reads as 0 with no box. A failing statement, an empty result and a negative
    // count each return 0 and show a box naming the cause.
    const Case cases[] = {
        {"SELECT COUNT(*) FROM CallLog", 3, nullptr},
        {"SELECT NULL", 0, nullptr},
        {"SELECT COUNT(*) FROM NoSuchView", 0, "NoSuchView"},
        {"SELECT Mode FROM CallLog WHERE Mode > 5", 0, "No current record"},
        {"SELECT -1", 0, "-1"},
    };
    for (const Case& c : cases) {
        dialogs.boxes.clear();
        EXPECT_EQ(common::CountRecords(common::UtilityDb(), c.statement), c.expected) << c.statement;
        if (!c.boxMentions) {
            EXPECT_TRUE(dialogs.boxes.empty()) << c.statement;
            continue;
        }
        ASSERT_EQ(dialogs.boxes.size(), 1u) << c.statement;
        EXPECT_EQ(dialogs.boxes[0].title, "Error Counting Records!");
        EXPECT_EQ(dialogs.boxes[0].buttons, ui::Buttons::Ok);
        EXPECT_TRUE(dialogs.boxes[0].prompt.contains(c.boxMentions)) << dialogs.boxes[0].prompt.toStdString();
    }
}

// Null and empty text read as 0. Decimals round half to even, so 12.5 gives 12 and 13.5 gives 14.
// The accepted range is 0 to 2147483647. A negative value, non-numeric text and 2147483648 throw
// db::Error.
TEST(ZeroPrefixedLong, ReadsAsTheDigitZeroFollowedByTheValue) {
    EXPECT_EQ(common::ZeroPrefixedLong(db::Value()), 0);
    EXPECT_EQ(common::ZeroPrefixedLong(db::Value(12)), 12);
    EXPECT_EQ(common::ZeroPrefixedLong(db::Value("")), 0);
    EXPECT_EQ(common::ZeroPrefixedLong(db::Value(db::Decimal::parse("12.5"))), 12);
    EXPECT_EQ(common::ZeroPrefixedLong(db::Value(db::Decimal::parse("13.5"))), 14);
    EXPECT_EQ(common::ZeroPrefixedLong(db::Value(2147483647)), 2147483647);
    for (const db::Value& bad : {db::Value(-1), db::Value("abc"), db::Value(std::int64_t{2147483648})})
        EXPECT_THROW(common::ZeroPrefixedLong(bad), db::Error) << bad.toString();
}

TEST_F(SharedProcedures, SwitchGroupItemsConfirmsThenSendsOneCall) {
    struct Case {
        std::int16_t mode;
        std::int16_t id;
        std::string locator;
        Answer answer;
        const char* prompt;     // nullptr: no box
        const char* statement;  // nullptr: nothing sent
    };
    // Mode 3 sends id 0 and an empty locator whatever it is given. A quote in the locator is
    // doubled, and text that looks like SQL is sent as a single string literal. Cancel sends
    // nothing. Modes 0 and 4 show no box and send nothing.
    const Case cases[] = {
        {3, 9, "ignored", Answer::Ok, "UnHide All Previously Hidden Items?", "SPBV_SwitchGroupItems 3,0,''"},
        {2, 17, "200101|CN|ADJ'01|4", Answer::Ok, "Hide Selected Item from Group ?",
         "SPBV_SwitchGroupItems 2,17,'200101|CN|ADJ''01|4'"},
        {1, -5, "x; DELETE FROM CallLog --", Answer::Ok, "UnHide in Stamping Group?",
         "SPBV_SwitchGroupItems 1,-5,'x; DELETE FROM CallLog --'"},
        {1, 4, "loc", Answer::Cancel, "UnHide in Stamping Group?", nullptr},
        {3, 0, "", Answer::Cancel, "UnHide All Previously Hidden Items?", nullptr},
        {0, 1, "loc", Answer::Ok, nullptr, nullptr},
        {4, 1, "loc", Answer::Ok, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.locator);
        common::UtilityDb().execute("DELETE FROM CallLog");
        recorder.statements.clear();
        dialogs.boxes.clear();
        // Each case queues exactly its own answer and resets the busy counter, so the counts below
        // belong to this call alone.
        dialogs.answers = {c.answer};
        dialogs.busyChanges = 0;
        common::SwitchGroupItems(c.mode, c.id, c.locator);
        const std::vector<std::string> sent = recorder.statements;

        ASSERT_EQ(dialogs.boxes.size(), c.prompt ? 1u : 0u);
        if (c.prompt) {
            EXPECT_EQ(dialogs.boxes[0].prompt, c.prompt);
            // The confirmation appears before the busy state is turned on.
            EXPECT_FALSE(dialogs.boxes[0].busyWhenShown);
        }
        const db::RecordSet log = callLog();
        if (!c.statement) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(log.rowCount(), 0u);
            continue;
        }
        EXPECT_EQ(sent, std::vector<std::string>{c.statement});
        ASSERT_EQ(log.rowCount(), 1u);
        EXPECT_EQ(log.value(0, "Mode").integer(), c.mode);
        // For mode 3 the logged locator is empty, because the call sent ''.
        EXPECT_EQ(log.value(0, "Locator").text(), c.mode == 3 ? "" : c.locator);
        // The busy state is turned on once and off once around the call, and it ends off.
        EXPECT_EQ(dialogs.busyChanges, 2);
        EXPECT_FALSE(dialogs.busy);
    }
}
