/*
 * Builds the auto-batch schema: two batch kinds over marked AP records (PO, EIS) and one over
 * marked GL journal records (GLJ). Each kind gets a status view and a creating procedure, and all
 * three share one post-processing procedure. A kind is a set of SQL fragments that createBatch
 * splices into the same steps: refuse while a batch of that kind is open, draw the next six-digit
 * id, copy the marked records into AutoBatchDetail, give the records the batch id, and write the
 * header and lines to AutoBatch and to PJCHARGH/PJCHARGD. postProcess closes an open batch,
 * relieving PO commitments and closing the stamping groups of its records.
 */
#include "server/utility/Utility.h"

namespace server::utility {
namespace {

using db::Value;

// createBatch concatenates `order`, `detail` and `marked` into one INSERT…SELECT, so `detail` must
// give exactly the twelve columns that follow Batch_Id and LineNbr in that INSERT's list, in the
// same order.
struct BatchKind {
    const char* kind;        // AutoBatch.Kind
    const char* procedure;   // creates a batch of the kind
    const char* statusView;  // ExistingBatches, MarkedDetails
    const char* description;
    std::string marked;  // FROM … WHERE … of the records the batch takes
    // Detail columns (RecordID, ExcelRow, Project, Account, PO, Vendor, Invoice, Item, Quantity,
    // Amount, CSI_Code, Descr) over `marked`, and the sort that numbers the lines.
    std::string detail;
    std::string order;
    // It runs after the detail rows are written, because it finds the records again through
    // AutoBatchDetail by the batch id.
    std::string takeRecords;  // gives the taken records the new batch id (?1)
    bool fromGroups = false;  // takes AP records, whose marks stand on their groups' stamps
};

// The LEFT JOINs keep records that have no stamping group or PO commitment; their g and c columns
// come out NULL, and the detail's IFNULLs fill them.
std::string apMarked(const char* mark) {
    return std::string(R"(FROM APDist a
  LEFT JOIN StampGroup g ON g.RecordID = a.RecordID
  LEFT JOIN POCommitment c ON c.PO = a.PO AND c.Project = a.Project
 WHERE a.Batch_Id IS NULL AND a.Mark = ')") +
           mark + "'";
}

// Both AP kinds differ only in the mark letter. Vendor and invoice come from the group when there
// is one (otherwise '' and Clean_Invoice), and the CSI code comes from the commitment (otherwise
// 'None'). Lines are numbered and records are taken by RecordID.
BatchKind apKind(const char* kind, const char* procedure, const char* view, const char* description,
                 const char* mark) {
    return {
        kind,
        procedure,
        view,
        description,
        apMarked(mark),
        "a.RecordID, NULL, a.Project, a.Account, a.PO, IFNULL(g.SVendor, ''), "
        "IFNULL(g.Invoice, a.Clean_Invoice), a.Item, a.Quantity, a.SumAmount, IFNULL(c.CSI_Code, 'None'), "
        "a.Descr",
        "a.RecordID",
        "UPDATE APDist SET Batch_Id = ?1 WHERE RecordID IN (SELECT RecordID FROM AutoBatchDetail WHERE "
        "Batch_Id = ?1)",
        true};
}

// The vector is built on the first call and never changed, so the references to its elements that
// addBatchObjects captures in the procedure lambdas stay valid for the rest of the program. The
// GLJ kind reads VW_GLJMarked and numbers lines by ExcelRow. Its Amount is debit minus credit
// rounded to 4 places: debit 100.00 and credit 25.50 give 74.5000. fromGroups stays false for it.
const std::vector<BatchKind>& kinds() {
    static const std::vector<BatchKind> all = {
        apKind("PO", "SPBV_AP2PJChargeEntry", "VW_GetBatchStatus", "PO charge entry from AP", "P"),
        apKind("EIS", "SPBV_AP2EISChargeEntry", "VW_EISGetBatchStatus", "EIS charge entry from AP", "E"),
        {"GLJ", "SPBV_GLJ2PChargeEntry", "VW_GLJGetBatchStatus", "GL journal charge entry",
         "FROM VW_GLJMarked r",
         "NULL, r.ExcelRow, r.Project, r.Account, '', r.VendID, '', '', 0, round(r.Debit - r.Credit, 4), "
         "r.CSI, "
         "'GL journal ' || r.JournalID",
         "r.ExcelRow",
         "UPDATE GLJRecord SET Batch_Id = ?1 WHERE ExcelRow IN (SELECT ExcelRow FROM AutoBatchDetail WHERE "
         "Batch_Id = ?1)"},
    };
    return all;
}

// Two counts in one row: the kind's open batches, and the records a new batch would take now. The
// second uses the same FROM … WHERE that createBatch copies from, so the two agree.
std::string statusView(const BatchKind& k) {
    return std::string("SELECT (SELECT COUNT(*) FROM AutoBatch WHERE Kind = '") + k.kind +
           "' AND Status = 'O') AS ExistingBatches, (SELECT COUNT(*) " + k.marked + ") AS MarkedDetails";
}

// Batch numbers are six digits, one sequence for the auto-batches and Solomon's charge entries.
std::string nextBatchId(ProcedureContext& c) {
    // Takes the larger of the highest numeric id in AutoBatch and in PJCHARGH (0 for an empty
    // table), adds one and pads to six digits. For example, highest ids 000041 and 000057 give
    // 000058. The CAST compares the ids as numbers, not as text.
    return c
        .scalar(R"(SELECT printf('%06d', 1 + MAX(
                     IFNULL((SELECT MAX(CAST(Batch_Id AS INTEGER)) FROM AutoBatch), 0),
                     IFNULL((SELECT MAX(CAST(batch_id AS INTEGER)) FROM PJCHARGH), 0))))")
        .text();
}

// The batch and its details, and the same as a charge-entry batch in Solomon.
void createBatch(ProcedureContext& c, const BatchKind& k) {
    // Only one open batch per kind is allowed; the next one waits until postProcess closes it.
    if (const auto open = countOf(
            c, std::string("SELECT COUNT(*) FROM AutoBatch WHERE Status = 'O' AND Kind = '") + k.kind + "'");
        open > 0)
        c.fail(std::string("an open ") + k.kind + " batch exists already; post-process it first");
    // A mark whose stamps were taken since, outside the procedures, is not taken into a batch.
    if (k.fromGroups) settleGroups(c, "SELECT RecordID FROM APDist WHERE Mark <> ''");
    // An empty batch is refused before an id is drawn or any row is written.
    if (countOf(c, "SELECT COUNT(*) " + k.marked) == 0)
        c.fail(std::string("no records are marked for a ") + k.kind + " batch");
    // Nothing reserves the id; it is only held by the rows inserted below.
    const std::string id = nextBatchId(c);
    // Copies every marked record into the detail table under the new id. This step must come
    // before takeRecords, which finds the records through these rows and removes them from
    // `marked` by setting Batch_Id.
    c.run(
        "INSERT INTO AutoBatchDetail (Batch_Id, LineNbr, RecordID, ExcelRow, Project, Account, PO, Vendor, "
        "Invoice, Item, Quantity, Amount, CSI_Code, Descr) SELECT ?1, row_number() OVER (ORDER BY " +
            k.order + "), " + k.detail + " " + k.marked,
        {id});
    // Only the records given the batch id are reported as changed. Afterwards they no longer match
    // `marked`, so MarkedDetails for the kind drops to 0.
    c.reportChanged(c.run(k.takeRecords, {id}));
    // Details and Total are aggregated from the detail rows just written, so the header agrees
    // with them. Status 'O' blocks further batches of this kind until post-processing.
    c.run(R"(INSERT INTO AutoBatch (Batch_Id, Kind, Descr, CreatedOn, CreatedBy, Status, Details, Total)
             SELECT ?1, ?2, ?3, datetime('now', 'localtime'), CLIENT_ID(), 'O', COUNT(*), SUM(Amount)
               FROM AutoBatchDetail WHERE Batch_Id = ?1)",
          {id, k.kind, k.description});
    // Mirrors the header into PJCHARGH with batch_status 'H', carrying the description, total and
    // creation time over from AutoBatch.
    c.run(R"(INSERT INTO PJCHARGH (batch_id, batch_desc, batch_status, batch_amount, crtd_datetime)
             SELECT Batch_Id, Descr, 'H', Total, CreatedOn FROM AutoBatch WHERE Batch_Id = ?1)",
          {id});
    // One PJCHARGD line per detail, with LineNbr as detail_num; the PO and the invoice go into
    // tr_id01 and tr_id02.
    c.run(R"(INSERT INTO PJCHARGD (batch_id, detail_num, project, acct, amount, units, vendor_num,
                                            tr_id01, tr_id02, tr_comment)
             SELECT Batch_Id, LineNbr, Project, Account, Amount, Quantity, Vendor, PO, Invoice, Descr
               FROM AutoBatchDetail WHERE Batch_Id = ?1)",
          {id});
}

// Closes the batch. For AP batches the charged amounts relieve the PO commitments, and the
// groups of the batched records are done.
db::RecordSet postProcess(ProcedureContext& c, const std::vector<Value>& a) {
    // a[0] is the batch id, trimmed before lookup; a[1] must be mode 1.
    const std::string id = trimmed(a[0]);
    requireMode(c, a[1], {1});
    // A NULL status means no such batch. Only an open batch passes, so a second call on the same
    // batch fails.
    const db::Value status = c.scalar("SELECT Status FROM AutoBatch WHERE Batch_Id = ?1", {id});
    if (status.isNull()) c.fail("unknown batch " + echo(a[0].text()));
    if (status.text() != "O") c.fail("batch " + id + " has been post-processed already");
    // Sums the batch's amounts per PO and project, leaving out lines with PO '' (every GLJ line),
    // and adds each sum to that commitment's Relieved, rounded to 4 places. A commitment closes
    // once Relieved reaches Committed. For example, Committed 1000 and Relieved 800, with lines of
    // 150 and 75, give Relieved 1025 and status C.
    long long changed = c.run(R"(UPDATE POCommitment SET Relieved = round(Relieved + d.Charged, 4),
                                      Status = CASE WHEN round(Relieved + d.Charged, 4) >= Committed THEN 'C'
                                                    ELSE 'O' END
               FROM (SELECT PO, Project, SUM(Amount) AS Charged FROM AutoBatchDetail
                      WHERE Batch_Id = ?1 AND PO <> '' GROUP BY PO, Project) d
              WHERE POCommitment.PO = d.PO AND POCommitment.Project = d.Project)",
                              {id});
    // GLJ details carry a NULL RecordID, so for a GLJ batch this closes no group.
    changed += c.run(R"(UPDATE StampGroup SET Status = 'C', ClosedAt = datetime('now', 'localtime')
              WHERE Status = 'O' AND RecordID IN (SELECT RecordID FROM AutoBatchDetail WHERE Batch_Id = ?1))",
                     {id});
    // Closing the batch last is what lets a new batch of its kind be created.
    changed += c.run(
        R"(UPDATE AutoBatch SET Status = 'C', PostedOn = datetime('now', 'localtime'), PostedBy = CLIENT_ID()
              WHERE Batch_Id = ?1)",
        {id});
    // The reported count is the sum of rows changed by the three updates.
    c.reportChanged(changed);
    return noRows();
}

}  // namespace

// Auto-batches: charge-entry batches made from marked AP records (PO, EIS) or from marked GL
// journal records (GLJ); and the PO commitments that post-processing relieves.
void addBatchObjects(DatabaseSchema& s) {
    // Kind is limited to the three kinds. Status stays 'O' until postProcess sets 'C' together
    // with PostedOn and PostedBy.
    s.tables.push_back(R"(CREATE TABLE AutoBatch (
            Batch_Id  CHAR(10) NOT NULL PRIMARY KEY,
            Kind      CHAR(3)  NOT NULL CHECK (Kind IN ('PO', 'EIS', 'GLJ')),
            Descr     CHAR(40) NOT NULL DEFAULT '',
            CreatedOn DATETIME NOT NULL,
            CreatedBy TEXT,
            Status    CHAR(1)  NOT NULL DEFAULT 'O' CHECK (Status IN ('O', 'C')),
            Details   INTEGER  NOT NULL DEFAULT 0,
            Total     MONEY    NOT NULL DEFAULT 0,
            PostedOn  DATETIME,
            PostedBy  TEXT))");
    // Lines are keyed by batch and line number. AP lines carry RecordID and GLJ lines carry
    // ExcelRow, with the other left NULL.
    s.tables.push_back(R"(CREATE TABLE AutoBatchDetail (
            Batch_Id CHAR(10) NOT NULL,
            LineNbr  INTEGER  NOT NULL,
            RecordID INTEGER,
            ExcelRow INTEGER,
            Project  CHAR(16) NOT NULL DEFAULT '',
            Account  CHAR(16) NOT NULL DEFAULT '',
            PO       CHAR(20) NOT NULL DEFAULT '',
            Vendor   CHAR(15) NOT NULL DEFAULT '',
            Invoice  CHAR(30) NOT NULL DEFAULT '',
            Item     CHAR(20) NOT NULL DEFAULT '',
            Quantity DECIMAL(15,2) NOT NULL DEFAULT 0,
            Amount   MONEY    NOT NULL DEFAULT 0,
            CSI_Code CHAR(10) NOT NULL DEFAULT 'None',
            Descr    CHAR(60) NOT NULL DEFAULT '',
            PRIMARY KEY (Batch_Id, LineNbr)) WITHOUT ROWID)");
    // One commitment per PO and project, whose Relieved and Status only postProcess changes here.
    s.tables.push_back(R"(CREATE TABLE POCommitment (
            PO        CHAR(20) NOT NULL,
            Project   CHAR(16) NOT NULL,
            Vendor    CHAR(15) NOT NULL DEFAULT '',
            CSI_Code  CHAR(10) NOT NULL DEFAULT 'None',
            Committed MONEY    NOT NULL DEFAULT 0,
            Relieved  MONEY    NOT NULL DEFAULT 0,
            Status    CHAR(1)  NOT NULL DEFAULT 'O' CHECK (Status IN ('O', 'C')),
            PRIMARY KEY (PO, Project)))");
    s.views.push_back({"VW_AutoBatchList",
                       R"(SELECT Batch_Id, Descr AS "Desc", CreatedOn AS "Created On", Kind,
                                 CASE Status WHEN 'O' THEN 'Open' ELSE 'Closed' END COLLATE SQL_Latin1_General_CP1_CI_AS AS Status, Details,
                                 Total
                            FROM AutoBatch)",
                       {{"Status", db::Type::Text, 0}}});
    // Each kind adds its status view and a procedure without arguments that runs createBatch for
    // that kind.
    for (const BatchKind& k : kinds()) {
        s.views.push_back(
            {k.statusView,
             statusView(k),
             {{"ExistingBatches", db::Type::Integer, 0}, {"MarkedDetails", db::Type::Integer, 0}}});
        s.procedures.add({k.procedure, {}, [&k](ProcedureContext& c, const std::vector<Value>&) {
                              createBatch(c, k);
                              return noRows();
                          }});
    }
    // One post-processing procedure serves all three kinds.
    s.procedures.add({"SPBV_SetPOAfterPCEBatch", {ArgType::Text, ArgType::Integer}, postProcess, 0, {10}});
}

}  // namespace server::utility
