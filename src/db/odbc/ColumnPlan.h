#pragma once

#include "db/RecordSet.h"
#include "db/odbc/OdbcApi.h"

#include <cstddef>
#include <string>

namespace db::odbc {

// How one result column crosses: the snapshot field it fills and the C buffer it is read into.
struct ColumnPlan {
    Field field;
    SQLSMALLINT cType = SQL_C_WCHAR;
    // Bytes of one cell in a bound array; 0 for text too long to bind, read in pieces instead.
    std::size_t cellBytes = 0;
};

// Longer or unbounded text (varchar(max), text) is read with SQLGetData, so that one such column
// does not make every row of a block that large.
inline constexpr SQLULEN kMaxBoundChars = 4000;

ColumnPlan planColumn(std::string name, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits);

}  // namespace db::odbc
