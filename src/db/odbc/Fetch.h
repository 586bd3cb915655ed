#pragma once

#include "db/RecordSet.h"
#include "db/odbc/ColumnPlan.h"

#include <memory>
#include <vector>

namespace db::odbc {

// The plans of the current result's columns.
std::vector<ColumnPlan> describeColumns(SQLHSTMT statement, SQLSMALLINT count);

class BlockReader;

// Reads the rows of the statement's current result into a snapshot, a part at a time. Rows come
// in blocks into bound column arrays; once a column is too long to bind, rows come one at a time
// and that column and the ones after it are read with SQLGetData, which any driver allows after
// the last bound column.
class RowFetcher {
public:
    RowFetcher(SQLHSTMT statement, std::vector<ColumnPlan> plans);
    ~RowFetcher();
    RowFetcher(const RowFetcher&) = delete;
    RowFetcher& operator=(const RowFetcher&) = delete;

    std::vector<Field> fields() const;
    // Appends whole blocks until at least `rows` rows came; false at the end of the result.
    bool fetch(RecordSetBuilder& into, std::size_t rows);

private:
    std::vector<ColumnPlan> plans_;
    std::unique_ptr<BlockReader> reader_;
};

// Reads every row of the current result into a snapshot.
RecordSet fetchAll(SQLHSTMT statement, const std::vector<ColumnPlan>& plans);

}  // namespace db::odbc
