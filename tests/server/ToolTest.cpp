#include "ServerFixture.h"

using db::Value;

// bovanel-db query runs the statements on the same server code, in a process of its own.
TEST_F(ServerFixture, TheToolRunsTheWindowsStatementsAndReportsARefusal) {
    groupOf({{"202401", "AP", "ADJ'01", 1, "24-101", "10001", "INV-1", "12.50", ""}}, "12.50");
    const auto query = [&](const char* database, const std::string& sql) {
        return runTool({"query", folder.path().string(), database, sql}, folder.path());
    };
    ToolRun r = query("VESK_UTIL",
                      "SELECT RECLOCATOR, AMOUNT, Variance FROM VW_GroupStampReady  "
                      " WHERE LEN(Trim(PERIODSTAMP)) = 0");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "RECLOCATOR\tAMOUNT\tVariance\n202401|AP|ADJ'01|1\t12.5000\t0.0000\n");
    r = query("VESK_UTIL", "SPBV_GroupStampBlock");
    EXPECT_EQ(r.out, "BlockedTransactions\n0\n");
    r = query("VESK_UTIL", "SPBV_GroupStamp 0,'202401'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = query("HALVERN", "SELECT PERIODSTAMP FROM VW_BV_GETTRANS");
    EXPECT_EQ(r.out, "PERIODSTAMP\n202401\n");

    const std::string before = everything();
    r = query("VESK_UTIL", "SPBV_GroupStamp 1,'2024'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Procedure SPBV_GroupStamp: invalid period '2024', required format yyyymm\n");
    EXPECT_EQ(everything(), before);
}

namespace {

struct ToolCase {
    const char* database;
    std::string statement;
    int exitCode;
    std::string out;  // exactly, when it succeeds
    std::string err;  // a part of the message, when it fails
};

}  // namespace

TEST_F(ServerFixture, TheToolPrintsWhatAStatementReturnedOrChangedAndRefusesClearly) {
    groupOf({{"202401", "AP", "1", 1, "24-101", "10001", "INV-1", "12.50", ""},
             {"202401", "AP", "1", 2, "24-101", "10001", "INV-1", "7.50", Value()}},
            "20.00");
    const std::string wide(31, 'W');
    const ToolCase cases[] = {
        {"VESK_UTIL", "SPBV_GroupStampBlock", 0, "BlockedTransactions\n0\n", ""},
        {"VESK_UTIL", "VESK_UTIL.dbo.SPBV_GroupStamp 0,'202401';", 0, "2 rows changed\n", ""},
        {"ARVELINE", "UPDATE PJTRAN SET User1 = '' WHERE detail_num = 1", 0, "1 row changed\n", ""},
        {"VESK_UTIL", "EXEC VESK_UTIL..SPBV_GroupStamp 2", 0, "1 row changed\n", ""},
        {"VESK_UTIL", " -- only a note\n", 1, "", "The statement is empty"},
        {"HALVERN", "SELECT * FROM VW_BV_GETTRANS WHERE AMOUNT > ?", 1, "", "parameter"},
        {"HALVERN", "UPDATE ARVELINE.dbo.PJTRAN SET User1 = @period", 1, "", "parameter"},
        {"HALVERN", "SELECT [NoSuchColumn] FROM VW_BV_GETTRANS", 1, "", "no such column: NoSuchColumn"},
        {"HALVERN", "SELECT * FROM VW_BV_GETTRANS ORDER BY [AMUONT]", 1, "", "no such column: AMUONT"},
        {"VESK_UTIL", "SPBV_GroupStamp 2,'x'", 1, "",
         "mode 2 rolls back the last stamping and takes no period"},
        {"VESK_UTIL", "SPBV_GroupStampBlock 1", 1, "", "expects arguments (none); 1 given"},
        {"VESK_UTIL", "HALVERN.dbo.SPBV_GroupStamp 2", 1, "",
         "Could not find stored procedure 'HALVERN.dbo.SPBV_GroupStamp'"},
        {"VESK_UTIL", "SPBV_SetInvoiceMapping 1,'" + wide + "'", 1, "",
         "argument 2 holds at most 30 characters"},
        {"VESK_UTIL", "SPBV_SetInvoiceMapping 1,'INV-\xC3'", 1, "", "argument 2 is not valid UTF-8 text"},
        {"VESK_UTIL", "UPDATE APDist SET Invoice = '\xFF'", 1, "", "not valid UTF-8"},
    };
    for (const ToolCase& c : cases) {
        const std::string before = everything();
        const ToolRun r = runTool({"query", folder.path().string(), c.database, c.statement}, folder.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.statement << ": " << r.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(r.out, c.out) << c.statement;
        } else {
            EXPECT_EQ(r.out, "") << c.statement;
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.statement << ": " << r.err;
            EXPECT_EQ(everything(), before) << c.statement;
        }
    }
}

TEST_F(ServerFixture, TheToolShowsAtMostSixtyCharactersOfAHostileArgument) {
    const std::string hostile(130'000, 'x');
    for (const std::string& statement :
         {"SPBV_GroupStamp 0,'" + hostile + "'", "SPBV_GroupStamp " + hostile,
          "SPBV_SetPOAfterPCEBatch '" + hostile + "',1", "SPBV_NoSuch" + hostile}) {
        const ToolRun r = runTool({"query", folder.path().string(), "VESK_UTIL", statement}, folder.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(std::string(40, 'x')), std::string::npos) << r.err.substr(0, 300);
        EXPECT_EQ(r.err.find(std::string(61, 'x')), std::string::npos) << r.err.substr(0, 300);
        EXPECT_LT(r.err.size(), 300u) << r.err.substr(0, 300);
    }
}
