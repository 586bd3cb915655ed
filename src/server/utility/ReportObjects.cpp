#include "server/utility/Utility.h"

#include "db/Error.h"

#include <array>

namespace server::utility {
namespace {

using db::Value;

// Where each AP record stands, in the words a clerk uses. Figures of open groups come from
// VW_GroupFigures, so that the report and the group window count alike.
constexpr const char* kApDistColumns =
    R"(SELECT a.RecordID, a.Vendor, IFNULL(mv.AP_VendorName, 'Vendor not on file') AS VendorName,
       a.Voucher, a.Invoice, a.AcctgDate, a.Project, a.PO, a.Item, a.Descr,
       CASE a.Match_LVL WHEN 3 THEN 'Agrees' WHEN 2 THEN 'Amount differs' WHEN 1 THEN 'Not on project'
                        ELSE 'No voucher' END AS MatchText,
       CASE WHEN a.Batch_Id IS NOT NULL THEN IFNULL(b.Kind || ' batch ', 'Batch ') || a.Batch_Id
            WHEN a.Mark = 'P' THEN 'Marked for PO batch'
            WHEN a.Mark = 'E' THEN 'Marked for EIS batch'
            WHEN g.RecordID IS NULL THEN 'Not linked'
            WHEN g.Status = 'C' THEN 'Group closed'
            WHEN f.Stamped = f.Transactions THEN 'Stamped'
            ELSE 'Group open, ' || IFNULL(f.Stamped, 0) || ' of ' || IFNULL(f.Transactions, 0) || ' stamped'
       END AS Stage,
       a.SumAmount
  FROM APDist a
  LEFT JOIN MasterVendor mv ON mv.AP_VendorID = a.Vendor
  LEFT JOIN StampGroup g ON g.RecordID = a.RecordID
  LEFT JOIN VW_GroupFigures f ON f.RecordID = a.RecordID
  LEFT JOIN AutoBatch b ON b.Batch_Id = a.Batch_Id)";

// The five selections of the AP distribution report. Matching records are those whose Solomon
// voucher agrees in amount (Match_LVL 3); EIS and PO-batch records are those marked for, or
// taken by, a batch of that kind.
constexpr std::array<const char*, 5> kApDistSelections = {
    "", " WHERE a.Match_LVL = 3", " WHERE a.Match_LVL <> 3", " WHERE a.Mark = 'E'", " WHERE a.Mark = 'P'"};

db::RecordSet apDistReport(ProcedureContext& c, const std::vector<Value>& a) {
    requireMode(c, a[0], {0, 1, 2, 3, 4});
    return c.query(apDistReportSelect(static_cast<int>(a[0].integer())));
}

// The lines of one auto-batch, each with the batch's own figures.
db::RecordSet batchDetailReport(ProcedureContext& c, const std::vector<Value>& a) {
    requireMode(c, a[0], {0, 1});
    const std::string id = trimmed(a[1]);
    if (countOf(c, "SELECT COUNT(*) FROM AutoBatch WHERE Batch_Id = ?1", {id}) == 0)
        c.fail("unknown batch " + echo(a[1].text()));
    const std::string withoutCsi = a[0].integer() == 1 ? " AND (trim(d.CSI_Code) IN ('', 'None'))" : "";
    return c.query(R"(SELECT b.Batch_Id, b.Kind, b.Descr AS BatchDescr, b.CreatedOn,
       CASE b.Status WHEN 'O' THEN 'open' ELSE 'post-processed' END AS BatchStatus,
       b.Details AS BatchLines, b.Total AS BatchTotal,
       d.LineNbr, d.Project, IFNULL(p.PrjDescr, '') AS ProjectName, d.Account, d.PO, d.Vendor, d.Invoice,
       d.Item, d.Quantity, d.CSI_Code, d.Descr, d.Amount
  FROM AutoBatch b
  JOIN AutoBatchDetail d ON d.Batch_Id = b.Batch_Id
  LEFT JOIN Project p ON p.Project = d.Project
 WHERE b.Batch_Id = ?1)" +
                       withoutCsi + " ORDER BY d.Project, d.LineNbr",
                   {id});
}

// Each visible item of each open group whose variance exceeds the threshold, with the group's
// figures as the group window shows them.
constexpr const char* kVarianceView = R"(SELECT r.RecordID, r.Vendor, r.Name AS VendorName,
       r.Clean_Invoice AS GroupInvoice, r."Sum Amount" AS APAmount, r.BalanceCheck, r.Variance,
       r.Transactions, s.VarianceThreshold AS Threshold,
       r.FISCALNO, r.BATCH_ID, r.DETAIL_NUM, r.PROJECT, r.DESCRIPTION, r.PERIODSTAMP, r.RECORDMARK, r.AMOUNT
  FROM VW_GroupStampReady r CROSS JOIN Setting s
 WHERE r.Status = 'Over Threshold'
 ORDER BY r.RecordID, r.FISCALNO, r.SYSTEM_CD, r.BATCH_ID, r.DETAIL_NUM)";

}  // namespace

std::string apDistReportSelect(int selection) {
    if (selection < 0 || selection >= static_cast<int>(kApDistSelections.size()))
        throw db::Error("unknown AP distribution selection " + std::to_string(selection));
    return std::string(kApDistColumns) + kApDistSelections[static_cast<std::size_t>(selection)] +
           " ORDER BY VendorName, a.Vendor, a.RecordID";
}

// The data of the status reports: the AP distribution records by selection, the lines of an
// auto-batch, and the groups over the variance threshold.
void addReportObjects(DatabaseSchema& s) {
    s.procedures.add({"SPBV_APDistReport", {ArgType::Integer}, apDistReport, 0, {}, true});
    s.procedures.add(
        {"SPBV_AutoBatchDetailReport", {ArgType::Integer, ArgType::Text}, batchDetailReport, 0, {}, true});
    s.views.push_back({"VW_VarianceExceededReport",
                       kVarianceView,
                       {{"APAmount", db::Type::Decimal, db::Decimal::kMoneyScale},
                        {"BalanceCheck", db::Type::Decimal, db::Decimal::kMoneyScale},
                        {"Variance", db::Type::Decimal, db::Decimal::kMoneyScale},
                        {"Transactions", db::Type::Integer, 0},
                        {"PERIODSTAMP", db::Type::Text, 0},
                        {"RECORDMARK", db::Type::Text, 0}}});
}

}  // namespace server::utility
