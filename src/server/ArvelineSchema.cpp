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
    };
    s.indexes = {
        "CREATE INDEX PJTRAN_tr_id01 ON PJTRAN (tr_id01)",
        "CREATE INDEX PJTRAN_tr_id02 ON PJTRAN (tr_id02)",
        "CREATE INDEX PJTRAN_project ON PJTRAN (project)",
    };
    return s;
}

}  // namespace server
