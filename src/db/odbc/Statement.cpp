#include "db/odbc/Statement.h"

#include "db/Error.h"
#include "db/odbc/Diagnostics.h"
#include "db/odbc/Fetch.h"
#include "db/odbc/Handles.h"
#include "db/odbc/Utf16.h"

#include <limits>

namespace db::odbc {
namespace {

class StatementResults final : public ResultStream {
public:
    // A searched UPDATE or DELETE that touched no row executes with SQL_NO_DATA and no columns.
    StatementResults(SQLHSTMT statement, bool executedWithNoData)
        : statement_(statement), noColumns_(executedWithNoData) {}

    bool hasColumns() override {
        if (noColumns_) return false;
        SQLSMALLINT count = 0;
        check(SQLNumResultCols(statement_, &count), SQL_HANDLE_STMT, statement_, "SQLNumResultCols");
        return count > 0;
    }

    long long rowCount() override {
        SQLLEN count = -1;
        check(SQLRowCount(statement_, &count), SQL_HANDLE_STMT, statement_, "SQLRowCount");
        return count;
    }

    RecordSet fetchAll() override {
        SQLSMALLINT count = 0;
        check(SQLNumResultCols(statement_, &count), SQL_HANDLE_STMT, statement_, "SQLNumResultCols");
        return db::odbc::fetchAll(statement_, describeColumns(statement_, count));
    }

    bool nextResult() override {
        noColumns_ = false;
        const SQLRETURN rc = SQLMoreResults(statement_);
        if (rc == SQL_NO_DATA) return false;
        check(rc, SQL_HANDLE_STMT, statement_, "SQLMoreResults");
        return true;
    }

private:
    SQLHSTMT statement_;
    bool noColumns_;
};

}  // namespace

Outcome runStatement(SQLHDBC connection, std::string_view sql, int queryTimeout, bool wantRows) {
    const StatementHandle statement = allocateStatement(connection);
    SQLHSTMT h = statement.get();
    check(SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT, integerAttribute(static_cast<SQLULEN>(queryTimeout)), 0),
          SQL_HANDLE_STMT, h, "SQLSetStmtAttr");
    WideText text = toWide(sql);
    if (text.size() - 1 > static_cast<std::size_t>(std::numeric_limits<SQLINTEGER>::max()))
        throw Error("statement too long");
    const SQLRETURN rc = SQLExecDirectW(h, text.data(), static_cast<SQLINTEGER>(text.size() - 1));
    if (rc != SQL_NO_DATA) check(rc, SQL_HANDLE_STMT, h, "SQLExecDirect");
    StatementResults results(h, rc == SQL_NO_DATA);
    return readResults(results, wantRows);
}

}  // namespace db::odbc
