#pragma once

#include "db/Error.h"
#include "db/odbc/OdbcApi.h"

#include <string>
#include <string_view>
#include <vector>

namespace db::odbc {

// Every diagnostic record of the handle as one error: the message texts in order, one a line,
// as the driver and the driver manager wrote them, with the first record's SQLSTATE and native
// code. `call` names the failed function when the handle holds no record.
Error diagnosticsError(SQLSMALLINT handleType, SQLHANDLE handle, std::string_view call);

// Throws the handle's diagnostics unless rc reports success.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view call);

// The same error with every occurrence of each secret masked.
Error withoutSecrets(const Error& error, const std::vector<std::string>& secrets);

}  // namespace db::odbc
