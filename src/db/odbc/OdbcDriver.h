#pragma once

#include "db/Session.h"

#include <memory>
#include <string>

namespace db::odbc {

// Opens sessions through the ODBC driver manager: SQLDriverConnect with the connect string as
// given, never prompting. Text crosses the wide API as UTF-16 and reaches callers as UTF-8.
class OdbcDriver final : public Driver {
public:
    // loginTimeout in seconds; 0 means no limit. A failure's text never holds the password.
    std::unique_ptr<Session> connect(const std::string& connectString, int loginTimeout) override;
};

}  // namespace db::odbc
