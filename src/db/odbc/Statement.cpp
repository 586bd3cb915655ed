/*
 * Runs SQL on ODBC statement handles in three ways: once with every result read (runStatement), as
 * a reader that streams its first row set (openResult), and as a prepared statement run per value
 * list or per batch (prepareStatement). Each path allocates its own handle with the query timeout,
 * converts the text to UTF-16 and executes it. The results are then walked through
 * StatementResults, which takes SQL_NO_DATA from execution as a first result without columns. The
 * owner pointer held by the reader and the prepared statement keeps the connection alive while
 * their handles exist.
 */
#include "db/odbc/Statement.h"

#include "db/Batch.h"
#include "db/Error.h"
#include "db/odbc/Diagnostics.h"
#include "db/odbc/Fetch.h"
#include "db/odbc/Handles.h"
#include "db/odbc/Parameters.h"
#include "db/odbc/Utf16.h"

#include <algorithm>
#include <limits>

namespace db::odbc {
namespace {

class StatementResults final : public ResultStream {
public:
    // A searched UPDATE or DELETE that touched no row executes with SQL_NO_DATA and no columns.
    StatementResults(SQLHSTMT statement, bool executedWithNoData)
        : statement_(statement), noColumns_(executedWithNoData) {}

    // noColumns_ spares the SQLNumResultCols call after an execution that returned SQL_NO_DATA; it
    // holds for the first result only, since nextResult clears it.
    bool hasColumns() override {
        if (noColumns_) return false;
        SQLSMALLINT count = 0;
        check(SQLNumResultCols(statement_, &count), SQL_HANDLE_STMT, statement_, "SQLNumResultCols");
        return count > 0;
    }

    // The driver gives -1 when the result does not say how many rows it changed, which readResults
    // and executeSets both take as no count.
    long long rowCount() override {
        SQLLEN count = -1;
        check(SQLRowCount(statement_, &count), SQL_HANDLE_STMT, statement_, "SQLRowCount");
        return count;
    }

    // Asks for the column count again, so that the descriptions passed to the fetch match the
    // current result.
    RecordSet fetchAll() override {
        SQLSMALLINT count = 0;
        check(SQLNumResultCols(statement_, &count), SQL_HANDLE_STMT, statement_, "SQLNumResultCols");
        return db::odbc::fetchAll(statement_, describeColumns(statement_, count));
    }

    // SQL_NO_DATA after the last result ends the loop; any other failure throws through check, so
    // a failing later result stops the whole read.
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

// The timeout is set before any execute or prepare on the handle, so it covers them.
StatementHandle statementWithTimeout(SQLHDBC connection, int queryTimeout) {
    StatementHandle statement = allocateStatement(connection);
    SQLHSTMT h = statement.get();
    check(SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT, integerAttribute(static_cast<SQLULEN>(queryTimeout)), 0),
          SQL_HANDLE_STMT, h, "SQLSetStmtAttr");
    return statement;
}

// text ends in the NUL that toWide appends, so size()-1 is the length in code units without it:
// "SELECT 1" gives 9 units and a length of 8. A statement longer than an SQLINTEGER can count
// throws rather than pass a truncated length.
SQLINTEGER lengthOf(const WideText& text) {
    if (text.size() - 1 > static_cast<std::size_t>(std::numeric_limits<SQLINTEGER>::max()))
        throw Error("statement too long");
    return static_cast<SQLINTEGER>(text.size() - 1);
}

// An execution's return code, then every result read to the end.
Outcome readExecuted(SQLHSTMT h, SQLRETURN rc, const char* call, bool wantRows) {
    // Only returns other than SQL_NO_DATA are checked; SQL_NO_DATA goes on, so the first result
    // reports no columns without asking the driver.
    if (rc != SQL_NO_DATA) check(rc, SQL_HANDLE_STMT, h, call);
    StatementResults results(h, rc == SQL_NO_DATA);
    return readResults(results, wantRows);
}

// Owns the statement handle, which results_ and fetcher_ only borrow; rows come from the first
// result with columns, and the other results are drained once those rows end.
class OdbcReader final : public ResultReader {
public:
    OdbcReader(std::shared_ptr<const void> owner, StatementHandle statement, bool executedWithNoData)
        : owner_(std::move(owner)),
          statement_(std::move(statement)),
          results_(statement_.get(), executedWithNoData) {
        SQLHSTMT h = statement_.get();
        // continue in a do-while jumps to the condition, so nextResult skips each result without
        // columns; the first one with columns gets a fetcher and the search stops with the
        // statement still on it.
        do {
            if (!results_.hasColumns()) continue;
            SQLSMALLINT count = 0;
            check(SQLNumResultCols(h, &count), SQL_HANDLE_STMT, h, "SQLNumResultCols");
            fetcher_ = std::make_unique<RowFetcher>(h, describeColumns(h, count));
            return;
        } while (results_.nextResult());
        // No result had columns and every result is already read, so the handle is freed at once;
        // read then returns false before touching results_.
        statement_.reset();
    }

    std::vector<Field> fields() override { return fetcher_ ? fetcher_->fields() : std::vector<Field>{}; }

    // Returns true while the fetcher reports more rows; the first call that finds none frees the
    // fetcher, drains the remaining results and frees the handle, after which every call returns
    // false at once.
    bool read(RecordSetBuilder& into, std::size_t rows) override {
        if (!fetcher_) return false;
        if (fetcher_->fetch(into, rows)) return true;
        fetcher_.reset();
        // The other results, so that the connection is free for the next statement.
        while (results_.nextResult()) {
        }
        statement_.reset();
        return false;
    }

private:
    // In the order of their making, so that they end in reverse.
    std::shared_ptr<const void> owner_;
    StatementHandle statement_;
    StatementResults results_;
    std::unique_ptr<RowFetcher> fetcher_;
};

// The connection's statements form one transaction until commit; one not committed is rolled
// back. Either way the connection commits each statement on its own again afterwards.
class ManualCommit {
public:
    // If this call throws, the constructor fails and no destructor runs, so autocommit is not
    // switched back.
    explicit ManualCommit(SQLHDBC connection) : connection_(connection) {
        check(SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, integerAttribute(SQL_AUTOCOMMIT_OFF), 0),
              SQL_HANDLE_DBC, connection, "SQLSetConnectAttr");
    }
    // Runs on every exit, including an exception from a part: rollback unless commit succeeded,
    // then autocommit on again. Return codes are ignored, since a destructor must not throw.
    ~ManualCommit() {
        if (!committed_) SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
        SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, integerAttribute(SQL_AUTOCOMMIT_ON), 0);
    }
    ManualCommit(const ManualCommit&) = delete;
    ManualCommit& operator=(const ManualCommit&) = delete;

    // committed_ is set only after SQLEndTran succeeds, so a failed commit still rolls back in the
    // destructor.
    void commit() {
        check(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT), SQL_HANDLE_DBC, connection_, "SQLEndTran");
        committed_ = true;
    }

private:
    SQLHDBC connection_;
    bool committed_ = false;
};

// The markers are described once at construction and reused by every execute and every batch part.
class OdbcPrepared final : public PreparedStatement {
public:
    OdbcPrepared(std::shared_ptr<const void> owner, SQLHDBC connection, StatementHandle statement,
                 SQLSMALLINT markers)
        : owner_(std::move(owner)),
          connection_(connection),
          statement_(std::move(statement)),
          markers_(markers),
          described_(describeMarkers(statement_.get(), markers)) {}

    // Binds a single set (rows 0 to 1 of a one-row ParameterRows), executes, and returns the first
    // count a result without columns reports, or -1.
    long long execute(const std::vector<Value>& values) override {
        if (values.size() != static_cast<std::size_t>(markers_))
            throw Error("The statement has " + std::to_string(markers_) + " parameter markers; " +
                        std::to_string(values.size()) + " values were given.");
        SQLHSTMT h = statement_.get();
        const ParameterRows rows{values};
        const BoundParameters bound(h, rows, 0, 1, described_);
        // A failed run may leave a cursor open; the next run needs it closed.
        const std::unique_ptr<void, CloseCursor> closing(h);
        return readExecuted(h, SQLExecute(h), "SQLExecute", false).rowsChanged;
    }

    // One array of parameter sets per part, all parts in one transaction of the connection.
    long long executeBatch(const ParameterRows& rows, const BatchProgress& progress) override {
        // Checked before ManualCommit exists, so if this throws autocommit is never switched off.
        requireValueCounts(rows, static_cast<std::size_t>(markers_));
        ManualCommit transaction(connection_);
        // -1 means no part reported a count. Each part's count is added to max(changed, 0): parts
        // reporting 3 and 2 give 5, a part reporting -1 adds nothing.
        long long changed = -1;
        runInParts(rows.size(), progress, [&](std::size_t first, std::size_t end) {
            const long long part = executeSets(rows, first, end);
            if (part >= 0) changed = std::max(changed, 0LL) + part;
        });
        // Reached only if every part ran; a throw from runInParts leaves the transaction
        // uncommitted, so ManualCommit rolls back all parts.
        transaction.commit();
        return changed;
    }

private:
    struct CloseCursor {
        void operator()(SQLHSTMT h) const noexcept { SQLFreeStmt(h, SQL_CLOSE); }
    };

    // Runs the sets and reads every result; returns the rows their counts add up to, -1 for none.
    long long executeSets(const ParameterRows& rows, std::size_t first, std::size_t end) {
        // Binds rows first to end as an array of parameter sets, all executed by one SQLExecute.
        SQLHSTMT h = statement_.get();
        const BoundParameters bound(h, rows, first, end, described_);
        // Each entry starts as SQL_PARAM_UNUSED; the driver writes the status of each set it
        // processes.
        std::vector<SQLUSMALLINT> status(bound.sets(), SQL_PARAM_UNUSED);
        SQLULEN processed = 0;
        check(SQLSetStmtAttr(h, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0), SQL_HANDLE_STMT, h,
              "SQLSetStmtAttr");
        check(SQLSetStmtAttr(h, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0), SQL_HANDLE_STMT, h,
              "SQLSetStmtAttr");
        // ForgetStatus clears both pointers before status and processed go out of scope, so the
        // handle never points at dead locals; closing is destroyed first, so the cursor closes
        // before that.
        const std::unique_ptr<void, ForgetStatus> forgetting(h);
        const std::unique_ptr<void, CloseCursor> closing(h);
        const SQLRETURN rc = SQLExecute(h);
        if (rc != SQL_NO_DATA) check(rc, SQL_HANDLE_STMT, h, "SQLExecute");
        // A set the driver reports failed fails the batch, even when the call as a whole did not.
        for (SQLUSMALLINT s : status)
            if (s == SQL_PARAM_ERROR) throw diagnosticsError(SQL_HANDLE_STMT, h, "SQLExecute");
        // A result reporting 2 rows and one reporting 3 give 5; results with columns or a -1 count
        // add nothing, and -1 remains only if no result gave a count.
        long long changed = -1;
        StatementResults results(h, rc == SQL_NO_DATA);
        do {
            if (results.hasColumns()) continue;
            const long long count = results.rowCount();
            if (count >= 0) changed = std::max(changed, 0LL) + count;
        } while (results.nextResult());
        return changed;
    }

    // noexcept and unchecked, since it also runs while an exception unwinds.
    struct ForgetStatus {
        void operator()(SQLHSTMT h) const noexcept {
            SQLSetStmtAttr(h, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
            SQLSetStmtAttr(h, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
        }
    };

    // Declared first, so that the statement is freed before the connection it may be keeping.
    std::shared_ptr<const void> owner_;
    // Kept raw: owner_ keeps the connection alive, and each batch hands it to ManualCommit.
    SQLHDBC connection_;
    StatementHandle statement_;
    SQLSMALLINT markers_;
    DescribedMarkers described_;  // asked once, for every run
};

}  // namespace

// The handle is freed when statement goes out of scope, after readExecuted has read every result.
Outcome runStatement(SQLHDBC connection, std::string_view sql, int queryTimeout, bool wantRows) {
    const StatementHandle statement = statementWithTimeout(connection, queryTimeout);
    SQLHSTMT h = statement.get();
    WideText text = toWide(sql);
    return readExecuted(h, SQLExecDirectW(h, text.data(), lengthOf(text)), "SQLExecDirect", wantRows);
}

std::unique_ptr<ResultReader> openResult(std::shared_ptr<const void> owner, SQLHDBC connection,
                                         std::string_view sql, int queryTimeout) {
    StatementHandle statement = statementWithTimeout(connection, queryTimeout);
    SQLHSTMT h = statement.get();
    WideText text = toWide(sql);
    const SQLRETURN rc = SQLExecDirectW(h, text.data(), lengthOf(text));
    // Execution errors throw here, before any reader exists; SQL_NO_DATA goes on to a reader whose
    // first result has no columns.
    if (rc != SQL_NO_DATA) check(rc, SQL_HANDLE_STMT, h, "SQLExecDirect");
    return std::make_unique<OdbcReader>(std::move(owner), std::move(statement), rc == SQL_NO_DATA);
}

std::unique_ptr<PreparedStatement> prepareStatement(std::shared_ptr<const void> owner, SQLHDBC connection,
                                                    std::string_view sql, int queryTimeout) {
    StatementHandle statement = statementWithTimeout(connection, queryTimeout);
    SQLHSTMT h = statement.get();
    WideText text = toWide(sql);
    // Preparing first lets SQLNumParams report the markers in the text; execute and executeBatch
    // compare value counts against that number.
    check(SQLPrepareW(h, text.data(), lengthOf(text)), SQL_HANDLE_STMT, h, "SQLPrepare");
    SQLSMALLINT markers = 0;
    check(SQLNumParams(h, &markers), SQL_HANDLE_STMT, h, "SQLNumParams");
    return std::make_unique<OdbcPrepared>(std::move(owner), connection, std::move(statement), markers);
}

}  // namespace db::odbc
