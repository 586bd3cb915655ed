#include "server/Schema.h"

namespace server {

// The accounting system's own tables, as far as this application reads and writes them. Text
// columns compare as SQL Server's do, ignoring trailing blanks.
DatabaseSchema arvelineSchema() {
    DatabaseSchema s;
    s.tables = {
        R"(CREATE TABLE PJTRAN (
            fiscalno      CHAR(6)      NOT NULL COLLATE RTRIM,
            system_cd     CHAR(2)      NOT NULL COLLATE RTRIM,
            batch_id      CHAR(10)     NOT NULL COLLATE RTRIM,
            detail_num    INTEGER      NOT NULL,
            acct          CHAR(16)     NOT NULL DEFAULT '' COLLATE RTRIM,
            amount        MONEY        NOT NULL DEFAULT 0,
            units         DECIMAL(15,2) NOT NULL DEFAULT 0,
            project       CHAR(16)     NOT NULL DEFAULT '' COLLATE RTRIM,
            pjt_entity    CHAR(32)     NOT NULL DEFAULT '' COLLATE RTRIM,
            trans_date    DATE,
            tr_comment    CHAR(100)    NOT NULL DEFAULT '' COLLATE RTRIM,
            vendor_num    CHAR(15)     NOT NULL DEFAULT '' COLLATE RTRIM,
            voucher_num   CHAR(10)     NOT NULL DEFAULT '' COLLATE RTRIM,
            tr_id01       CHAR(30)     NOT NULL DEFAULT '' COLLATE RTRIM,
            tr_id02       CHAR(30)     NOT NULL DEFAULT '' COLLATE RTRIM,
            tr_id08       DATE,
            User1         CHAR(30)     COLLATE RTRIM,
            crtd_datetime DATETIME,
            PRIMARY KEY (fiscalno, system_cd, batch_id, detail_num)))",
        R"(CREATE TABLE PJPROJ (
            project      CHAR(16)  NOT NULL PRIMARY KEY COLLATE RTRIM,
            project_desc CHAR(60)  NOT NULL DEFAULT '' COLLATE RTRIM,
            status_pa    CHAR(1)   NOT NULL DEFAULT 'A' COLLATE RTRIM,
            start_date   DATE))",
        R"(CREATE TABLE Vendor (
            VendId   CHAR(15)  NOT NULL PRIMARY KEY COLLATE RTRIM,
            Name     CHAR(60)  NOT NULL DEFAULT '' COLLATE RTRIM,
            Status   CHAR(1)   NOT NULL DEFAULT 'A' COLLATE RTRIM))",
        // AP documents (vouchers) with their distribution lines: the invoices one can map to.
        R"(CREATE TABLE APDoc (
            RefNbr     CHAR(10) NOT NULL PRIMARY KEY COLLATE RTRIM,
            DocType    CHAR(2)  NOT NULL DEFAULT 'VO' COLLATE RTRIM,
            VendId     CHAR(15) NOT NULL COLLATE RTRIM,
            InvcNbr    CHAR(30) NOT NULL COLLATE RTRIM,
            InvcDate   DATE,
            PerPost    CHAR(6)  NOT NULL DEFAULT '' COLLATE RTRIM,
            OrigDocAmt MONEY    NOT NULL DEFAULT 0))",
        R"(CREATE TABLE APTran (
            RefNbr    CHAR(10) NOT NULL COLLATE RTRIM,
            LineNbr   INTEGER  NOT NULL,
            ProjectID CHAR(16) NOT NULL DEFAULT '' COLLATE RTRIM,
            Acct      CHAR(16) NOT NULL DEFAULT '' COLLATE RTRIM,
            TranAmt   MONEY    NOT NULL DEFAULT 0,
            PRIMARY KEY (RefNbr, LineNbr)))",
        // Project charge-entry batches, which the auto-batches of the utility database create.
        R"(CREATE TABLE PJCHARGH (
            batch_id      CHAR(10) NOT NULL PRIMARY KEY COLLATE RTRIM,
            batch_desc    CHAR(40) NOT NULL DEFAULT '' COLLATE RTRIM,
            batch_status  CHAR(1)  NOT NULL DEFAULT 'H' COLLATE RTRIM,
            batch_amount  MONEY    NOT NULL DEFAULT 0,
            crtd_datetime DATETIME))",
        R"(CREATE TABLE PJCHARGD (
            batch_id   CHAR(10) NOT NULL COLLATE RTRIM,
            detail_num INTEGER  NOT NULL,
            project    CHAR(16) NOT NULL DEFAULT '' COLLATE RTRIM,
            acct       CHAR(16) NOT NULL DEFAULT '' COLLATE RTRIM,
            amount     MONEY    NOT NULL DEFAULT 0,
            units      DECIMAL(15,2) NOT NULL DEFAULT 0,
            vendor_num CHAR(15) NOT NULL DEFAULT '' COLLATE RTRIM,
            tr_id01    CHAR(30) NOT NULL DEFAULT '' COLLATE RTRIM,
            tr_id02    CHAR(30) NOT NULL DEFAULT '' COLLATE RTRIM,
            tr_comment CHAR(100) NOT NULL DEFAULT '' COLLATE RTRIM,
            PRIMARY KEY (batch_id, detail_num)))",
    };
    s.indexes = {
        "CREATE INDEX PJTRAN_tr_id01 ON PJTRAN (tr_id01)",
        "CREATE INDEX PJTRAN_tr_id02 ON PJTRAN (tr_id02)",
        "CREATE INDEX PJTRAN_project ON PJTRAN (project)",
        "CREATE INDEX APDoc_VendId ON APDoc (VendId, InvcNbr)",
    };
    return s;
}

}  // namespace server
