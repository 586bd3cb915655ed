/*
 * Checks demo servers against what the windows need: every path of every list has rows, the status
 * figures match the lists, every fixed statement runs through the tool, and a clerk's whole day of
 * procedures succeeds. The three DemoPaths tests share one default-size server, which is built
 * once per suite and must only be read. DemoWalk and the sameness test build their own servers, so
 * their writes never reach the shared one.
 */
#include "ServerFixture.h"

#include "db/Error.h"
#include "server/DemoData.h"

namespace {

// One demo server of the default size, as users get it, for the read-only checks; the walk
// builds its own.
class DemoPaths : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any DemoPaths test. The empty options give the default
    // size.
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        server::createDemoServer(folder_->path(), {});
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // Reads the integer in the first column of the first row. Callers use it only with COUNT(*) or
    // with single-row status views.
    static std::int64_t count(server::EmbeddedSession& s, const std::string& sql) {
        return s.query(sql).value(0, 0).integer();
    }

    static TempFolder* folder_;
};

TempFolder* DemoPaths::folder_ = nullptr;

}  // namespace

TEST_F(DemoPaths, ReachesEveryPathOfEveryWindow) {
    server::EmbeddedSession s(folder_->path(), server::DatabaseId::Utility);
    // Each query counts the rows on one path and must find at least one. INSTR with '''' looks for
    // an apostrophe. The products with (ExistingBatches = 0) are positive only when details are
    // marked and no batch exists yet. The COLLATE BINARY path needs names that are equal under the
    // default collation but differ byte for byte.
    const char* paths[] = {
        "SELECT COUNT(*) FROM VW_GroupStampReady WHERE Status = 'Balanced'",
        "SELECT COUNT(*) FROM VW_GroupStampReady WHERE Status = 'Within Threshold'",
        "SELECT COUNT(*) FROM VW_GroupStampReady WHERE Status = 'Over Threshold'",
        "SELECT COUNT(*) FROM VW_GroupStampReady WHERE LEN(Trim(PERIODSTAMP)) = 0",
        "SELECT COUNT(*) FROM VW_GroupStampReady WHERE LEN(Trim(PERIODSTAMP)) > 4 ",
        "SELECT COUNT(*) FROM VW_GroupStampReady WHERE Transactions > 2",
        "SELECT COUNT(*) FROM VW_GroupStampReady WHERE RECORDMARK = '*'",
        "SELECT COUNT(*) FROM VW_GroupStampReady WHERE INSTR(RECLOCATOR, '''') > 0 AND "
        "(LEN(Trim(PERIODSTAMP)) = 0 OR LEN(Trim(PERIODSTAMP)) > 4)",
        "SELECT COUNT(*) FROM VW_GroupStampReady WHERE LEN(Trim(PERIODSTAMP)) BETWEEN 1 AND 4",
        "SELECT COUNT(*) FROM VW_LastGroupStamp",
        "SELECT COUNT(*) FROM GroupItem i JOIN StampGroup g USING (RecordID) WHERE Hidden = 1 AND Status = "
        "'O'",
        "SELECT COUNT(*) FROM StampLog WHERE RolledBackAt IS NULL",
        "SELECT COUNT(*) FROM VW_MasterVendorMap WHERE Sol4_VendorID = '00000' ",
        "SELECT COUNT(*) FROM VW_MasterVendorMap WHERE Sol4_VendorID <> '00000' AND AP_VendorShortID <> "
        "Sol4_VendorID ",
        "SELECT COUNT(*) FROM VW_MasterVendorMap WHERE Sol4_VendorID <> '00000' AND AP_VendorName <> "
        "Sol4_VendorName ",
        "SELECT COUNT(*) FROM VW_APDistUnlinked WHERE Switch = 0",
        "SELECT COUNT(*) FROM VW_APDistUnlinked WHERE Switch = 1",
        "SELECT COUNT(*) FROM VW_APDistUnlinked WHERE Switch = 2",
        "SELECT COUNT(*) FROM VW_APDistUnlinked WHERE Switch = 3",
        "SELECT COUNT(*) FROM VW_APDistUnlinked WHERE Match_LVL = 0",
        "SELECT COUNT(*) FROM VW_APDistUnlinked WHERE Match_LVL = 1",
        "SELECT COUNT(*) FROM VW_APDistUnlinked WHERE Match_LVL = 2",
        "SELECT COUNT(*) FROM VW_APDistUnlinked WHERE Match_LVL = 3",
        "SELECT COUNT(*) FROM VW_MasterVendorMap WHERE Sol4_VendorID <> '00000' AND AP_VendorName = "
        "Sol4_VendorName AND AP_VendorName <> Sol4_VendorName COLLATE BINARY",
        "SELECT COUNT(*) FROM VW_S4VendorList WHERE INSTR(Name, '''') > 0",
        "SELECT COUNT(*) FROM VW_APDistUnlinked u WHERE Switch = 1 AND INSTR(Clean_Invoice, '''') > 0 AND EXISTS "
        "(SELECT 1 FROM ARVELINE.APDoc d JOIN ARVELINE.APTran l USING (RefNbr) WHERE d.VendId = u.SVendor AND "
        "l.ProjectID = u.Project AND INSTR(d.InvcNbr, '''') > 0)",
        "SELECT COUNT(*) FROM VW_APDistUnlinked u JOIN InvoiceMap m USING (RecordID)",
        "SELECT COUNT(*) FROM VW_APDistUnlinked WHERE Switch = 1 AND SVendor <> '' AND EXISTS (SELECT 1 FROM "
        "ARVELINE.APDoc d JOIN ARVELINE.APTran l USING (RefNbr) WHERE d.VendId = SVendor AND l.ProjectID = "
        "Project)",
        "SELECT COUNT(*) FROM VW_AutoBatchList WHERE Status = 'Closed'",
        "SELECT MarkedDetails * ExistingBatches FROM VW_GetBatchStatus",
        "SELECT MarkedDetails * (ExistingBatches = 0) FROM VW_EISGetBatchStatus",
        "SELECT MarkedDetails * (ExistingBatches = 0) FROM VW_GLJGetBatchStatus",
        "SELECT COUNT(*) FROM AutoBatchDetail WHERE CSI_Code = 'None'",
        "SELECT COUNT(*) FROM POCommitment WHERE Status = 'O' AND Relieved > 0",
        "SELECT COUNT(*) FROM VW_GLJ_Download v JOIN JournalCode c USING (JournalID) WHERE c.Code = 'APA'",
        "SELECT COUNT(*) FROM VW_GLJ_Download WHERE StatusMark = 1",
        "SELECT COUNT(*) FROM VW_GLJ_Download WHERE StatusMark = 0",
        "SELECT COUNT(*) FROM GLJ_CodeLookup WHERE ActiveStatus = 1",
        "SELECT COUNT(*) FROM GLJ_CodeLookup WHERE ActiveStatus = 0",
        "SELECT COUNT(*) FROM GLJ_CodeLookup WHERE CSI = 'None'",
        "SELECT COUNT(*) FROM GLJ_CodeLookup WHERE CSI <> 'None' AND VendID <> ''",
        "SELECT COUNT(*) FROM GLJ_CodeLookup WHERE VendID = ''",
        "SELECT COUNT(*) FROM GLJ_CodeLookup WHERE INSTR(JournalID, '''') > 0",
        "SELECT COUNT(*) FROM VW_BMGetCSICodes WHERE INSTR(Description, '''') > 0",
        "SELECT COUNT(*) FROM VW_GLJVendorList WHERE INSTR(Vendor_Name, '''') > 0",
        "SELECT COUNT(*) FROM VW_GroupStampReady WHERE INSTR(AP_Description || VENDORNAME, '''') > 0",
        "SELECT COUNT(*) FROM VW_APDistUnlinked WHERE INSTR(Descr || Name, '''') > 0",
        "SELECT COUNT(*) FROM VW_MasterVendorMap WHERE INSTR(AP_VendorName, '''') > 0",
    };
    for (const char* sql : paths) EXPECT_GT(count(s, sql), 0) << sql;
    // Exactly one auto-batch is open in the default demo.
    EXPECT_EQ(count(s, "SELECT COUNT(*) FROM VW_AutoBatchList WHERE Status = 'Open'"), 1);
}

TEST_F(DemoPaths, StatusFiguresAgreeWithTheLists) {
    server::EmbeddedSession s(folder_->path(), server::DatabaseId::Utility);
    // The status figures are read by column position: 0 is every APDist row, 1 the unlinked list,
    // 2 and 3 the blank and longer-than-four stamp counts, and 4 plus 6 make up the total.
    const db::RecordSet f = s.query("SELECT * FROM VW_APDistStatus");
    const auto figure = [&](std::size_t i) { return f.value(0, i).integer(); };
    EXPECT_EQ(figure(0), count(s, "SELECT COUNT(*) FROM APDist"));
    EXPECT_EQ(figure(1), count(s, "SELECT COUNT(*) FROM  VW_APDistUnlinked  "));
    EXPECT_EQ(figure(2),
              count(s, "SELECT COUNT(*) FROM VW_GroupStampReady   WHERE LEN(Trim(PERIODSTAMP)) = 0"));
    EXPECT_EQ(figure(3),
              count(s, "SELECT COUNT(*) FROM VW_GroupStampReady   WHERE LEN(Trim(PERIODSTAMP)) > 4 "));
    EXPECT_EQ(figure(0), figure(4) + figure(6));
    EXPECT_GT(figure(5), 0);
    EXPECT_GT(figure(7), 0);
    EXPECT_GT(figure(8), 0);
    // The block count must equal the over-threshold groups whose stamp is blank or longer than
    // four characters.
    EXPECT_EQ(s.query("SPBV_GroupStampBlock").value(0, 0).integer(),
              count(s,
                    "SELECT COUNT(*) FROM VW_GroupStampReady WHERE Status = 'Over Threshold' AND "
                    "(LEN(Trim(PERIODSTAMP)) = 0 OR LEN(Trim(PERIODSTAMP)) > 4)"));
    EXPECT_EQ(count(s, "SELECT MarkedDetails FROM VW_GLJGetBatchStatus"),
              count(s, "SELECT [Total Transactions] FROM VW_GLJStats_Selected"));
}

// Statements go to the tool exactly as the windows send them, stray spaces included. Each must
// exit with 0 and print at least one line.
TEST_F(DemoPaths, EveryFixedStatementOfTheWindowsRunsThroughTheTool) {
    const char* statements[] = {
        "SELECT * FROM VW_GroupStampReady   WHERE LEN(Trim(PERIODSTAMP)) = 0 ORDER BY [Sum Amount]  DESC ",
        "SELECT COUNT(*) FROM VW_GroupStampReady   WHERE LEN(Trim(PERIODSTAMP)) > 4 ",
        "SPBV_GroupStampBlock",
        // One statement in two pieces.
        ("SELECT * FROM VW_MasterVendorMap WHERE AP_VendorName <> Sol4_VendorName  ORDER BY [AP_VendorID]  "
         "ASC "),
        "SELECT Count(*) FROM VW_MasterVendorMap WHERE Sol4_VendorID = '00000' ",
        "SELECT * FROM VW_S4VendorList  ORDER BY [NAME] ",
        "SELECT * FROM  VW_APDistUnlinked   ORDER BY [Line #] ",
        "SPBV_GetInvoiceMapping 'XXXXXX','XXXXX'",
        "SELECT * From InvoiceChoice",
        "SELECT * FROM VW_APDistStatus",
        "SELECT * FROM VW_AutoBatchList",
        "SELECT * FROM VW_GetBatchStatus",
        "SELECT * FROM VW_EISGetBatchStatus",
        "SELECT * FROM VW_GLJGetBatchStatus",
        "SELECT * FROM VW_GLJ_Download ORDER BY [JournalDate] ASC",
        "SELECT * FROM VW_GLJStats",
        "SELECT * FROM VW_GLJStats_Selected",
        "SELECT * FROM GLJ_CodeLookup ORDER BY [CODE] DESC",
        "SELECT * FROM VW_BMGetCSICodes ORDER BY [CSI_Code]",
        "SELECT * FROM VW_GLJVendorList ORDER By [Vendor_Name]",
    };
    for (const char* sql : statements) {
        const ToolRun r = runTool({"query", folder_->path().string(), "VESK_UTIL", sql}, folder_->path());
        EXPECT_EQ(r.exitCode, 0) << sql << ": " << r.err;
        EXPECT_NE(r.out.find('\n'), std::string::npos) << sql;
    }
}

// What a clerk does with a fresh demo server, through the procedures the windows call.
TEST(DemoWalk, EveryTaskCanBeCarriedOut) {
    TempFolder folder;
    server::createDemoServer(folder.path(), {3000, 7});
    server::EmbeddedSession s(folder.path(), server::DatabaseId::Utility);
    const auto count = [&](const std::string& sql) { return s.query(sql).value(0, 0).integer(); };

    // Hides every over-threshold group with mode 2. Quotes are doubled for the SQL literal, so a
    // locator A'B is sent as 'A''B'. After this nothing blocks a stamping.
    const auto hideWhatBlocks = [&] {
        const db::RecordSet over =
            s.query("SELECT RecordID, RECLOCATOR FROM VW_GroupStampReady WHERE Status = 'Over Threshold'");
        for (std::size_t r = 0; r < over.rowCount(); ++r) {
            std::string locator;
            for (char c : std::string(over.value(r, 1).text()))
                locator += c == '\'' ? "''" : std::string(1, c);
            s.execute("SPBV_SwitchGroupItems 2," + over.value(r, 0).toString() + ",'" + locator + "'");
        }
        EXPECT_EQ(s.query("SPBV_GroupStampBlock").value(0, 0).integer(), 0);
    };
    // Stamping is refused while over-threshold groups still block it.
    EXPECT_THROW(s.execute("SPBV_GroupStamp 0,'202511'"), db::Error);
    hideWhatBlocks();
    // After hiding, the same stamping goes through and leaves no group with a blank stamp.
    s.execute("SPBV_GroupStamp 0,'202511'");
    EXPECT_EQ(count("SELECT COUNT(*) FROM VW_GroupStampReady WHERE LEN(Trim(PERIODSTAMP)) = 0"), 0);
    // Two rollbacks in a row; each must find a stamp to take back, or execute throws.
    s.execute("SPBV_GroupStamp 2");
    s.execute("SPBV_GroupStamp 2");
    s.execute("SPBV_SwitchGroupItems 3,0,''");

    // Takes the first unlinked record with Switch 2. Mode 4 then brings it into the group stamp
    // list.
    const auto ready =
        s.query("SELECT RecordID FROM VW_APDistUnlinked WHERE Switch = 2").value(0, 0).toString();
    s.execute("SPBV_SwitchGroupItems 4," + ready + ",'*'");
    EXPECT_GT(count("SELECT COUNT(*) FROM VW_GroupStampReady WHERE RecordID = " + ready), 0);

    bool mapped = false;
    const db::RecordSet pending =
        s.query("SELECT RecordID, Project, SVendor FROM VW_APDistUnlinked WHERE Switch = 1");
    // For each pending record, the procedure fills InvoiceChoice for its project and vendor. Each
    // choice is tried, quotes doubled, until the record's Switch turns to 2; the loops stop at the
    // first mapping that succeeds.
    for (std::size_t r = 0; r < pending.rowCount() && !mapped; ++r) {
        s.execute("SPBV_GetInvoiceMapping '" + pending.value(r, 1).text() + "','" +
                  pending.value(r, 2).text() + "'");
        const db::RecordSet choices = s.query("SELECT InvoiceToMap FROM InvoiceChoice");
        for (std::size_t c = 0; c < choices.rowCount() && !mapped; ++c) {
            std::string invoice;
            for (char ch : std::string(choices.value(c, 0).text()))
                invoice += ch == '\'' ? "''" : std::string(1, ch);
            s.execute("SPBV_SetInvoiceMapping " + pending.value(r, 0).toString() + ",'" + invoice + "'");
            mapped = count("SELECT Switch FROM VW_APDistUnlinked WHERE RecordID = " +
                           pending.value(r, 0).toString()) == 2;
        }
    }
    EXPECT_TRUE(mapped);

    // Mode 2 of the vendor map update must lower the number of vendors still mapped to '00000'.
    const auto unmapped = count("SELECT Count(*) FROM VW_MasterVendorMap WHERE Sol4_VendorID = '00000' ");
    s.execute("SPBV_UpdateVendorMap 2,'',''");
    EXPECT_LT(count("SELECT Count(*) FROM VW_MasterVendorMap WHERE Sol4_VendorID = '00000' "), unmapped);

    // The rollbacks took back the marks their stamps bore: stamp again before batching.
    hideWhatBlocks();
    s.execute("SPBV_GroupStamp 0,'202512'");
    s.execute("SPBV_ReSyncAPDist");
    // Charge entry is refused at this point; once SPBV_SetPOAfterPCEBatch has run on the open
    // batch, the same call succeeds.
    EXPECT_THROW(s.execute("SPBV_AP2PJChargeEntry"), db::Error);
    s.execute("SPBV_SetPOAfterPCEBatch '" +
              s.query("SELECT Batch_Id FROM VW_AutoBatchList WHERE Status = 'Open'").value(0, 0).text() +
              "',1");
    for (const char* create : {"SPBV_AP2PJChargeEntry", "SPBV_AP2EISChargeEntry", "SPBV_GLJ2PChargeEntry"})
        s.execute(create);
    // The three charge entries leave three open batches.
    EXPECT_EQ(count("SELECT COUNT(*) FROM VW_AutoBatchList WHERE Status = 'Open'"), 3);
    // The batches hold what the last stamp stamped.
    EXPECT_THROW(s.execute("SPBV_GroupStamp 2"), db::Error);
    // Resyncing still works after the refused rollback.
    s.execute("SPBV_ReSyncAPDist");
}

// Two servers built with the same options must dump the same in all three databases, not just in
// PJTRAN.
TEST(DemoData, AllThreeDatabasesAreTheSameForTheSameOptions) {
    TempFolder a, b;
    server::createDemoServer(a.path(), {2500, 3});
    server::createDemoServer(b.path(), {2500, 3});
    EXPECT_EQ(dumpServer(a.path()), dumpServer(b.path()));
}
