/*
 * Exercises the embedded server through EmbeddedSession and EmbeddedDriver against a temporary
 * folder. The fixture seeds ledger transactions and vendors in one database and projects and
 * purchase orders in another, which the source database's transaction view joins. The tests check
 * the view's column types and its reading of null, empty and blank stamps. They also check that
 * readers do not wait on a writer and that errors keep the engine's text. Further tests cover
 * procedure calls, which must keep their arguments intact and roll back whole, and the copying of
 * a long log back into the server file.
 */
#include "db/Error.h"
#include "server/EmbeddedServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using server::DatabaseId;
using server::EmbeddedSession;

namespace {

class EmbeddedServer : public ::testing::Test {
protected:
    void SetUp() override {
        server::createDatabases(folder.path());
        // The seed rows give User1 as NULL, empty, six blanks and already stamped, and one row has
        // a NULL tr_id08.
        EmbeddedSession ledger(folder.path(), DatabaseId::Arveline);
        ledger.execute(
            "INSERT INTO PJTRAN (fiscalno, system_cd, batch_id, detail_num, amount, project, tr_id01, "
            "tr_id02, "
            "tr_id08, vendor_num, User1) VALUES "
            "('200301','CN','000101',1, 1234.5,'03-101','GPO-1','INV-1','2003-01-07','10001',NULL),"
            "('200301','CN','000101',2, 0.5,'03-101','GPO-1','INV-2','2003-01-08','10001',''),"
            "('200302','PA','ADJ''01',1, -0.01,'03-102','','','2003-02-01','10002','      '),"
            "('200302','AP','000102',1, 0,'03-102','GPO-2','INV-3',NULL,'10002','200302')");
        ledger.execute(
            "INSERT INTO Vendor (VendId, Name) VALUES ('10001','O''Brien Steel Inc.'), ('10002','Atlas "
            "Glass')");
        EmbeddedSession source(folder.path(), DatabaseId::Halvern);
        source.execute(
            "INSERT INTO Project (Project, CIPNo, PrjDescr) VALUES ('03-101','125000-0101','Library Roof'),"
            "('03-102','125000-0102','Arena HVAC')");
        source.execute(
            "INSERT INTO GlobalPO (GlobalPO, RequestNo, TRStatus) VALUES "
            "('GPO-1','RQ-1','R1'),('GPO-2','RQ-2','R2')");
    }

    // Returns the first column of every row as text, writing SQL NULL as "NULL" so that it stays
    // distinct from an empty string.
    std::vector<std::string> column(EmbeddedSession& s, const std::string& sql) {
        const db::RecordSet rs = s.query(sql);
        std::vector<std::string> out;
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            out.push_back(rs.isNull(r, 0) ? "NULL" : rs.value(r, 0).toString());
        return out;
    }

    // Each test gets its own folder, so no rows carry over between tests.
    TempFolder folder;
};

// A procedure that writes, then fails when told to: what it wrote must not stay.
server::DatabaseSchema schemaWithTestProcedure() {
    server::DatabaseSchema schema = server::utilitySchema();
    schema.procedures.add(
        {"SPBV_Test",
         {server::ArgType::Integer, server::ArgType::Text},
         [](server::ProcedureContext& c, const std::vector<db::Value>& args) {
             // Writes before it may fail, so a failing call shows whether this insert is undone.
             c.run("INSERT INTO ServerSetting (Name, Value) VALUES (?1, ?2)", {"arg", args[1]});
             if (args[0].integer() == 1) c.fail("told to fail");
             // Returns what was stored, so a test can compare the argument as it arrived.
             return c.query("SELECT Value FROM ServerSetting WHERE Name = 'arg'");
         }});
    return schema;
}

}  // namespace

TEST_F(EmbeddedServer, TransactionViewJoinsSourceAndLedgerWithTypedColumns) {
    EmbeddedSession source(folder.path(), DatabaseId::Halvern);
    const db::RecordSet rs =
        source.query("SELECT * FROM VW_BV_GETTRANS WHERE GLOBALPO = 'GPO-1' ORDER BY [DETAIL_NUM]");
    // Two ledger rows carry GPO-1; ordering by DETAIL_NUM puts detail 1 first.
    ASSERT_EQ(rs.rowCount(), 2u);
    EXPECT_EQ(rs.value(0, "VENDORNAME").text(), "O'Brien Steel Inc.");
    EXPECT_EQ(rs.value(0, "CIPNO").text(), "125000-0101");
    EXPECT_EQ(rs.value(0, "TRSTATUS").text(), "R1");
    EXPECT_EQ(rs.field(rs.fieldIndex("AMOUNT")).type, db::Type::Decimal);
    EXPECT_EQ(rs.value(0, "AMOUNT").decimal(), db::Decimal::parse("1234.5"));
    EXPECT_EQ(rs.value(1, "amount").decimal(), db::Decimal::parse("0.5"));
    EXPECT_EQ(rs.value(0, "INVOICEDATE").date(), db::Date::fromYmd(2003, 1, 7));
    EXPECT_EQ(rs.value(0, "DETAIL_NUM").integer(), 1);
    // The first row's four key values, 200301, CN, 000101 and 1, are joined with |.
    EXPECT_EQ(rs.value(0, "RECLOCATOR").text(), "200301|CN|000101|1");
    EXPECT_EQ(rs.fieldCount(), 28u);
}

TEST_F(EmbeddedServer, LedgerUpdateShowsAtOnceInTheView) {
    EmbeddedSession source(folder.path(), DatabaseId::Halvern);
    EmbeddedSession ledger(folder.path(), DatabaseId::Arveline);
    // The qualified name and the doubled quote both pass through translation. execute returns the
    // number of rows changed, here the single PA row.
    EXPECT_EQ(ledger.execute("UPDATE arveline.dbo.PJTRAN SET User1 = '200405' WHERE FISCALNO = '200302' AND "
                             "SYSTEM_CD = 'PA' AND BATCH_ID = 'ADJ''01' AND DETAIL_NUM = 1"),
              1);
    EXPECT_EQ(column(source, "SELECT PERIODSTAMP FROM VW_BV_GETTRANS WHERE BATCH_ID = 'ADJ''01'"),
              std::vector<std::string>{"200405"});
}

TEST_F(EmbeddedServer, StampFiltersReadNullEmptyAndBlanksAsSqlServerDoes) {
    EmbeddedSession source(folder.path(), DatabaseId::Halvern);
    // Matches three rows: detail 1 with NULL, detail 2 with '', and the PA row, whose six blanks
    // compare equal to ''. The AP row, stamped 200302, is left out.
    EXPECT_EQ(column(source,
                     "SELECT DETAIL_NUM FROM VW_BV_GETTRANS WHERE (PERIODSTAMP = '' OR PERIODSTAMP IS NULL) "
                     "ORDER BY FISCALNO, DETAIL_NUM"),
              (std::vector<std::string>{"1", "2", "1"}));
    // Taken in order of fiscal number, system and detail: NULL stays NULL, '' gives 0, '200302'
    // gives 6, and the six blanks trim to 0.
    EXPECT_EQ(
        column(source,
               "SELECT LEN(Trim(PERIODSTAMP)) FROM VW_BV_GETTRANS ORDER BY FISCALNO, SYSTEM_CD, DETAIL_NUM"),
        (std::vector<std::string>{"NULL", "0", "6", "0"}));
}

// A writer holds its turn and SQLite's write lock until it commits; a list still reads at once,
// what was committed before.
TEST_F(EmbeddedServer, ReadersNeverWaitForAWriter) {
    // Opens the server file directly, outside any session, so that it can hold a write transaction
    // open across the reads.
    db::sqlite::Connection writer = server::openServerFile(server::serverFile(folder.path()));
    EmbeddedSession source(folder.path(), DatabaseId::Halvern);
    writer.exec("BEGIN IMMEDIATE; UPDATE PJTRAN SET User1 = '209912' WHERE batch_id = 'ADJ''01'");
    // While the write is uncommitted, the reader sees the committed blanks, of length 0, not
    // 209912.
    EXPECT_EQ(column(source, "SELECT LEN(PERIODSTAMP) FROM VW_BV_GETTRANS WHERE BATCH_ID = 'ADJ''01'"),
              std::vector<std::string>{"0"});
    writer.exec("COMMIT");
    EXPECT_EQ(column(source, "SELECT PERIODSTAMP FROM VW_BV_GETTRANS WHERE BATCH_ID = 'ADJ''01'"),
              std::vector<std::string>{"209912"});
}

TEST_F(EmbeddedServer, ErrorsCarryTheEnginesText) {
    EmbeddedSession source(folder.path(), DatabaseId::Halvern);
    try {
        source.query("SELECT * FROM VW_Missing");
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("VW_Missing"), std::string::npos) << e.what();
    }
    EXPECT_THROW(source.query("SPBV_Unknown 1"), db::Error);
    // A driver pointed at a folder with no server in it throws when a database is opened.
    EXPECT_THROW(server::EmbeddedDriver(folder.path() / "nowhere").open(DatabaseId::Halvern), db::Error);
}

TEST_F(EmbeddedServer, ProcedureCallsRunInOneTransactionWithArgumentsIntact) {
    const server::DatabaseSchema schema = schemaWithTestProcedure();
    EmbeddedSession utility(folder.path(), DatabaseId::Utility, schema);
    const auto settings = [&] { return column(utility, "SELECT Value FROM ServerSetting"); };

    // The quote is doubled, and the ; and DELETE lie inside the string, so they arrive as part of
    // the one text argument and not as a second statement.
    const db::RecordSet rows = utility.query("SPBV_Test 0,'O''Brien; DELETE FROM ServerSetting'");
    ASSERT_EQ(rows.rowCount(), 1u);
    EXPECT_EQ(rows.value(0, 0).text(), "O'Brien; DELETE FROM ServerSetting");
    // Clears the row so that each refused call below can be judged by the table staying empty.
    utility.execute("DELETE FROM ServerSetting");

    const char* refused[] = {
        "SPBV_Test 1,'x'",                             // the body fails after writing
        "SPBV_Test 0,'x'; DELETE FROM ServerSetting",  // a second statement
        "SPBV_Test 0,'x' -- comment",                  // a comment
        "SPBV_Test 0,'x",                              // an unbalanced quote
        "SPBV_Test 0",                                 // too few arguments
        "SPBV_Test 'x',0",                             // wrong types
    };
    for (const char* call : refused) {
        try {
            utility.execute(call);
            ADD_FAILURE() << "accepted: " << call;
        } catch (const db::Error& e) {
            EXPECT_NE(std::string(e.what()).find("SPBV_Test"), std::string::npos)
                << call << " -> " << e.what();
        }
        // Checked after every call, including the first, which inserted a row before failing.
        EXPECT_TRUE(settings().empty()) << call;
    }
}

TEST_F(EmbeddedServer, APreparedCallRunsOncePerRunWithItsValuesBound) {
    const server::DatabaseSchema schema = schemaWithTestProcedure();
    EmbeddedSession utility(folder.path(), DatabaseId::Utility, schema);
    const auto settings = [&] { return column(utility, "SELECT Value FROM ServerSetting"); };

    const auto call = utility.prepare("EXEC SPBV_Test 0, ?");
    for (const char* value : {"O'Brien", "x', 1; DELETE FROM ServerSetting --"}) {
        call->execute({value});
        // Each bound value is stored verbatim, quotes and SQL text included.
        EXPECT_EQ(settings(), std::vector<std::string>{value});
        utility.execute("DELETE FROM ServerSetting");
    }

    const auto both = utility.prepare("SPBV_Test ?,?");
    // The refused value lists are: too few values, too many, text where an integer is due, and the
    // flag that makes the body fail.
    const std::vector<std::vector<db::Value>> refused = {{0}, {0, "x", 1}, {"0", "x"}, {1, "x"}};
    for (const auto& values : refused) {
        try {
            both->execute(values);
            ADD_FAILURE() << "accepted " << values.size() << " values";
        } catch (const db::Error& e) {
            EXPECT_NE(std::string(e.what()).find("SPBV_Test"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(settings().empty());
    }
    // Without values a marker is no argument.
    EXPECT_THROW(utility.execute("SPBV_Test ?,?"), db::Error);
    EXPECT_TRUE(settings().empty());
}

// A commit that leaves the log long is copied back into the server's file while the session
// stays open, with no further commit; a session closed while copying loses nothing.
TEST_F(EmbeddedServer, ALongLogIsCopiedBackWhileTheSessionStaysOpen) {
    server::DatabaseSchema schema = server::utilitySchema();
    // 1500 blobs of 4000 bytes add 6,000,000 bytes, which the file must gain before the deadline.
    constexpr int kBlobs = 1500;  // of 4,000 bytes: beyond a thousand pages of log
    schema.procedures.add(
        {"SPBV_Fill", {}, [](server::ProcedureContext& c, const std::vector<db::Value>&) {
             c.run("CREATE TABLE IF NOT EXISTS Filler (b BLOB)");
             c.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(kBlobs) + ") INSERT INTO Filler SELECT zeroblob(4000) FROM n");
             return db::RecordSet{};
         }});
    const auto file = server::serverFile(folder.path());
    const auto before = std::filesystem::file_size(file);
    {
        EmbeddedSession utility(folder.path(), DatabaseId::Utility, schema);
        utility.execute("SPBV_Fill");
        // Polls for up to 30 seconds rather than checking once, since the copy back may land after
        // execute returns.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::filesystem::file_size(file) < before + kBlobs * 4000 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GE(std::filesystem::file_size(file), before + kBlobs * 4000) << "the log was not copied back";
        // A second fill just before the session closes; on reopening, both fills must be there,
        // 3000 rows.
        utility.execute("SPBV_Fill");
    }
    EmbeddedSession utility(folder.path(), DatabaseId::Utility, schema);
    EXPECT_EQ(column(utility, "SELECT COUNT(*) FROM Filler"),
              std::vector<std::string>{std::to_string(2 * kBlobs)});
}
