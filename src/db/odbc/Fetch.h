#pragma once

#include "db/RecordSet.h"
#include "db/odbc/ColumnPlan.h"

#include <vector>

namespace db::odbc {

// The plans of the current result's columns.
std::vector<ColumnPlan> describeColumns(SQLHSTMT statement, SQLSMALLINT count);

// Reads every row of the current result into a snapshot. Rows come in blocks into bound column
// arrays; once a column is too long to bind, rows come one at a time and that column and the
// ones after it are read with SQLGetData, which any driver allows after the last bound column.
RecordSet fetchAll(SQLHSTMT statement, const std::vector<ColumnPlan>& plans);

}  // namespace db::odbc
