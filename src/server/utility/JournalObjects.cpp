/*
 * Builds the GL journal schema: CSI codes, vendors, journal ID codes and the downloaded journal
 * records, with procedures that set record and code statuses, a code's CSI code and vendor, and
 * the quick filter. The views rest on one visibility rule. VW_GLJVisible keeps the records no
 * batch has taken and drops APA-code records while Setting.GLJQuickFilter is 0. VW_GLJMarked
 * narrows these to marked records of active codes and is what the GLJ batch kind reads; the stats
 * views total both sets. The status procedures accept only 0 or 1, and a record of 0 or a code of
 * "*" acts on all visible rows at once.
 */
#include "server/utility/Utility.h"

#include "db/Names.h"

namespace server::utility {
namespace {

using db::Value;

// The records the journal views show: not taken by a batch yet, and APA entries only while the
// quick filter includes them. APA entries are the records of journal codes of type APA.
constexpr const char* kVisible = R"(SELECT r.*, c.ActiveStatus AS CodeActive, c.CSI, c.VendID
  FROM GLJRecord r
  LEFT JOIN JournalCode c ON c.JournalID = r.JournalID
 CROSS JOIN Setting s
 WHERE r.Batch_Id IS NULL AND (s.GLJQuickFilter = 1 OR IFNULL(c.Code, '') <> 'APA'))";

// The totals carry the quick filter they were counted under, for the window to show.
constexpr const char* kStats =
    R"(SELECT COUNT(*) AS "Total Transactions", IFNULL(SUM(Debit), 0) AS "Total Debits",
       IFNULL(SUM(Credit), 0) AS "Total Credits",
       (SELECT CASE GLJQuickFilter WHEN 1 THEN 'Included' ELSE 'Excluded' END FROM Setting) COLLATE SQL_Latin1_General_CP1_CI_AS
           AS "APA Entries"
  FROM )";

// Accepts only 0 and 1, the values the CHECK constraints on StatusMark and ActiveStatus allow, and
// names the bad value before any UPDATE runs.
void requireStatus(ProcedureContext& c, const Value& status) {
    if (status.integer() != 0 && status.integer() != 1)
        c.fail("unknown status " + std::to_string(status.integer()) + "; use 1 (active) or 0");
}

// Needed because the CSI and vendor setters would otherwise change no row and report nothing for
// an unknown code.
void requireCode(ProcedureContext& c, const std::string& code) {
    if (countOf(c, "SELECT COUNT(*) FROM JournalCode WHERE JournalID = ?1", {code}) == 0)
        c.fail("unknown journal ID code " + echo(code));
}

// a[0] is an ExcelRow, or 0 for all records; a[1] is the status.
db::RecordSet setRecordStatus(ProcedureContext& c, const std::vector<Value>& a) {
    requireStatus(c, a[1]);
    // "All" means the records the journal views show, so batched records, and APA records while
    // they are filtered out, keep their mark.
    if (a[0].integer() == 0) {
        c.reportChanged(c.run(
            "UPDATE GLJRecord SET StatusMark = ?1 WHERE ExcelRow IN (SELECT ExcelRow FROM VW_GLJVisible)",
            {a[1]}));
        return noRows();
    }
    // A record that no batch holds changes; any other is unknown here.
    const long long changed =
        c.run("UPDATE GLJRecord SET StatusMark = ?2 WHERE ExcelRow = ?1 AND Batch_Id IS NULL", {a[0], a[1]});
    // Both a missing ExcelRow and a batched record are reported as unknown. Setting a record to
    // the status it already has still counts as a matched row, so that case does not fail.
    if (changed == 0) c.fail("unknown journal record " + std::to_string(a[0].integer()));
    c.reportChanged(changed);
    return noRows();
}

// "*" sets every code that the journal views show.
db::RecordSet setCodeStatus(ProcedureContext& c, const std::vector<Value>& a) {
    // The same 0 or 1 check applies, since ActiveStatus has the same CHECK.
    requireStatus(c, a[1]);
    // "*" reaches the codes GLJ_CodeLookup lists: all codes, minus the APA codes while the quick
    // filter excludes them.
    if (a[0].text() == "*") {
        c.reportChanged(
            c.run("UPDATE JournalCode SET ActiveStatus = ?1 WHERE JournalID IN (SELECT JournalID FROM "
                  "GLJ_CodeLookup)",
                  {a[1]}));
        return noRows();
    }
    const long long changed =
        c.run("UPDATE JournalCode SET ActiveStatus = ?2 WHERE JournalID = ?1", {a[0], a[1]});
    // Any other text is one JournalID, and no match fails.
    if (changed == 0) c.fail("unknown journal ID code " + echo(a[0].text()));
    c.reportChanged(changed);
    return noRows();
}

db::RecordSet setCodeCsi(ProcedureContext& c, const std::vector<Value>& a) {
    requireCode(c, a[0].text());
    std::string csi = trimmed(a[1]);
    // A blank value or any case of "none" becomes the stored default 'None'. Any other value must
    // exist in CSICode and is stored as that row's own CSI_Code value.
    if (csi.empty() || db::foldCase(csi) == "none") {
        csi = "None";
    } else {
        const Value known = c.scalar("SELECT CSI_Code FROM CSICode WHERE CSI_Code = ?1", {csi});
        if (known.isNull()) c.fail("unknown CSI code " + echo(csi));
        csi = known.text();
    }
    c.reportChanged(c.run("UPDATE JournalCode SET CSI = ?2 WHERE JournalID = ?1", {a[0], csi}));
    return noRows();
}

db::RecordSet setCodeVendor(ProcedureContext& c, const std::vector<Value>& a) {
    requireCode(c, a[0].text());
    std::string vendor = trimmed(a[1]);
    // An empty vendor clears the code's vendor to '', the column default. Any other value must
    // exist in GLVendor.
    if (!vendor.empty()) {
        const Value known = c.scalar("SELECT Vendor_ID FROM GLVendor WHERE Vendor_ID = ?1", {vendor});
        if (known.isNull()) c.fail("unknown vendor " + echo(vendor));
        vendor = known.text();
    }
    c.reportChanged(c.run("UPDATE JournalCode SET VendID = ?2 WHERE JournalID = ?1", {a[0], vendor}));
    return noRows();
}

// 1 shows APA-code records and codes in the journal views and 0 hides them. The UPDATE has no
// WHERE, so it sets every Setting row.
db::RecordSet setQuickFilter(ProcedureContext& c, const std::vector<Value>& a) {
    if (a[0].integer() != 0 && a[0].integer() != 1)
        c.fail("unknown filter " + std::to_string(a[0].integer()) + "; use 1 (include APA) or 0 (exclude)");
    c.reportChanged(c.run("UPDATE Setting SET GLJQuickFilter = ?1", {a[0]}));
    return noRows();
}

}  // namespace

// GL journal entry records downloaded for Solomon, their journal ID codes with the CSI code and
// vendor assigned to each, the CSI codes and the vendors one may assign.
void addJournalObjects(DatabaseSchema& s) {
    s.tables.push_back(R"(CREATE TABLE CSICode (
            CSI_Code    CHAR(10) NOT NULL PRIMARY KEY,
            Description CHAR(60) NOT NULL DEFAULT ''))");
    s.tables.push_back(R"(CREATE TABLE GLVendor (
            Vendor_ID   CHAR(15) NOT NULL PRIMARY KEY,
            Vendor_Name CHAR(60) NOT NULL DEFAULT ''))");
    // Code is the code type that the views compare with 'APA'. CSI and VendID default to 'None'
    // and '', the same values the setters store for a blank.
    s.tables.push_back(R"(CREATE TABLE JournalCode (
            JournalID    CHAR(12) NOT NULL PRIMARY KEY,
            Code         CHAR(4)  NOT NULL,
            ActiveStatus INTEGER  NOT NULL DEFAULT 0 CHECK (ActiveStatus IN (0, 1)),
            CSI          CHAR(10) NOT NULL DEFAULT 'None',
            VendID       CHAR(15) NOT NULL DEFAULT ''))");
    // ExcelRow is the key that the record procedure and the GLJ batch use. Batch_Id stays NULL
    // until a GLJ batch takes the record, which drops it from VW_GLJVisible and every view built
    // on it.
    s.tables.push_back(R"(CREATE TABLE GLJRecord (
            ExcelRow    INTEGER  PRIMARY KEY,
            JournalDate DATE,
            JournalID   CHAR(12) NOT NULL,
            Seq         INTEGER  NOT NULL DEFAULT 0,
            Line        INTEGER  NOT NULL DEFAULT 0,
            Account     CHAR(10) NOT NULL DEFAULT '',
            Fund        CHAR(6)  NOT NULL DEFAULT '',
            Department  CHAR(6)  NOT NULL DEFAULT '',
            Project     CHAR(16) NOT NULL DEFAULT '',
            Debit       MONEY    NOT NULL DEFAULT 0,
            Credit      MONEY    NOT NULL DEFAULT 0,
            StatusMark  INTEGER  NOT NULL DEFAULT 0 CHECK (StatusMark IN (0, 1)),
            Batch_Id    CHAR(10)))");
    // Serves the JournalID joins of VW_GLJVisible and GLJ_CodeLookup.
    s.indexes.push_back("CREATE INDEX GLJRecord_JournalID ON GLJRecord (JournalID)");
    s.views.push_back({"VW_GLJVisible", kVisible, {}});
    // Marked: active records of active codes.
    s.views.push_back(
        {"VW_GLJMarked", "SELECT * FROM VW_GLJVisible WHERE StatusMark = 1 AND CodeActive = 1", {}});
    s.views.push_back(
        {"VW_GLJ_Download",
         "SELECT StatusMark, ExcelRow, JournalDate, JournalID, Seq, Line, Account, Fund, Department, "
         "Project, Debit, Credit FROM VW_GLJVisible",
         {}});
    // Totals only unbatched records per code. A code with none still appears, with sums of 0
    // through IFNULL.
    s.views.push_back({"GLJ_CodeLookup",
                       R"(SELECT c.ActiveStatus, c.Code, c.JournalID, c.CSI, c.VendID,
                                 IFNULL(SUM(r.Debit), 0) AS Debit, IFNULL(SUM(r.Credit), 0) AS Credit
                            FROM JournalCode c
                            LEFT JOIN GLJRecord r ON r.JournalID = c.JournalID AND r.Batch_Id IS NULL
                           CROSS JOIN Setting s
                           WHERE s.GLJQuickFilter = 1 OR c.Code <> 'APA'
                           GROUP BY c.JournalID)",
                       {{"Debit", db::Type::Decimal, db::Decimal::kMoneyScale},
                        {"Credit", db::Type::Decimal, db::Decimal::kMoneyScale}}});
    const std::vector<db::Field> totals = {{"Total Transactions", db::Type::Integer, 0},
                                           {"Total Debits", db::Type::Decimal, db::Decimal::kMoneyScale},
                                           {"Total Credits", db::Type::Decimal, db::Decimal::kMoneyScale},
                                           {"APA Entries", db::Type::Text, 0}};
    // The same totals over two sets: every visible record, and only the records a GLJ batch would
    // take now.
    s.views.push_back({"VW_GLJStats", std::string(kStats) + "VW_GLJVisible", totals});
    s.views.push_back({"VW_GLJStats_Selected", std::string(kStats) + "VW_GLJMarked", totals});
    s.views.push_back({"VW_BMGetCSICodes", "SELECT CSI_Code, Description FROM CSICode", {}});
    s.views.push_back({"VW_GLJVendorList", "SELECT Vendor_ID, Vendor_Name FROM GLVendor", {}});
    // The record-status procedure takes no length limits, since both of its arguments are
    // integers.
    s.procedures.add({"SPBV_SetGLJRecordStatus", {ArgType::Integer, ArgType::Integer}, setRecordStatus});
    s.procedures.add({"SPBV_SetGLJCodeStatus", {ArgType::Text, ArgType::Integer}, setCodeStatus, 0, {12}});
    s.procedures.add({"SPBV_CSIGLJCodeLookup", {ArgType::Text, ArgType::Text}, setCodeCsi, 0, {12, 10}});
    s.procedures.add(
        {"SPBV_VendorGLJCodeLookup", {ArgType::Text, ArgType::Text}, setCodeVendor, 0, {12, 15}});
    s.procedures.add({"SPBV_SetGLJQuickFilter", {ArgType::Integer}, setQuickFilter});
}

}  // namespace server::utility
