#include "ServerFixture.h"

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
