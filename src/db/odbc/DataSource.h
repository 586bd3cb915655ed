#pragma once

#include <string>

namespace db::odbc {

// Registers the user data source `dsn` for `driver` (a driver name the ODBC installer knows),
// creating it or replacing it whole. attributes: KEY=value entries joined by a carriage return
// (character 13), none after the last. Only these entries and the driver are written; a password
// entry is refused, since a data source never stores one. Throws db::Error with the installer's
// messages on failure.
void registerDataSource(const std::string& dsn, const std::string& driver, const std::string& attributes);

}  // namespace db::odbc
