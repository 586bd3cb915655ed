#include "server/Schema.h"
#include "server/utility/Utility.h"

namespace server {

// The application's own database: its views, tables and procedures, area by area (a view is
// added after those it reads).
DatabaseSchema utilitySchema() {
    DatabaseSchema s;
    s.tables = {
        R"(CREATE TABLE ServerSetting (
            Name  VARCHAR(40) NOT NULL PRIMARY KEY,
            Value VARCHAR(100) NOT NULL))",
    };
    utility::addSettings(s);
    utility::addVendorObjects(s);
    utility::addApDistObjects(s);
    utility::addInvoiceChoiceObjects(s);
    utility::addGroupObjects(s);
    utility::addStampObjects(s);
    utility::addGroupStateObjects(s);
    utility::addResyncObjects(s);
    utility::addJournalObjects(s);
    utility::addBatchObjects(s);
    utility::addStatusObjects(s);
    utility::addReportObjects(s);
    return s;
}

}  // namespace server
