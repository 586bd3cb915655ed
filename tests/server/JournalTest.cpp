/*
 * Tests the general-journal procedures and views of the Utility database: the quick filter that
 * hides APA journals, the record and code statuses that pick lines for a batch, the CSI code and
 * vendor set on a journal code, and the refusal of bad arguments. Every test starts from the
 * fixture's five lines, calls procedures through utility(), and reads the views back as
 * pipe-joined rows. Totals rows read as line count, debit sum, credit sum and filter state.
 */
#include "ServerFixture.h"

using db::Value;
using server::DatabaseId;

namespace {

// Two balanced entries of an accrual journal, one of an APA journal, one line of a journal whose
// key holds a quote.
class Journal : public ServerFixture {
protected:
    void SetUp() override {
        exec(DatabaseId::Utility,
             "INSERT INTO CSICode VALUES ('03 30 00', 'Cast-in-Place Concrete'), "
             "('01 11 00', 'Owner''s Representative')");
        exec(DatabaseId::Utility,
             "INSERT INTO GLVendor VALUES ('U0001', 'O''Neil Utilities'), ('10001', 'Atlas')");
        exec(DatabaseId::Utility,
             "INSERT INTO JournalCode (JournalID, Code) VALUES ('ACC-1', 'ACC'), ('APA-1', 'APA'), "
             "('ACC''2', 'ACC')");
        // Binds each line's values as parameters, so the quote in ACC'2 needs no escaping; amounts
        // are rescaled to four places as the columns hold them.
        const auto line = [&](int row, const char* journal, const char* debit, const char* credit) {
            exec(DatabaseId::Utility,
                 "INSERT INTO GLJRecord (ExcelRow, JournalDate, JournalID, Project, Debit, Credit) "
                 "VALUES (?, '2025-03-01', ?, '24-101', ?, ?)",
                 {row, journal, db::Decimal::parse(debit).rescaled(4),
                  db::Decimal::parse(credit).rescaled(4)});
        };
        line(2, "ACC-1", "100.00", "0");
        line(3, "ACC-1", "0", "100.00");
        line(4, "APA-1", "50.00", "0");
        line(5, "APA-1", "0", "50.00");
        line(6, "ACC'2", "10.00", "0");
    }

    std::string totals(const char* view) {
        return rows(utility(), std::string("SELECT * FROM ") + view).at(0);
    }
    std::vector<std::string> codes() {
        return rows(utility(),
                    "SELECT JournalID, ActiveStatus, CSI, VendID, Debit, Credit FROM GLJ_CodeLookup "
                    "ORDER BY [CODE] ASC, [JournalID] ASC");
    }
};

}  // namespace

TEST_F(Journal, TheQuickFilterHidesAPAEntriesFromEveryJournalView) {
    // All five lines: debits 100 + 50 + 10 = 160, credits 100 + 50 = 150.
    EXPECT_EQ(totals("VW_GLJStats"), "5|160.0000|150.0000|Included");
    utility().execute("SPBV_SetGLJQuickFilter 0");
    EXPECT_EQ(
        rows(utility(), "SELECT ExcelRow FROM VW_GLJ_Download ORDER BY [JournalDate] ASC, [ExcelRow] ASC"),
        (std::vector<std::string>{"2", "3", "6"}));
    EXPECT_EQ(totals("VW_GLJStats"), "3|110.0000|100.0000|Excluded");
    // APA-1 is gone from the code list too, not only from the totals.
    EXPECT_EQ(codes(),
              (std::vector<std::string>{"ACC'2|0|None||10.0000|0.0000", "ACC-1|0|None||100.0000|100.0000"}));
    // A second connection, opened through its DSN, turns the filter back on, and the utility()
    // connection sees the change at once.
    db::Database::open(driver, "ODBC;DSN=BOVANEL_03;Database=VESK_UTIL")->execute("SPBV_SetGLJQuickFilter 1");
    EXPECT_EQ(totals("VW_GLJStats"), "5|160.0000|150.0000|Included");
}

TEST_F(Journal, SelectedTotalsAndTheBatchTakeActiveRecordsOfActiveCodes) {
    EXPECT_EQ(totals("VW_GLJStats_Selected"), "0|0.0000|0.0000|Included");
    // A record status alone selects nothing while no journal code is active, so the totals stay at
    // zero.
    utility().execute("SPBV_SetGLJRecordStatus 0,1");
    EXPECT_EQ(totals("VW_GLJStats_Selected"), "0|0.0000|0.0000|Included");
    utility().execute("SPBV_SetGLJCodeStatus 'ACC-1',1");
    utility().execute("SPBV_SetGLJCodeStatus 'ACC''2',1");
    utility().execute("SPBV_SetGLJRecordStatus 3,0");
    EXPECT_EQ(totals("VW_GLJStats_Selected"), "2|110.0000|0.0000|Included");
    utility().execute("SPBV_SetGLJCodeStatus '*',1");
    EXPECT_EQ(totals("VW_GLJStats_Selected"), "4|160.0000|50.0000|Included");
    utility().execute("SPBV_SetGLJQuickFilter 0");
    EXPECT_EQ(rows(utility(), "SELECT ExistingBatches, MarkedDetails FROM VW_GLJGetBatchStatus"),
              std::vector<std::string>{"0|2"});
    utility().execute("SPBV_CSIGLJCodeLookup 'ACC-1','03 30 00'");
    // The vendor is given in lower case but appears as U0001 in the batch below.
    utility().execute("SPBV_VendorGLJCodeLookup 'ACC-1','u0001'");
    utility().execute("SPBV_GLJ2PChargeEntry");
    EXPECT_EQ(
        rows(utility(), "SELECT ExcelRow, Amount, CSI_Code, Vendor FROM AutoBatchDetail ORDER BY LineNbr"),
        (std::vector<std::string>{"2|100.0000|03 30 00|U0001", "6|10.0000|None|"}));
    EXPECT_EQ(rows(utility(), "SELECT ExcelRow FROM VW_GLJ_Download ORDER BY ExcelRow"),
              std::vector<std::string>{"3"});
    EXPECT_EQ(rows(utility(), "SELECT ExistingBatches, MarkedDetails FROM VW_GLJGetBatchStatus"),
              std::vector<std::string>{"1|0"});
}

TEST_F(Journal, CodesTakeACsiCodeAndAVendorOrNone) {
    utility().execute("SPBV_CSIGLJCodeLookup 'ACC''2','01 11 00'");
    utility().execute("SPBV_VendorGLJCodeLookup 'ACC''2','U0001'");
    utility().execute("SPBV_CSIGLJCodeLookup 'ACC-1','03 30 00'");
    // 'None' takes ACC-1's CSI code away again, and a blank code does the same for APA-1, as the
    // expected rows show.
    utility().execute("SPBV_CSIGLJCodeLookup 'ACC-1','None'");
    utility().execute("SPBV_CSIGLJCodeLookup 'APA-1','03 30 00'");
    utility().execute("SPBV_CSIGLJCodeLookup 'APA-1','  '");
    EXPECT_EQ(codes(),
              (std::vector<std::string>{"ACC'2|0|01 11 00|U0001|10.0000|0.0000",
                                        "ACC-1|0|None||100.0000|100.0000", "APA-1|0|None||50.0000|50.0000"}));
    // An empty vendor clears VendID to an empty string.
    utility().execute("SPBV_VendorGLJCodeLookup 'ACC''2',''");
    EXPECT_EQ(value(utility(), "SELECT VendID FROM GLJ_CodeLookup WHERE JournalID = 'ACC''2'"), "");
    EXPECT_EQ(
        rows(utility(), "SELECT * FROM VW_BMGetCSICodes ORDER BY [CSI_Code]"),
        (std::vector<std::string>{"01 11 00|Owner's Representative", "03 30 00|Cast-in-Place Concrete"}));
    // Sorted by name, Atlas comes before O'Neil Utilities, though its ID sorts after U0001's.
    EXPECT_EQ(rows(utility(), "SELECT * FROM VW_GLJVendorList ORDER By [Vendor_Name]"),
              (std::vector<std::string>{"10001|Atlas", "U0001|O'Neil Utilities"}));
}

TEST_F(Journal, RefusesWrongArgumentsAndChangesNothing) {
    const struct {
        const char* call;
        const char* why;
    } cases[] = {
        {"SPBV_SetGLJRecordStatus 99,1", "unknown journal record 99"},
        {"SPBV_SetGLJRecordStatus 2,2", "unknown status 2"},
        {"SPBV_SetGLJCodeStatus 'NOPE',1", "unknown journal ID code 'NOPE'"},
        {"SPBV_SetGLJCodeStatus '',1", "unknown journal ID code ''"},
        {"SPBV_SetGLJCodeStatus '*',-1", "unknown status -1"},
        {"SPBV_CSIGLJCodeLookup 'ACC-1','99 99 99'", "unknown CSI code '99 99 99'"},
        {"SPBV_CSIGLJCodeLookup 'NOPE','None'", "unknown journal ID code 'NOPE'"},
        {"SPBV_VendorGLJCodeLookup 'ACC-1','X1'", "unknown vendor 'X1'"},
        {"SPBV_SetGLJQuickFilter 2", "unknown filter 2"},
    };
    // Each call must be refused with its reason; the cases cover an unknown record, status, code,
    // CSI code, vendor and filter, an empty code, and a negative status given with '*'.
    for (const auto& c : cases) expectRefused(c.call, c.why);
}
