#pragma once

// The ODBC headers, in the order each platform needs them.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace db::odbc {

static_assert(sizeof(SQLWCHAR) == 2, "ODBC wide text is UTF-16 code units");

inline bool succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Attribute calls take integer values in their pointer argument.
inline SQLPOINTER integerAttribute(SQLULEN value) {
    return reinterpret_cast<SQLPOINTER>(value);
}

}  // namespace db::odbc
