#pragma once

#include "db/odbc/OdbcApi.h"

#include <memory>

namespace db::odbc {

struct FreeEnvironment {
    void operator()(SQLHANDLE h) const noexcept { SQLFreeHandle(SQL_HANDLE_ENV, h); }
};
struct FreeConnection {
    void operator()(SQLHANDLE h) const noexcept { SQLFreeHandle(SQL_HANDLE_DBC, h); }
};
// Freeing a statement also closes its cursor, which discards whatever results remain unread.
struct FreeStatement {
    void operator()(SQLHANDLE h) const noexcept { SQLFreeHandle(SQL_HANDLE_STMT, h); }
};
// Owns the link of a connected handle, not the handle itself.
struct Disconnect {
    void operator()(SQLHANDLE h) const noexcept { SQLDisconnect(h); }
};

using Environment = std::unique_ptr<void, FreeEnvironment>;
using ConnectionHandle = std::unique_ptr<void, FreeConnection>;
using StatementHandle = std::unique_ptr<void, FreeStatement>;
using Link = std::unique_ptr<void, Disconnect>;

// An ODBC 3 environment.
Environment allocateEnvironment();
ConnectionHandle allocateConnection(SQLHENV environment);
StatementHandle allocateStatement(SQLHDBC connection);

}  // namespace db::odbc
