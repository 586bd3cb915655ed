#include "server/utility/Utility.h"

namespace server::utility {
namespace {

using db::Value;

// Each process (CLIENT_ID) keeps its own choices, so two clerks preparing choices at once never
// see each other's. Choices left by a process that ended are removed after a day.
db::RecordSet getInvoiceMapping(ProcedureContext& c, const std::vector<Value>& a) {
    const auto& statements = invoiceChoiceStatements();
    c.run(statements[0]);
    c.reportChanged(c.run(statements[1], {trimmed(a[0]), trimmed(a[1])}));
    return noRows();
}

}  // namespace

const std::array<const char*, 2>& invoiceChoiceStatements() {
    static const std::array<const char*, 2> statements = {
        R"(DELETE FROM InvoiceChoiceRow
            WHERE ClientID = CLIENT_ID() OR PreparedAt < datetime('now', 'localtime', '-1 day'))",
        R"(INSERT INTO InvoiceChoiceRow (ClientID, InvoiceToMap, GlobalProject, VendorName, PERIOD, Amount,
                                         PreparedAt)
           SELECT CLIENT_ID(), d.InvcNbr, IFNULL(p.GlobalProject, ''), IFNULL(v.Name, ''), MAX(d.PerPost),
                  SUM(l.TranAmt), datetime('now', 'localtime')
             FROM APDoc d
             JOIN APTran l ON l.RefNbr = d.RefNbr
             LEFT JOIN Project p ON p.Project = l.ProjectID
             LEFT JOIN Vendor v ON v.VendId = d.VendId
            WHERE d.VendId = ?2 AND l.ProjectID = ?1 AND d.DocType = 'VO'
            GROUP BY d.InvcNbr)"};
    return statements;
}

// The Solomon invoices that an AP record of one project and Solomon vendor may be mapped to.
void addInvoiceChoiceObjects(DatabaseSchema& s) {
    s.tables.push_back(R"(CREATE TABLE InvoiceChoiceRow (
            ClientID      TEXT     NOT NULL,
            InvoiceToMap  CHAR(30) NOT NULL,
            GlobalProject CHAR(10) NOT NULL DEFAULT '',
            VendorName    CHAR(60) NOT NULL DEFAULT '',
            PERIOD        CHAR(6)  NOT NULL DEFAULT '',
            Amount        MONEY    NOT NULL DEFAULT 0,
            PreparedAt    DATETIME NOT NULL,
            PRIMARY KEY (ClientID, InvoiceToMap)) WITHOUT ROWID)");
    s.views.push_back({"InvoiceChoice",
                       R"(SELECT InvoiceToMap, GlobalProject, VendorName, PERIOD, Amount
                            FROM InvoiceChoiceRow WHERE ClientID = CLIENT_ID())",
                       {}});
    s.procedures.add(
        {"SPBV_GetInvoiceMapping", {ArgType::Text, ArgType::Text}, getInvoiceMapping, 0, {16, 15}});
}

}  // namespace server::utility
