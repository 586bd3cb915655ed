#include "server/Schema.h"

namespace server {

// The application's own database: its views, tables and procedures.
DatabaseSchema utilitySchema() {
    DatabaseSchema s;
    s.tables = {
        R"(CREATE TABLE ServerSetting (
            Name  VARCHAR(40) NOT NULL PRIMARY KEY,
            Value VARCHAR(100) NOT NULL))",
    };
    return s;
}

}  // namespace server
