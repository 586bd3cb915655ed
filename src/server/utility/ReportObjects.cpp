#include "server/utility/Utility.h"

#include "db/Error.h"

#include <array>

namespace server::utility {
namespace {

using db::Value;

// The objects read what the script for SQL Server (sql/bovanel-objects.sql) reads: the server
// contract's views (VW_GroupStampReady, VW_MasterVendorMap, VW_AutoBatchList) and the tables that
// the script names at its top (APDist, StampGroup, AutoBatchDetail, Setting, Project), so that a
// report counts alike on both servers.

// Where each AP record stands, in the words a clerk uses. A group's figures are those of the
// group window: its transactions as VW_GroupStampReady lists them.
constexpr const char* kApDistColumns =
    R"(SELECT a.RecordID, a.Vendor,
       IFNULL(mv.AP_VendorName, 'Vendor not on file') COLLATE SQL_Latin1_General_CP1_CI_AS AS VendorName,
       a.Voucher, a.Invoice, a.AcctgDate, a.Project, a.PO, a.Item, a.Descr,
       CASE a.Match_LVL WHEN 3 THEN 'Agrees' WHEN 2 THEN 'Amount differs' WHEN 1 THEN 'Not on project'
                        ELSE 'No voucher' END COLLATE SQL_Latin1_General_CP1_CI_AS AS MatchText,
       CASE WHEN a.Batch_Id IS NOT NULL THEN IFNULL(rtrim(b.Kind) || ' batch ', 'Batch ') || rtrim(a.Batch_Id)
            WHEN a.Mark = 'P' THEN 'Marked for PO batch'
            WHEN a.Mark = 'E' THEN 'Marked for EIS batch'
            WHEN g.RecordID IS NULL THEN 'Not linked'
            WHEN g.Status = 'C' THEN 'Group closed'
            WHEN f.Stamped = f.Transactions THEN 'Stamped'
            ELSE 'Group open, ' || IFNULL(f.Stamped, 0) || ' of ' || IFNULL(f.Transactions, 0) || ' stamped'
       END COLLATE SQL_Latin1_General_CP1_CI_AS AS Stage,
       a.SumAmount
  FROM APDist a
  LEFT JOIN VW_MasterVendorMap mv ON mv.AP_VendorID = a.Vendor
  LEFT JOIN StampGroup g ON g.RecordID = a.RecordID
  LEFT JOIN (SELECT RecordID, COUNT(*) AS Transactions,
                    SUM(CASE WHEN LEN(LTRIM(PERIODSTAMP)) > 4 THEN 1 ELSE 0 END) AS Stamped
               FROM VW_GroupStampReady
              GROUP BY RecordID) f ON f.RecordID = a.RecordID
  LEFT JOIN VW_AutoBatchList b ON b.Batch_Id = a.Batch_Id)";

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
    if (countOf(c, "SELECT COUNT(*) FROM VW_AutoBatchList WHERE Batch_Id = ?1", {id}) == 0)
        c.fail("unknown batch " + echo(a[1].text()));
    const std::string withoutCsi =
        a[0].integer() == 1 ? " AND trim(d.CSI_Code) COLLATE SQL_Latin1_General_CP1_CI_AS IN ('', 'None')"
                            : "";
    return c.query(R"(SELECT b.Batch_Id, b.Kind, b."Desc" AS BatchDescr, b."Created On" AS CreatedOn,
       CASE b.Status WHEN 'Open' THEN 'open' ELSE 'post-processed' END COLLATE SQL_Latin1_General_CP1_CI_AS
           AS BatchStatus,
       b.Details AS BatchLines, b.Total AS BatchTotal,
       d.LineNbr, d.Project, IFNULL(p.PrjDescr, '') COLLATE SQL_Latin1_General_CP1_CI_AS AS ProjectName,
       d.Account, d.PO, d.Vendor, d.Invoice, d.Item, d.Quantity, d.CSI_Code, d.Descr, d.Amount
  FROM VW_AutoBatchList b
  JOIN AutoBatchDetail d ON d.Batch_Id = b.Batch_Id
  LEFT JOIN Project p ON p.Project = d.Project
 WHERE b.Batch_Id = ?1)" +
                       withoutCsi + " ORDER BY d.Project, d.LineNbr",
                   {id});
}

// Each visible item of each open group whose variance exceeds the threshold, with the group's
// figures as the group window shows them. A view has no order: the report sorts.
constexpr const char* kVarianceView = R"(SELECT r.RecordID, r.Vendor, r.Name AS VendorName,
       r.Clean_Invoice AS GroupInvoice, r."Sum Amount" AS APAmount, r.BalanceCheck, r.Variance,
       r.Transactions, s.VarianceThreshold AS Threshold, r.FISCALNO, r.SYSTEM_CD, r.BATCH_ID, r.DETAIL_NUM,
       r.PROJECT, r.DESCRIPTION, r.PERIODSTAMP, r.RECORDMARK, r.AMOUNT
  FROM VW_GroupStampReady r CROSS JOIN Setting s
 WHERE abs(r.Variance) > s.VarianceThreshold)";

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
    s.procedures.add({"SPBV_AutoBatchDetailReport",
                      {ArgType::Integer, ArgType::Text},
                      batchDetailReport,
                      0,
                      {0, 10},
                      true});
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
