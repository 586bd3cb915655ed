/*
 * Builds one DatabaseSchema as lists of SQL texts: two table creations, two indexes and one view
 * that left-joins transaction rows to project, purchase-order and vendor rows. The function only
 * assembles the texts and returns them.
 */
#include "server/Schema.h"

namespace server {

// The organisation's own project and purchasing records, and the transaction view that joins
// them to the accounting system's project transactions.
DatabaseSchema halvernSchema() {
    DatabaseSchema s;
    // Every column except the two keys and IssueDate is NOT NULL with an empty-text default, so an
    // insert that names only the key stores blanks, not NULLs; IssueDate alone may be NULL.
    s.tables = {
        R"(CREATE TABLE Project (
            Project       CHAR(16) NOT NULL PRIMARY KEY,
            CIPNo         CHAR(11) NOT NULL DEFAULT '',
            PrjDescr      CHAR(60) NOT NULL DEFAULT '',
            GlobalProject CHAR(10) NOT NULL DEFAULT '',
            DeptID        CHAR(6)  NOT NULL DEFAULT ''))",
        R"(CREATE TABLE GlobalPO (
            GlobalPO  CHAR(20) NOT NULL PRIMARY KEY,
            RequestNo CHAR(12) NOT NULL DEFAULT '',
            TRStatus  CHAR(12) NOT NULL DEFAULT '',
            LogNo     CHAR(10) NOT NULL DEFAULT '',
            PONumber  CHAR(10) NOT NULL DEFAULT '',
            Project   CHAR(16) NOT NULL DEFAULT '',
            VendorNo  CHAR(15) NOT NULL DEFAULT '',
            IssueDate DATE))",
    };
    // Secondary indexes on CIPNo and TRStatus; the key columns need none, since SQLite gives each
    // PRIMARY KEY its own index.
    s.indexes = {
        "CREATE INDEX Project_CIPNo ON Project (CIPNo)",
        "CREATE INDEX GlobalPO_TRStatus ON GlobalPO (TRStatus)",
    };
    // A transaction's locator names it by its key, so that it survives a reload of the list.
    s.views = {{"VW_BV_GETTRANS",
                R"(
        SELECT p.GlobalProject AS GLOBALPROJECT,
               t.User1         AS PERIODSTAMP,
               g.LogNo         AS LOGNO,
               g.RequestNo     AS REQUESTNO,
               t.tr_id01       AS GLOBALPO,
               t.tr_id02       AS INVOICENO,
               t.tr_id08       AS INVOICEDATE,
               t.amount        AS AMOUNT,
               t.tr_comment    AS DESCRIPTION,
               t.vendor_num    AS VENDORNO,
               v.Name          AS VENDORNAME,
               p.CIPNo         AS CIPNO,
               t.project       AS PROJECT,
               p.PrjDescr      AS PRJDESCR,
               g.TRStatus      AS TRSTATUS,
               t.fiscalno      AS FISCALNO,
               t.system_cd     AS SYSTEM_CD,
               t.batch_id      AS BATCH_ID,
               t.detail_num    AS DETAIL_NUM,
               g.PONumber      AS PONUMBER,
               p.DeptID        AS DEPTID,
               )" + locatorOf("t") +
                    R"( AS RECLOCATOR,
               t.acct          AS ACCT,
               t.pjt_entity    AS PJT_ENTITY,
               t.trans_date    AS TRANSDATE,
               t.voucher_num   AS VOUCHERNO,
               t.units         AS UNITS,
               t.crtd_datetime AS CRTD_DATETIME
          FROM PJTRAN t
          LEFT JOIN GlobalPO g ON g.GlobalPO = t.tr_id01
          LEFT JOIN Project p ON p.Project = t.project
          LEFT JOIN Vendor v ON v.VendId = t.vendor_num)",
                {{"RECLOCATOR", db::Type::Text, 0}}}};
    // The view's joins are all LEFT JOINs, so a transaction with no matching GlobalPO, Project or
    // Vendor row still appears, with NULL in that table's columns (LOGNO, CIPNO, VENDORNAME and
    // the like). GlobalPO and Project are joined on their keys, so neither repeats a transaction.
    // The view also carries an entry that names RECLOCATOR with db::Type::Text.
    return s;
}

}  // namespace server
