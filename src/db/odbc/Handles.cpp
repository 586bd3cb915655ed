/*
 * Allocates ODBC 3 environment, connection and statement handles, each wrapped at once in its
 * owning pointer so it is freed if a later step throws.
 */
#include "db/odbc/Handles.h"

#include "db/Error.h"
#include "db/odbc/Diagnostics.h"

namespace db::odbc {

Environment allocateEnvironment() {
    SQLHANDLE h = SQL_NULL_HANDLE;
    // Without an environment there is no handle to read diagnostics from, so a plain error is
    // thrown.
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
        throw Error("the ODBC driver manager could not allocate an environment");
    Environment env(h);
    check(SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, integerAttribute(SQL_OV_ODBC3), 0), SQL_HANDLE_ENV, h,
          "SQLSetEnvAttr");
    return env;
}

ConnectionHandle allocateConnection(SQLHENV environment) {
    SQLHANDLE h = SQL_NULL_HANDLE;
    check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &h), SQL_HANDLE_ENV, environment, "SQLAllocHandle");
    return ConnectionHandle(h);
}

StatementHandle allocateStatement(SQLHDBC connection) {
    SQLHANDLE h = SQL_NULL_HANDLE;
    check(SQLAllocHandle(SQL_HANDLE_STMT, connection, &h), SQL_HANDLE_DBC, connection, "SQLAllocHandle");
    return StatementHandle(h);
}

}  // namespace db::odbc
