/*
 * Runs the command-line tool as a child process through runTool and checks its exit code, its
 * exact standard output and its error text. Most cases use a server folder prepared by
 * ServerFixture. Before each call that should be refused, the test takes a full snapshot of the
 * server with everything(), so it can show that the refusal changed nothing. The status cases
 * build each folder state from scratch, and the help and version cases need no server at all.
 */
#include "ServerFixture.h"

#include "server/ServerFile.h"

#include <gmock/gmock.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

using db::Value;

// bovanel-db query runs the statements on the same server code, in a process of its own.
TEST_F(ServerFixture, TheToolRunsTheWindowsStatementsAndReportsARefusal) {
    groupOf({{"202401", "AP", "ADJ'01", 1, "24-101", "10001", "INV-1", "12.50", ""}}, "12.50");
    // The folder is passed both as the tool's argument and as its working directory, so the server
    // is found the same way in every call.
    const auto query = [&](const char* database, const std::string& sql) {
        return runTool({"query", folder.path().string(), database, sql}, folder.path());
    };
    ToolRun r = query("VESK_UTIL",
                      "SELECT RECLOCATOR, AMOUNT, Variance FROM VW_GroupStampReady  "
                      " WHERE LEN(Trim(PERIODSTAMP)) = 0");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Output is one tab-separated header line followed by one line per row, and amounts print with
    // four decimals: 12.50 becomes 12.5000 and a zero variance becomes 0.0000.
    EXPECT_EQ(r.out, "RECLOCATOR\tAMOUNT\tVariance\n202401|AP|ADJ'01|1\t12.5000\t0.0000\n");
    r = query("VESK_UTIL", "SPBV_GroupStampBlock");
    EXPECT_EQ(r.out, "BlockedTransactions\n0\n");
    r = query("VESK_UTIL", "SPBV_GroupStamp 0,'202401'");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = query("HALVERN", "SELECT PERIODSTAMP FROM VW_BV_GETTRANS");
    EXPECT_EQ(r.out, "PERIODSTAMP\n202401\n");

    const std::string before = everything();
    // '2024' has four digits rather than yyyymm, so the procedure refuses it: exit 1, nothing on
    // standard output, and the server left as it was.
    r = query("VESK_UTIL", "SPBV_GroupStamp 1,'2024'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Procedure SPBV_GroupStamp: invalid period '2024', required format yyyymm\n");
    EXPECT_EQ(everything(), before);
}

namespace {

// One row of the table-driven test below, naming the database the statement runs in and the exit
// code it should produce.
struct ToolCase {
    const char* database;
    std::string statement;
    int exitCode;
    std::string out;  // exactly, when it succeeds
    std::string err;  // a part of the message, when it fails
};

}  // namespace

TEST_F(ServerFixture, TheToolPrintsWhatAStatementReturnedOrChangedAndRefusesClearly) {
    // Two rows of one group, 12.50 and 7.50, so the group total passed as 20.00 is their sum.
    groupOf({{"202401", "AP", "1", 1, "24-101", "10001", "INV-1", "12.50", ""},
             {"202401", "AP", "1", 2, "24-101", "10001", "INV-1", "7.50", Value()}},
            "20.00");
    // Thirty-one characters, one more than argument 2 of SPBV_SetInvoiceMapping accepts.
    const std::string wide(31, 'W');
    const std::string more = "holds more than one statement";
    const std::string transaction =
        "Transaction control (BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE) is refused";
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
        // One statement at a time, in a transaction of its own, and nothing that changes what the
        // server's file is.
        {"VESK_UTIL",
         "UPDATE Setting SET VarianceThreshold = 5; UPDATE Setting SET VarianceThreshold = 'abc'", 1, "",
         more},
        {"VESK_UTIL", "SELECT 1 AS a; DELETE FROM ServerSetting", 1, "", more},
        {"VESK_UTIL", "UPDATE Setting SET VarianceThreshold = 5; -- a note\n SELECT 1", 1, "", more},
        {"VESK_UTIL", "BEGIN; UPDATE Setting SET VarianceThreshold = 5", 1, "", transaction},
        {"VESK_UTIL", "BEGIN TRANSACTION", 1, "", transaction},
        {"VESK_UTIL", "COMMIT", 1, "", transaction},
        {"VESK_UTIL", "SAVEPOINT s", 1, "", transaction},
        {"VESK_UTIL", "PRAGMA journal_mode=DELETE", 1, "", "PRAGMA journal_mode with a value is refused"},
        {"VESK_UTIL", "PRAGMA user_version=0", 1, "", "PRAGMA user_version with a value is refused"},
        {"VESK_UTIL", "PRAGMA main.APPLICATION_ID = 7", 1, "",
         "PRAGMA APPLICATION_ID with a value is refused"},
        {"VESK_UTIL", "PRAGMA writable_schema=ON", 1, "", "PRAGMA writable_schema with a value is refused"},
        {"VESK_UTIL", "EXEC SPBV_GroupStampBlock; SELECT 1", 1, "",
         "Procedure SPBV_GroupStampBlock: a procedure call must stand alone; a second statement follows it"},
        // Nothing that writes another file, or hands out the library's memory.
        {"VESK_UTIL", "VACUUM INTO '" + (folder.path() / "copy.db").string() + "'", 1, "",
         "VACUUM is refused"},
        {"VESK_UTIL", "VACUUM", 1, "", "VACUUM is refused"},
        {"VESK_UTIL", "ATTACH '" + (folder.path() / "other.db").string() + "' AS other", 1, "",
         "ATTACH and DETACH are refused"},
        {"VESK_UTIL", "SELECT hex(fts3_tokenizer('simple'))", 1, "", "fts3_tokenizer is refused"},
        {"VESK_UTIL", "UPDATE Setting SET VarianceThreshold = 5;", 0, "1 row changed\n", ""},
        {"VESK_UTIL", "PRAGMA journal_mode", 0, "journal_mode\nwal\n", ""},
    };
    for (const ToolCase& c : cases) {
        const std::string before = everything();
        // The database name goes in as the third argument, so the same statement text can be
        // resolved against different databases.
        const ToolRun r = runTool({"query", folder.path().string(), c.database, c.statement}, folder.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.statement << ": " << r.err;
        // A success must match the output exactly. A refusal must leave standard output empty,
        // carry the expected text somewhere in the error, and leave the server identical to its
        // snapshot.
        if (c.exitCode == 0) {
            EXPECT_EQ(r.out, c.out) << c.statement;
        } else {
            EXPECT_EQ(r.out, "") << c.statement;
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.statement << ": " << r.err;
            EXPECT_EQ(everything(), before) << c.statement;
        }
    }
    // The refused multi-statement cases also tried to set 5 or 'abc', but they left no trace, so
    // this 5.0000 comes only from the single UPDATE that succeeded.
    EXPECT_EQ(value(utility(), "SELECT VarianceThreshold FROM Setting"), "5.0000");
    EXPECT_EQ(runTool({"status", folder.path().string()}, folder.path()).exitCode, 0);
    // VACUUM INTO and ATTACH were refused before either could create its file.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "copy.db"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "other.db"));
}

TEST_F(ServerFixture, TheToolShowsAtMostSixtyCharactersOfAHostileArgument) {
    // This text is far longer than any message may quote, so it shows whether the quoting is cut
    // short.
    const std::string hostile(130'000, 'x');
    // Each statement puts the long text in a different place: a quoted argument, a bare argument,
    // a procedure name, a schema prefix, before a parameter marker, or inside an unterminated
    // quote.
    for (const std::string& statement :
         {"SPBV_GroupStamp 0,'" + hostile + "'", "SPBV_GroupStamp " + hostile,
          "SPBV_SetPOAfterPCEBatch '" + hostile + "',1", "SPBV_NoSuch" + hostile,
          "SPBV_AutoBatchDetailReport 0,'" + hostile + "'", "EXEC SPBV_" + hostile + " 1;SELECT 1",
          "EXEC " + hostile + ".SPBV_GroupStamp 2", "SPBV_" + hostile + " ?", "SPBV_" + hostile + " 'x"}) {
        const ToolRun r = runTool({"query", folder.path().string(), "VESK_UTIL", statement}, folder.path());
        EXPECT_EQ(r.exitCode, 1);
        // The message must quote at least 40 of the x's but never a run of 61, so at most sixty
        // are shown. The whole error must also stay under 300 bytes.
        EXPECT_NE(r.err.find(std::string(40, 'x')), std::string::npos) << r.err.substr(0, 300);
        EXPECT_EQ(r.err.find(std::string(61, 'x')), std::string::npos) << r.err.substr(0, 300);
        EXPECT_LT(r.err.size(), 300u) << r.err.substr(0, 300);
    }
    // An unreadable database name is a usage error, exit 2, and it is shortened in the same way.
    const ToolRun database = runTool({"query", folder.path().string(), hostile, "SELECT 1"}, folder.path());
    EXPECT_EQ(database.exitCode, 2);
    EXPECT_EQ(database.err.find(std::string(61, 'x')), std::string::npos) << database.err.substr(0, 300);
    EXPECT_LT(database.err.size(), 300u) << database.err.substr(0, 300);
}

// A statement that fills SQLite's temporary folder past the file-size limit says where it wrote,
// not that the server cannot grow.
TEST_F(ServerFixture, AStatementOutOfRoomNamesTheTemporaryFolderAndTheLimit) {
    // The folder SQLite is pointed to for temporary files, so the message can be checked for its
    // path.
    const auto temporary = folder.path() / "sorts";
    std::filesystem::create_directory(temporary);
    rlimit former{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &former), 0);
    // Only the soft limit is lowered, to 512 × 1024 bytes, which the message reports as 0.5 MB.
    // The hard limit is kept so the former value can be restored.
    const rlimit small{512 * 1024, former.rlim_max};
    // The environment variable and the limit are set before the tool starts, and the child process
    // inherits both.
    setenv("SQLITE_TMPDIR", temporary.c_str(), 1);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 200,000 distinct 80-character strings come to about 16 MB of keys. The DISTINCT sort cannot
    // fit in 0.5 MB, so SQLite spills to files in the temporary folder and hits the limit there.
    const ToolRun r = runTool({"query", folder.path().string(), "VESK_UTIL",
                               "WITH n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                               "SELECT COUNT(*) FROM (SELECT DISTINCT printf('%080d', i) FROM n)"},
                              folder.path());
    // Both settings are restored right after the run, before any check, so later tests in this
    // process do not inherit them.
    setrlimit(RLIMIT_FSIZE, &former);
    unsetenv("SQLITE_TMPDIR");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, testing::HasSubstr("SQLite's temporary folder " + temporary.string() + " has "));
    EXPECT_THAT(r.err, testing::HasSubstr("this process may write files of 0.5 MB at most (ulimit -f)"));
    // The error must blame the temporary folder and the limit, not the server's own file.
    EXPECT_THAT(r.err, testing::Not(testing::HasSubstr("cannot grow")));
}

// status says what a folder holds without changing it, and whether creating the server there
// again would lose anything: only for no server or an unfinished one (exit 3).
TEST(Tool, StatusSaysWhatAFolderHoldsAndWhetherCreatingItAgainLosesNothing) {
    TempFolder scratch;
    struct Case {
        const char* label;
        std::function<void(const std::filesystem::path&)> make;
        int exitCode;
        std::string says;  // on the standard output for 0 and 3, else on the standard error
    };
    // The path of the server file inside a folder, used both to build the cases and to inspect the
    // results.
    const auto server = [](const std::filesystem::path& f) { return server::serverFile(f).string(); };
    const Case cases[] = {
        {"a server", [](const auto& f) { server::createDatabases(f); }, 0,
         ": an embedded Bovanel server, open for reading and writing\n"},
        {"no folder", [](const auto& f) { std::filesystem::remove(f); }, 3, " does not exist"},
        {"an empty folder", [](const auto&) {}, 3, " holds no embedded server"},
        {"an empty file", [&](const auto& f) { std::ofstream(server(f)); }, 3, " is empty"},
        {"an unfinished server", [&](const auto& f) { server::createServerFile(server(f), true); }, 3,
         " is unfinished"},
        {"another program's database",
         [&](const auto& f) { db::sqlite::Connection::open(server(f), true).exec("CREATE TABLE notes (x)"); },
         1, " is not an embedded Bovanel server but another program's database"},
        {"another version",
         [&](const auto& f) { server::createServerFile(server(f), true).exec("PRAGMA user_version=9"); }, 1,
         " was made by another version of Bovanel"},
        {"a directory in the file's place",
         [&](const auto& f) { std::filesystem::create_directory(server(f)); }, 1,
         " is a directory, not a file"},
        {"the former layout",
         [](const auto& f) { std::ofstream(server::formerFileOf(f, server::DatabaseId::Utility)) << "x"; }, 1,
         " layout of one file per database"},
    };
    // Each case gets its own numbered folder, so no state carries over from one case to the next.
    int n = 0;
    for (const Case& c : cases) {
        const auto folder = scratch.path() / ("folder-" + std::to_string(++n));
        std::filesystem::create_directory(folder);
        c.make(folder);
        // A dump is taken only when status is expected to succeed on a real file. Comparing it
        // again afterwards shows that status wrote nothing.
        const std::string dumped = std::filesystem::exists(server(folder)) &&
                                           std::filesystem::is_regular_file(server(folder)) && c.exitCode == 0
                                       ? dumpServer(folder)
                                       : "";
        // The tool runs from the scratch folder rather than the folder under test, so the folder
        // is found only through its argument.
        const ToolRun r = runTool({"status", folder.string()}, scratch.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.label << ": " << r.out << r.err;
        EXPECT_NE((c.exitCode == 1 ? r.err : r.out).find(c.says), std::string::npos)
            << c.label << ": " << r.out << r.err;
        // Whatever the outcome, the tool writes exactly one line across both streams together.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n') + std::count(r.err.begin(), r.err.end(), '\n'),
                  1)
            << c.label;
        if (!dumped.empty()) {
            EXPECT_EQ(dumpServer(folder), dumped) << c.label;
        }
    }
}

TEST(Tool, PrintsItsUsageAndVersionWithoutTouchingAServer) {
    TempFolder scratch;
    for (const char* option : {"--help", "-h"}) {
        const ToolRun help = runTool({option}, scratch.path());
        EXPECT_EQ(help.exitCode, 0) << option;
        EXPECT_EQ(help.err, "") << option;
        // Help goes to standard output with exit 0, and it lists each command's usage on its own
        // line.
        EXPECT_NE(help.out.find("usage: bovanel-db init FOLDER [--rows N] [--force]\n"), std::string::npos);
        EXPECT_NE(help.out.find("bovanel-db status FOLDER\n"), std::string::npos);
    }
    for (const char* option : {"--version", "-v"}) {
        const ToolRun version = runTool({option}, scratch.path());
        EXPECT_EQ(version.exitCode, 0) << option;
        // The expected text joins the version macro at compile time, so it always matches the
        // build under test.
        EXPECT_EQ(version.out, "bovanel-db " BOVANEL_VERSION "\n") << option;
    }
    // An unknown option exits 2, writes nothing to standard output, and shows the usage on the
    // standard error.
    const ToolRun wrong = runTool({"--verbose"}, scratch.path());
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_NE(wrong.err.find("usage: bovanel-db"), std::string::npos);
}
