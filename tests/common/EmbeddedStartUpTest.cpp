/*
 * Checks how start-up builds its connection strings and how it opens handles on the embedded
 * server. The StartUpStrings tests call the string builders on a Globals filled in by hand. The
 * EmbeddedStartUp tests run common::StartUp or common::StartingUp, and these fill the shared
 * common::globals() and its handles. TearDown closes the databases, drops the utility connection
 * and unsets the credential variables, so the next test starts from empty globals. TempFolder
 * holds the demo server, and ScriptedDialogs records each message box so a test can require that
 * none appeared.
 */
#include "common/Common.h"
#include "common/StartingUp.h"
#include "server/DemoData.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class EmbeddedStartUp : public ::testing::Test {
protected:
    // CloseDatabases releases only the three data handles, and the utility connection outlives it
    // (see the first TEST_F). So the utility connection is reset on its own. The variables are
    // unset so that MissingCredentialsAndServerStayEmpty sees an empty UID and PWD.
    void TearDown() override {
        common::CloseDatabases();
        common::globals().UtilityConnection.reset();
        ::unsetenv("BovanelID");
        ::unsetenv("BovanelPWD");
    }
    TempFolder folder;
    ScriptedDialogs dialogs;
};

}  // namespace

// Plain and empty values go in as they are. A value holding ';', '=' or a brace is wrapped in
// braces, with each '}' inside doubled: "p}w;{d" becomes {p}}w;{d}. A value like
// "a;Database=master" therefore stays one Server value and does not add a second Database
// attribute.
TEST(StartUpStrings, QuoteOnlyValuesThatCouldChangeAnAttribute) {
    common::Globals g;
    g.ServerName = "SRV01";
    g.UserId = "clerk";
    g.UserPassword = "plain";
    EXPECT_EQ(common::UtilityConnectionString(g),
              "Driver={SQL Server};Database=VESK_UTIL;Server=SRV01;UID=clerk;PWD=plain;QueryTimeout=0");
    EXPECT_EQ(common::DatabaseConnect("BOVANEL_02", g, "ARVELINE"),
              "ODBC;DSN=BOVANEL_02;UID=clerk;PWD=plain;Database=ARVELINE;LoginTimeout=0");

    g.ServerName = "";
    g.UserId = "";
    g.UserPassword = "";
    EXPECT_EQ(common::UtilityConnectionString(g),
              "Driver={SQL Server};Database=VESK_UTIL;Server=;UID=;PWD=;QueryTimeout=0");

    g.ServerName = "a;Database=master";
    g.UserId = "x=y";
    g.UserPassword = "p}w;{d";
    EXPECT_EQ(common::UtilityConnectionString(g),
              "Driver={SQL Server};Database=VESK_UTIL;Server={a;Database=master};UID={x=y};PWD={p}}w;{d};"
              "QueryTimeout=0");
    EXPECT_EQ(common::DatabaseConnect("BOVANEL_01", g, "HALVERN"),
              "ODBC;DSN=BOVANEL_01;UID={x=y};PWD={p}}w;{d};Database=HALVERN;LoginTimeout=0");
}

// Attributes are separated by '\r' with no separator after the last one, and Trusted_Connection is
// written with an empty value.
TEST(StartUpStrings, DataSourceAttributesAreJoinedByCarriageReturns) {
    EXPECT_EQ(common::DsnAttributes("HALVERN BOVANEL_03", "SRV01", "VESK_UTIL"),
              "Description=HALVERN BOVANEL_03\rOemToAnsi=No\rServer=SRV01\rTrusted_Connection=\r"
              "UseProcForPrepare=No\rDatabase=VESK_UTIL");
}

TEST_F(EmbeddedStartUp, OpensTheFourConnectionsOnTheEmbeddedServer) {
    // Both counts below expect the 500 given here to appear in the source view and in the ledger
    // table.
    server::createDemoServer(folder.path(), {500, 1});
    ::setenv("BovanelID", "clerk", 1);
    ::setenv("BovanelPWD", "s3cret", 1);
    const std::string server = "sqlite:" + folder.path().string();
    // The blanks around the server are trimmed before it is stored, as the ServerName check shows.
    ASSERT_TRUE(common::StartUp("   " + server + "  ", "/opt/bovanel"));

    const common::Globals& g = common::globals();
    EXPECT_EQ(g.ServerName, server);
    EXPECT_EQ(g.AppFolder, "/opt/bovanel");
    EXPECT_EQ(g.SourceDsn + "|" + g.LedgerDsn + "|" + g.UtilityDsn, "BOVANEL_01|BOVANEL_02|BOVANEL_03");
    EXPECT_EQ(g.UtilityDsnDescription, "HALVERN BOVANEL_03");
    EXPECT_EQ(g.UtilityConnection->connectionString(), "Driver={SQL Server};Database=VESK_UTIL;Server=" +
                                                           server + ";UID=clerk;PWD=s3cret;QueryTimeout=0");
    EXPECT_EQ(common::SourceDb().connect(),
              "ODBC;DSN=BOVANEL_01;UID=clerk;PWD=s3cret;Database=HALVERN;LoginTimeout=0");
    // Each of the three data handles is opened with a query time-out of 0.
    for (db::Database* d : {&common::SourceDb(), &common::LedgerDb(), &common::UtilityDb()})
        EXPECT_EQ(d->queryTimeout(), 0);
    EXPECT_EQ(common::SourceDb().openRecordSet("SELECT COUNT(*) FROM VW_BV_GETTRANS").value(0, 0).integer(),
              500);
    EXPECT_EQ(common::LedgerDb().openRecordSet("SELECT COUNT(*) FROM PJTRAN").value(0, 0).integer(), 500);
    EXPECT_TRUE(dialogs.boxes.empty());

    // Closing the databases nulls the three data handles, but the utility connection stays open
    // and still runs statements.
    common::CloseDatabases();
    EXPECT_FALSE(g.SourceDb || g.LedgerDb || g.UtilityDb);
    EXPECT_TRUE(g.UtilityConnection->isOpen());
    EXPECT_NO_THROW(common::UtilityConnection().execute("SELECT 1"));
}

TEST_F(EmbeddedStartUp, MissingCredentialsAndServerStayEmpty) {
    // A blank server makes StartUp throw rather than return false. Even so, the utility connection
    // object already exists with an empty server and empty credentials.
    EXPECT_THROW(common::StartUp("  ", "/opt/bovanel"), std::exception);
    EXPECT_EQ(common::globals().ServerName, "");
    EXPECT_EQ(common::globals().UtilityConnection->connectionString(),
              "Driver={SQL Server};Database=VESK_UTIL;Server=;UID=;PWD=;QueryTimeout=0");
}

// Started on its own thread and finished later, start-up ends as it does in one call: the
// handles open, or the utility connection's failure passes to the caller, with no box either way.
TEST_F(EmbeddedStartUp, StartingUpInTwoHalvesEndsAsStartUpDoes) {
    server::createDemoServer(folder.path(), {500, 1});
    {
        // The block destroys StartingUp before the globals are read, so the handles must outlive
        // the object that opened them.
        common::StartingUp startingUp("sqlite:" + folder.path().string(), "/opt/bovanel");
        EXPECT_TRUE(startingUp.finish());
    }
    EXPECT_EQ(common::globals().AppFolder, "/opt/bovanel");
    EXPECT_EQ(common::SourceDb().openRecordSet("SELECT COUNT(*) FROM VW_BV_GETTRANS").value(0, 0).integer(),
              500);
    EXPECT_NO_THROW(common::UtilityDb().execute("SELECT 1"));
    common::CloseDatabases();
    // This repeats TearDown's clean-up so that the second start begins with no utility connection.
    common::globals().UtilityConnection.reset();

    common::StartingUp missing("  ", "/opt/bovanel");
    EXPECT_THROW(missing.finish(), std::exception);
    // The failure reaches the caller from finish(), and no data handle was opened before it.
    EXPECT_FALSE(common::globals().SourceDb);
    EXPECT_TRUE(dialogs.boxes.empty());
}
