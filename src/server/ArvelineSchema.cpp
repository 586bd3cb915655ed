/*
 * Builds the schema of the accounting system's tables that the server uses, as a DatabaseSchema.
 * It holds CREATE TABLE statements for project transactions, projects, vendors, payable documents
 * and their lines, and charge batches and their details, followed by four CREATE INDEX statements.
 * No foreign keys are declared, so columns that share a name and type across tables, such as
 * project or batch_id, are not tied by any constraint.
 */
#include "server/Schema.h"

namespace server {

// The accounting system's own tables, as far as this application reads and writes them. Text
// columns compare as SQL Server's do, ignoring trailing blanks.
DatabaseSchema arvelineSchema() {
    DatabaseSchema s;
    // Most text and money columns are NOT NULL with a default of '' or 0. The nullable columns are
    // the dates, crtd_datetime and User1. Every table has a primary key; the detail tables use a
    // composite key of their parent key plus a line or detail number.
    s.tables = {
        R"(CREATE TABLE PJTRAN (
            fiscalno      CHAR(6)      NOT NULL,
            system_cd     CHAR(2)      NOT NULL,
            batch_id      CHAR(10)     NOT NULL,
            detail_num    INTEGER      NOT NULL,
            acct          CHAR(16)     NOT NULL DEFAULT '',
            amount        MONEY        NOT NULL DEFAULT 0,
            units         DECIMAL(15,2) NOT NULL DEFAULT 0,
            project       CHAR(16)     NOT NULL DEFAULT '',
            pjt_entity    CHAR(32)     NOT NULL DEFAULT '',
            trans_date    DATE,
            tr_comment    CHAR(100)    NOT NULL DEFAULT '',
            vendor_num    CHAR(15)     NOT NULL DEFAULT '',
            voucher_num   CHAR(10)     NOT NULL DEFAULT '',
            tr_id01       CHAR(30)     NOT NULL DEFAULT '',
            tr_id02       CHAR(30)     NOT NULL DEFAULT '',
            tr_id08       DATE,
            User1         CHAR(30)    ,
            crtd_datetime DATETIME,
            PRIMARY KEY (fiscalno, system_cd, batch_id, detail_num)))",
        R"(CREATE TABLE PJPROJ (
            project      CHAR(16)  NOT NULL PRIMARY KEY,
            project_desc CHAR(60)  NOT NULL DEFAULT '',
            status_pa    CHAR(1)   NOT NULL DEFAULT 'A',
            start_date   DATE))",
        R"(CREATE TABLE Vendor (
            VendId   CHAR(15)  NOT NULL PRIMARY KEY,
            Name     CHAR(60)  NOT NULL DEFAULT '',
            Status   CHAR(1)   NOT NULL DEFAULT 'A'))",
        // AP documents (vouchers) with their distribution lines: the invoices one can map to.
        R"(CREATE TABLE APDoc (
            RefNbr     CHAR(10) NOT NULL PRIMARY KEY,
            DocType    CHAR(2)  NOT NULL DEFAULT 'VO',
            VendId     CHAR(15) NOT NULL,
            InvcNbr    CHAR(30) NOT NULL,
            InvcDate   DATE,
            PerPost    CHAR(6)  NOT NULL DEFAULT '',
            OrigDocAmt MONEY    NOT NULL DEFAULT 0))",
        R"(CREATE TABLE APTran (
            RefNbr    CHAR(10) NOT NULL,
            LineNbr   INTEGER  NOT NULL,
            ProjectID CHAR(16) NOT NULL DEFAULT '',
            Acct      CHAR(16) NOT NULL DEFAULT '',
            TranAmt   MONEY    NOT NULL DEFAULT 0,
            PRIMARY KEY (RefNbr, LineNbr)))",
        // Project charge-entry batches, which the auto-batches of the utility database create.
        R"(CREATE TABLE PJCHARGH (
            batch_id      CHAR(10) NOT NULL PRIMARY KEY,
            batch_desc    CHAR(40) NOT NULL DEFAULT '',
            batch_status  CHAR(1)  NOT NULL DEFAULT 'H',
            batch_amount  MONEY    NOT NULL DEFAULT 0,
            crtd_datetime DATETIME))",
        R"(CREATE TABLE PJCHARGD (
            batch_id   CHAR(10) NOT NULL,
            detail_num INTEGER  NOT NULL,
            project    CHAR(16) NOT NULL DEFAULT '',
            acct       CHAR(16) NOT NULL DEFAULT '',
            amount     MONEY    NOT NULL DEFAULT 0,
            units      DECIMAL(15,2) NOT NULL DEFAULT 0,
            vendor_num CHAR(15) NOT NULL DEFAULT '',
            tr_id01    CHAR(30) NOT NULL DEFAULT '',
            tr_id02    CHAR(30) NOT NULL DEFAULT '',
            tr_comment CHAR(100) NOT NULL DEFAULT '',
            PRIMARY KEY (batch_id, detail_num)))",
    };
    // The indexes refer to columns of the tables above, so they can only be created after those
    // tables exist. The APDoc index covers lookups by vendor, or by vendor and invoice number
    // together.
    s.indexes = {
        "CREATE INDEX PJTRAN_tr_id01 ON PJTRAN (tr_id01)",
        "CREATE INDEX PJTRAN_tr_id02 ON PJTRAN (tr_id02)",
        "CREATE INDEX PJTRAN_project ON PJTRAN (project)",
        "CREATE INDEX APDoc_VendId ON APDoc (VendId, InvcNbr)",
    };
    return s;
}

}  // namespace server
