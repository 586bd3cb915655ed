// Pieces of the ODBC backend that the SQLite ODBC driver cannot exercise: it runs one
// statement per call, so it never sends several results, and it reports no DECIMAL column.

#include "db/odbc/ColumnPlan.h"
#include "db/odbc/Results.h"

#include <gtest/gtest.h>

#include <vector>

using db::Type;

namespace {

// One result as a server sends it: a row count, or rows tagged so that a test can tell them apart.
struct Scripted {
    // true if the result has columns, which hasColumns reports.
    bool rows;
    // What rowCount returns for this result; -1 for every entry made by rows().
    long long count;
    // The one integer fetchAll puts in its single row, so a test can tell which result was read.
    int tag;
};

class ScriptedResults : public db::odbc::ResultStream {
public:
    explicit ScriptedResults(std::vector<Scripted> script) : script_(std::move(script)) {}

    bool hasColumns() override { return script_.at(at_).rows; }
    long long rowCount() override { return script_.at(at_).count; }
    // Builds a one-column, one-row snapshot holding the current tag. fetches counts each call so
    // tests can check how often rows are fetched.
    db::RecordSet fetchAll() override {
        ++fetches;
        db::RecordSetBuilder b({{"Tag", Type::Integer, 0}});
        b.append(0, db::Value(script_.at(at_).tag));
        b.endRow();
        return b.finish();
    }
    // Advances first and then says whether a result remains. After the last result, at_ equals the
    // size, which readToTheEnd checks.
    bool nextResult() override { return ++at_ < script_.size(); }

    bool readToTheEnd() const { return at_ == script_.size(); }
    int fetches = 0;

private:
    std::vector<Scripted> script_;
    std::size_t at_ = 0;
};

Scripted counted(long long n) {
    return {false, n, 0};
}
Scripted rows(int tag) {
    return {true, -1, tag};
}

}  // namespace

// With true, readResults must keep the first result with rows and fetch only that one. With false,
// it must fetch nothing and keep the first count that is not -1, or -1 if there is none. Either
// way it must read through every result. For {counted(1), counted(3), rows(7), rows(8)} the query
// gets tag 7 and the execute gets 1. For {counted(-1), rows(5), counted(2)} the -1 and the rows'
// -1 are passed over, giving 2.
TEST(OdbcResults, QueryTakesTheFirstRowsAndExecuteTheFirstCountReadingEverything) {
    struct Case {
        const char* label;
        std::vector<Scripted> script;
        // A tag of 0 means no rows are expected; every scripted tag is nonzero.
        int rowsTag;  // 0: no rows
        long long rowsChanged;
    };
    const Case cases[] = {
        {"procedure reporting counts before its rows", {counted(1), counted(3), rows(7), rows(8)}, 7, 1},
        {"silent result before a count", {counted(-1), rows(5), counted(2)}, 5, 2},
        {"rows only", {rows(4)}, 4, -1},
        {"count only", {counted(0)}, 0, 0},
    };
    for (const Case& c : cases) {
        // Each pass gets a new stream, because reading moves through the script.
        ScriptedResults forQuery(c.script);
        const db::odbc::Outcome queried = db::odbc::readResults(forQuery, true);
        EXPECT_TRUE(forQuery.readToTheEnd()) << c.label;
        EXPECT_LE(forQuery.fetches, 1) << c.label;
        ASSERT_EQ(queried.rows.has_value(), c.rowsTag != 0) << c.label;
        if (queried.rows) {
            EXPECT_EQ(queried.rows->integer(0, 0), c.rowsTag) << c.label;
        }

        ScriptedResults forExecute(c.script);
        const db::odbc::Outcome executed = db::odbc::readResults(forExecute, false);
        EXPECT_TRUE(forExecute.readToTheEnd()) << c.label;
        EXPECT_EQ(forExecute.fetches, 0) << c.label;
        EXPECT_EQ(executed.rowsChanged, c.rowsChanged) << c.label;
    }
}

// Shapes as SQL Server's drivers describe them: type, column size, decimal digits.
TEST(OdbcColumnPlan, MapsServerTypesToSnapshotFields) {
    struct Case {
        const char* label;
        SQLSMALLINT sqlType;
        SQLULEN size;
        SQLSMALLINT digits;
        Type type;
        int scale;
        bool bound;
    };
    // A column is bound (cellBytes > 0) only when its size is given and small. varchar(max)
    // reports 0, text reports 2147483647, and varchar(8000) and the type labelled xml are also
    // left unbound. A decimal with 20 decimals becomes Text with scale 0.
    const Case cases[] = {
        {"money", SQL_DECIMAL, 19, 4, Type::Decimal, 4, true},
        {"smallmoney", SQL_DECIMAL, 10, 4, Type::Decimal, 4, true},
        {"numeric(9,2)", SQL_NUMERIC, 9, 2, Type::Decimal, 2, true},
        {"decimal(38,20), more decimals than kept", SQL_DECIMAL, 38, 20, Type::Text, 0, true},
        {"bit", SQL_BIT, 1, 0, Type::Integer, 0, true},
        {"tinyint", SQL_TINYINT, 3, 0, Type::Integer, 0, true},
        {"bigint", SQL_BIGINT, 19, 0, Type::Integer, 0, true},
        {"float", SQL_FLOAT, 53, 0, Type::Float, 0, true},
        {"real", SQL_REAL, 24, 0, Type::Float, 0, true},
        {"date", SQL_TYPE_DATE, 10, 0, Type::Date, 0, true},
        {"datetime", SQL_TYPE_TIMESTAMP, 23, 3, Type::DateTime, 0, true},
        {"nvarchar(50)", SQL_WVARCHAR, 50, 0, Type::Text, 0, true},
        {"char(10)", SQL_CHAR, 10, 0, Type::Text, 0, true},
        {"uniqueidentifier", SQL_GUID, 36, 0, Type::Text, 0, true},
        {"varchar(max)", SQL_VARCHAR, 0, 0, Type::Text, 0, false},
        {"nvarchar(max)", SQL_WVARCHAR, 0, 0, Type::Text, 0, false},
        {"text", SQL_LONGVARCHAR, 2147483647, 0, Type::Text, 0, false},
        {"varchar(8000)", SQL_VARCHAR, 8000, 0, Type::Text, 0, false},
        {"xml", -152, 0, 0, Type::Text, 0, false},
    };
    for (const Case& c : cases) {
        const db::odbc::ColumnPlan plan = db::odbc::planColumn("Col", c.sqlType, c.size, c.digits);
        EXPECT_EQ(plan.field.name, "Col");
        EXPECT_EQ(plan.field.type, c.type) << c.label;
        EXPECT_EQ(plan.field.scale, c.scale) << c.label;
        // Being bound is read as having a nonzero cell size.
        EXPECT_EQ(plan.cellBytes > 0, c.bound) << c.label;
    }
}
