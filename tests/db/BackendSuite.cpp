/*
 * Runs one parameterised suite for each backend from BackendFactory. SetUp builds the backend and
 * opens session_ from its connect string, and each test creates its own tables through
 * createTable. createTable asks the backend for the declaration of each ColumnKind, so one test
 * body fits every backend. Values go in through SQL literals, prepared statements and batches, and
 * they are read back on the same or a second connection. The checks cover types, exact digits, row
 * counts, error text, commit behaviour and the refusal of statements while a batch runs. The last
 * tests open db::Database handles whose snapshots read a first part and fetch the rest later, or
 * when the handle runs another statement.
 */
#include "BackendSuite.h"

#include "db/Database.h"
#include "db/Error.h"
#include "support/CutOff.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

using db::Date;
using db::DateTime;
using db::Decimal;
using db::Value;
using testing::HasSubstr;
using testing::Not;

std::string backendName(const testing::TestParamInfo<BackendFactory>& info) {
    // Names each instance after its backend, which gtest adds to the test names.
    return info.param.name;
}

void BackendSuite::SetUp() {
    backend_ = GetParam().make();
    // The backend is made first because the session comes from its driver and connect string.
    session_ = backend_->driver().connect(backend_->connectString(), 10);
}

namespace {

using Columns = std::vector<std::pair<std::string, ColumnKind>>;

void createTable(db::Session& session, const Backend& backend, const std::string& name,
                 const Columns& columns) {
    // Builds "CREATE TABLE name (col decl, ...)", placing ", " before every column but the first.
    std::string sql = "CREATE TABLE " + name + " (";
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : "") + columns[i].first + ' ' + backend.column(columns[i].second).declaration;
    session.execute(sql + ")");
}

std::string sqlString(const std::string& text) {
    std::string out = "'";
    // Doubles each quote: O'Brien becomes 'O''Brien'.
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Money may read back as a decimal or as its digits in text; either way every digit must stay.
// A computed amount may come as a whole number, or a float that prints as the exact amount.
Decimal exactDecimal(const Value& v) {
    switch (v.type()) {
        case db::Type::Text: return Decimal::parse(v.text());
        case db::Type::Integer: return {v.integer(), 0};
        case db::Type::Float: {
            char digits[32];
            // %.15g prints at most 15 significant digits, so a float sum such as 2999.9901 parses
            // back as those digits and not as a longer binary tail.
            std::snprintf(digits, sizeof digits, "%.15g", v.real());
            return Decimal::parse(digits);
        }
        // Any other type is converted by Value::decimal.
        default: return v.decimal();
    }
}

// One value as a statement writes it and as it must read back.
struct Case {
    const char* label;
    // literal is inserted into the statement as written, so text cases must carry their own
    // quotes.
    std::string literal;
    Value expected;
};

// Writes each case into a column of the kind, then a null, and reads them all back.
void expectRoundTrip(db::Session& session, const Backend& backend, ColumnKind kind,
                     const std::vector<Case>& cases) {
    // The table name comes from the kind's number, so two calls in one test, such as Date then
    // DateTime, do not collide.
    const std::string table = "rt" + std::to_string(static_cast<int>(kind));
    createTable(session, backend, table, {{"Id", ColumnKind::Integer}, {"V", kind}});
    // The loop runs one step past the cases, and that extra row is NULL. With 5 cases, Ids 0 to 4
    // hold the values and Id 5 holds NULL.
    for (std::size_t i = 0; i <= cases.size(); ++i)
        session.execute("INSERT INTO " + table + " (Id, V) VALUES (" + std::to_string(i) + ", " +
                        (i < cases.size() ? cases[i].literal : "NULL") + ")");

    const db::RecordSet rs = session.query("SELECT V FROM " + table + " ORDER BY Id");
    ASSERT_EQ(rs.rowCount(), cases.size() + 1);
    // The type is checked once, on field 0: the whole column must read as the type the backend
    // declares for the kind.
    EXPECT_EQ(rs.field(0).type, backend.column(kind).readsAs);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Value v = rs.value(i, 0);
        ASSERT_FALSE(v.isNull()) << cases[i].label;
        // Money is compared through exactDecimal because a backend may return it as text.
        if (kind == ColumnKind::Money) {
            EXPECT_EQ(exactDecimal(v), cases[i].expected.decimal()) << cases[i].label << ": " << v.toString();
        } else {
            EXPECT_EQ(v, cases[i].expected) << cases[i].label;
        }
    }
    EXPECT_TRUE(rs.value(cases.size(), 0).isNull());
}

}  // namespace

TEST_P(BackendSuite, IntegersKeepEveryBitToTheirExtremes) {
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    constexpr auto smallest = std::numeric_limits<std::int64_t>::min();
    // 4294967296 is one past the 32-bit unsigned range, and the last two cases are the int64
    // extremes.
    expectRoundTrip(*session_, *backend_, ColumnKind::Integer,
                    {{"zero", "0", Value(0)},
                     {"minus one", "-1", Value(-1)},
                     {"past 32 bits", "4294967296", Value(std::int64_t{4294967296})},
                     {"largest", "9223372036854775807", Value(largest)},
                     {"smallest", "-9223372036854775808", Value(smallest)}});
}

TEST_P(BackendSuite, MoneyKeepsEveryDigit) {
    std::vector<Case> cases;
    for (const char* amount : {"1234.5", "0.5", "-0.0001", "0", "99999999999.9999", "-99999999999.9999"})
        cases.push_back({amount, sqlString(amount), Value(Decimal::parse(amount))});
    expectRoundTrip(*session_, *backend_, ColumnKind::Money, cases);
}

// Through SQL, money counts in currency units, as SQL Server's MONEY: whatever the storage
// form, a comparison, a sum, a stored number and a computed total under any name.
TEST_P(BackendSuite, MoneyComparesSumsAndStoresInCurrencyUnits) {
    createTable(*session_, *backend_, "ledger", {{"Id", ColumnKind::Integer}, {"Amount", ColumnKind::Money}});
    session_->execute(
        "INSERT INTO ledger (Id, Amount) VALUES (1, '1000'), (2, '1000.0001'), (3, '999.99'), (4, '0.25'), "
        "(5, '0.5'), (6, '-0.75'), (7, '0.1'), (8, '0.2'), (9, '-0.3')");
    struct Case {
        const char* label;
        std::string sql;
        const char* expected;
        bool needsExactSums;
    };
    // Only 1000.0001 is above 1000. Rows 1 to 3 sum to 1000 + 1000.0001 + 999.99 = 2999.9901. Rows
    // 4 to 6 sum to 0.25 + 0.5 - 0.75 = 0, and row 4 times 2 is 0.5. Rows 7 to 9 sum to 0, and 0.1
    // + 0.2 equals 0.3, only with exact sums. When that comparison holds, it is true for all 9
    // rows.
    const Case cases[] = {
        {"compares", "SELECT COUNT(*) FROM ledger WHERE Amount > 1000", "1", false},
        {"compares with a fraction", "SELECT COUNT(*) FROM ledger WHERE Amount >= 999.99 AND Amount < 1000",
         "1", false},
        {"sums", "SELECT SUM(Amount) FROM ledger WHERE Id <= 3", "2999.9901", false},
        {"a balanced group's total is 0", "SELECT SUM(Amount) AS Variance FROM ledger WHERE Id IN (4, 5, 6)",
         "0", false},
        {"a computed total under a view's column name",
         "SELECT SUM(Amount) * 2 AS BalanceCheck FROM ledger WHERE Id = 4", "0.5", false},
        {"a constant under a view's column name", "SELECT 3 AS Variance", "3", false},
        {"sums cents exactly", "SELECT SUM(Amount) AS Total FROM ledger WHERE Id >= 7", "0", true},
        {"compares a sum exactly",
         "SELECT COUNT(*) FROM ledger WHERE (SELECT SUM(Amount) FROM ledger WHERE Id IN (7, 8)) = 0.3", "9",
         true},
    };
    for (const Case& c : cases) {
        // These cases are skipped on a backend that reports its money sums as inexact.
        if (c.needsExactSums && !backend_->exactMoneySums()) continue;
        const db::RecordSet rs = session_->query(c.sql);
        ASSERT_EQ(rs.rowCount(), 1u) << c.label;
        EXPECT_EQ(exactDecimal(rs.value(0, 0)), Decimal::parse(c.expected))
            << c.label << ": " << rs.value(0, 0).toString();
    }
    // Each update changes one row. Row 2 becomes 1000.0001 + 12 = 1012.0001, keeping its fourth
    // decimal.
    EXPECT_EQ(session_->execute("UPDATE ledger SET Amount = 12.5 WHERE Id = 1"), 1);
    EXPECT_EQ(session_->execute("UPDATE ledger SET Amount = Amount + 12 WHERE Id = 2"), 1);
    EXPECT_EQ(session_->execute("UPDATE ledger SET Amount = 12 WHERE Id = 3"), 1);
    const db::RecordSet rs = session_->query("SELECT Amount FROM ledger WHERE Id <= 3 ORDER BY Id");
    ASSERT_EQ(rs.rowCount(), 3u);
    EXPECT_EQ(exactDecimal(rs.value(0, 0)), Decimal::parse("12.5"));
    EXPECT_EQ(exactDecimal(rs.value(1, 0)), Decimal::parse("1012.0001"));
    EXPECT_EQ(exactDecimal(rs.value(2, 0)), Decimal::parse("12"));
}

TEST_P(BackendSuite, FloatsRoundTrip) {
    expectRoundTrip(*session_, *backend_, ColumnKind::Float,
                    {{"quarter", "0.25", Value(0.25)}, {"large negative", "-1.5e10", Value(-1.5e10)}});
}

TEST_P(BackendSuite, TextKeepsQuotesAndEveryCharacter) {
    expectRoundTrip(*session_, *backend_, ColumnKind::ShortText,
                    {{"single quote", sqlString("O'Brien"), Value("O'Brien")},
                     {"accents, dash and CJK", sqlString("Zürich – 東京"), Value("Zürich – 東京")},
                     // Built on the server: unixODBC converts statement text for a driver
                     // without wide entry points through UCS-2, which cannot hold this character.
                     {"beyond the BMP", "'smile ' || char(128512)", Value("smile 😀")},
                     {"empty, which is not null", "''", Value("")}});
}

TEST_P(BackendSuite, DatesAndTimesRoundTrip) {
    // A leap day and the first day of 1900 test the calendar edges.
    expectRoundTrip(*session_, *backend_, ColumnKind::Date,
                    {{"leap day", "'2024-02-29'", Value(Date::fromYmd(2024, 2, 29))},
                     {"century start", "'1900-01-01'", Value(Date::fromYmd(1900, 1, 1))}});
    expectRoundTrip(
        *session_, *backend_, ColumnKind::DateTime,
        {{"whole seconds", "'1999-12-31 23:59:59'", Value(DateTime::fromParts(1999, 12, 31, 23, 59, 59))},
         {"fraction", "'2024-02-29 08:30:00.250'",
          Value(DateTime::fromParts(2024, 2, 29, 8, 30, 0, 250000))}});
}

TEST_P(BackendSuite, LongTextArrivesWholeBesideOtherColumns) {
    createTable(*session_, *backend_, "notes",
                {{"Id", ColumnKind::Integer},
                 {"Body", ColumnKind::LongText},
                 {"Tail", ColumnKind::ShortText},
                 {"Amount", ColumnKind::Money},
                 {"Day", ColumnKind::Date}});
    std::string body;
    // The text grows past 150000 characters of quotes and multi-byte characters. char(128512) is
    // appended on the server, as in the text round-trip test.
    for (int i = 0; body.size() < 150000; ++i) body += "O'Brien, Zürich – 東京 " + std::to_string(i) + "; ";
    session_->execute("INSERT INTO notes VALUES (1, " + sqlString(body) +
                      " || char(128512), 'after', '12.34', '2001-03-07')");
    // Row 2 holds nulls in every column but Id, so the loop below checks that a null beside long
    // text reads as null.
    session_->execute("INSERT INTO notes VALUES (2, NULL, NULL, NULL, NULL)");
    session_->execute("INSERT INTO notes VALUES (3, 'short', 'x', '-0.5', '2024-02-29')");

    const db::RecordSet rs = session_->query("SELECT Id, Body, Tail, Amount, Day FROM notes ORDER BY Id");
    ASSERT_EQ(rs.rowCount(), 3u);
    EXPECT_EQ(rs.value(0, "Body"), Value(body + "😀"));
    EXPECT_EQ(rs.value(0, "Tail"), Value("after"));
    EXPECT_EQ(exactDecimal(rs.value(0, "Amount")), Decimal::parse("12.34"));
    EXPECT_EQ(rs.value(0, "Day"), Value(Date::fromYmd(2001, 3, 7)));
    for (std::size_t c = 1; c < rs.fieldCount(); ++c) EXPECT_TRUE(rs.isNull(1, c)) << rs.field(c).name;
    EXPECT_EQ(rs.value(2, "Body"), Value("short"));
    EXPECT_EQ(exactDecimal(rs.value(2, "Amount")), Decimal::parse("-0.5"));
    EXPECT_EQ(rs.value(2, "Day"), Value(Date::fromYmd(2024, 2, 29)));
}

TEST_P(BackendSuite, ManyRowsArriveInOrderWithTheirNulls) {
    constexpr int rows = 3000;
    createTable(*session_, *backend_, "many",
                {{"Id", ColumnKind::Integer}, {"Name", ColumnKind::ShortText}, {"Day", ColumnKind::Date}});
    // One statement inserts all 3000 rows with a recursive CTE. Every seventh Name is NULL, and
    // Day is 2000-01-01 plus i days. execute must report all 3000.
    EXPECT_EQ(session_->execute("INSERT INTO many (Id, Name, Day) "
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                std::to_string(rows) +
                                ") SELECT i, CASE WHEN i % 7 = 0 THEN NULL ELSE 'row ' || i END, "
                                "date('2000-01-01', '+' || i || ' days') FROM n"),
              rows);

    const db::RecordSet rs = session_->query("SELECT Id, Name, Day FROM many ORDER BY Id");
    ASSERT_EQ(rs.rowCount(), static_cast<std::size_t>(rows));
    const int firstDay = Date::fromYmd(2000, 1, 1).days;
    for (std::size_t r = 0; r < rs.rowCount(); ++r) {
        // Row r holds i = r + 1. For r = 6, i is 7, so Name is null and Day is firstDay + 7.
        const int i = static_cast<int>(r) + 1;
        ASSERT_EQ(rs.value(r, 0), Value(i)) << "row " << r;
        ASSERT_EQ(rs.value(r, 1), i % 7 == 0 ? Value() : Value("row " + std::to_string(i))) << "row " << r;
        ASSERT_EQ(rs.value(r, 2), Value(Date{firstDay + i})) << "row " << r;
    }
}

TEST_P(BackendSuite, FieldsAreFoundWithoutRegardToCase) {
    createTable(*session_, *backend_, "vendors",
                {{"Id", ColumnKind::Integer}, {"Name", ColumnKind::ShortText}});
    session_->execute("INSERT INTO vendors VALUES (7, 'Halvern Supply')");
    const db::RecordSet rs = session_->query("SELECT Id AS RecordID, Name AS VendorName FROM vendors");
    ASSERT_EQ(rs.rowCount(), 1u);
    // The name keeps the case of its alias, but lookups ignore case. A partial name such as
    // "Vendor" is not found.
    EXPECT_EQ(rs.field(0).name, "RecordID");
    EXPECT_EQ(rs.fieldIndex("recordid"), 0u);
    EXPECT_EQ(rs.value(0, "VENDORNAME"), Value("Halvern Supply"));
    EXPECT_FALSE(rs.findField("Vendor"));
}

TEST_P(BackendSuite, ErrorsCarryTheDriversTextAndLeaveTheSessionUsable) {
    // Both query and execute must throw with the driver's text, which names the missing table. The
    // session then still creates a table and inserts into it.
    for (const char* sql : {"SELECT * FROM missing_ledger_7", "UPDATE missing_ledger_7 SET Amount = 0"}) {
        try {
            session_->query(sql);
            ADD_FAILURE() << "no error from " << sql;
        } catch (const db::Error& e) {
            EXPECT_THAT(e.what(), HasSubstr("missing_ledger_7")) << sql;
        }
    }
    EXPECT_THROW(session_->execute("DELETE FROM missing_ledger_7"), db::Error);
    createTable(*session_, *backend_, "present", {{"Id", ColumnKind::Integer}});
    EXPECT_EQ(session_->execute("INSERT INTO present VALUES (1)"), 1);
}

TEST_P(BackendSuite, RefusedConnectionDoesNotShowThePassword) {
    const std::string password = "Pw-5xq-9hT2";
    try {
        // The message must not be empty and must not carry the password it was given.
        backend_->driver().connect(backend_->refusedConnectString(password), 5);
        ADD_FAILURE() << "the connection was not refused";
    } catch (const db::Error& e) {
        EXPECT_STRNE(e.what(), "");
        EXPECT_THAT(e.what(), Not(HasSubstr(password)));
    }
}

// Another session holds the write lock until a moment later; a time-out of 0 waits for it.
TEST_P(BackendSuite, QueryTimeOutOfZeroMeansNoLimit) {
    createTable(*session_, *backend_, "timed", {{"Id", ColumnKind::Integer}});
    const auto holder = backend_->driver().connect(backend_->connectString(), 10);
    // BEGIN IMMEDIATE makes the holder take the write lock at once, and the thread commits 300 ms
    // later.
    holder->execute("BEGIN IMMEDIATE");
    holder->execute("INSERT INTO timed VALUES (0)");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder->execute("COMMIT");
    });
    session_->setQueryTimeout(0);
    try {
        EXPECT_EQ(session_->execute("INSERT INTO timed VALUES (1)"), 1);
    } catch (const db::Error& e) {
        ADD_FAILURE() << "did not wait: " << e.what();
    }
    // The thread is joined before the holder goes out of scope, because the lambda uses it by
    // reference.
    release.join();
    EXPECT_EQ(session_->query("SELECT Id FROM timed ORDER BY Id").rowCount(), 2u);
}

TEST_P(BackendSuite, ExecuteCountsTheRowsChanged) {
    createTable(*session_, *backend_, "counted",
                {{"Id", ColumnKind::Integer}, {"Name", ColumnKind::ShortText}});
    // An INSERT ... SELECT counts all 3 rows, the UPDATE counts the 2 it matched, and a DELETE
    // that matches nothing counts 0.
    EXPECT_EQ(session_->execute(
                  "INSERT INTO counted SELECT 1, 'a' UNION ALL SELECT 2, 'b' UNION ALL SELECT 3, 'c'"),
              3);
    EXPECT_EQ(session_->execute("UPDATE counted SET Name = 'z' WHERE Id >= 2"), 2);
    EXPECT_EQ(session_->execute("DELETE FROM counted WHERE Id > 100"), 0);

    // A statement without rows still runs through query, which then has nothing to show.
    const db::RecordSet none = session_->query("UPDATE counted SET Name = 'y' WHERE Id = 1");
    EXPECT_EQ(none.fieldCount(), 0u);
    EXPECT_EQ(none.rowCount(), 0u);
    EXPECT_EQ(session_->query("SELECT Name FROM counted WHERE Id = 1").value(0, 0), Value("y"));
}

TEST_P(BackendSuite, ARecordSetOpensFromTheBareNameOfATableOrView) {
    createTable(*session_, *backend_, "batches",
                {{"Id", ColumnKind::Integer}, {"Name", ColumnKind::ShortText}});
    session_->execute("INSERT INTO batches VALUES (1, 'closed'), (2, 'open'), (3, 'O''Neil')");
    session_->execute("CREATE VIEW open_batches AS SELECT Name, Id FROM batches WHERE Id > 1");
    const auto database = db::Database::open(backend_->driver(), backend_->connectString());

    const auto listed = [&](const std::string& source) {
        const db::RecordSet rs = database->openRecordSet(source);
        std::vector<std::string> out;
        for (std::size_t c = 0; c < rs.fieldCount(); ++c) out.push_back(rs.field(c).name);
        for (std::size_t r = 0; r < rs.rowCount(); ++r)
            for (std::size_t c = 0; c < rs.fieldCount(); ++c) out.push_back(rs.value(r, c).toString());
        return out;
    };
    const std::vector<std::string> view = {"Name", "Id", "open", "2", "O'Neil", "3"};
    // The bare name, a bracketed name with blanks, and the backend's qualified name all read the
    // view, with its columns in the view's order.
    for (const std::string& name : {std::string("open_batches"), std::string("  [open_batches] "),
                                    backend_->qualifiedName("open_batches")})
        EXPECT_EQ(listed(name), view) << name;
    // Two column names plus 3 rows of 2 values give 8 entries.
    EXPECT_EQ(listed("batches").size(), 2u + 3u * 2u);
    // A statement still runs as written.
    EXPECT_EQ(listed("SELECT Id FROM open_batches WHERE Name = 'open'"),
              (std::vector<std::string>{"Id", "2"}));
    try {
        // An unknown bare name fails, and the error names it.
        database->openRecordSet("missing_batches_7");
        ADD_FAILURE() << "a missing view opened";
    } catch (const db::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("missing_batches_7"));
    }
}

TEST_P(BackendSuite, APreparedStatementRunsOnceForEachSetOfValues) {
    createTable(*session_, *backend_, "entries",
                {{"Id", ColumnKind::Integer},
                 {"Name", ColumnKind::ShortText},
                 {"Rate", ColumnKind::Float},
                 {"Day", ColumnKind::Date},
                 {"At", ColumnKind::DateTime},
                 {"Notes", ColumnKind::LongText}});
    std::string notes;
    for (int i = 0; notes.size() < 150000; ++i) notes += "O'Brien, Zürich – 東京 " + std::to_string(i) + "; ";
    // The Ids are int64 min, 2 and int64 max, so ORDER BY Id reads the rows back in the order
    // written. Row 1's Name is SQL text bound as a value. Row 2's Notes is empty, not null, and
    // row 3 is null apart from its Id.
    const std::vector<std::vector<Value>> rows = {
        {Value(std::numeric_limits<std::int64_t>::min()), Value("O'Brien'); DELETE FROM entries; --"),
         Value(0.25), Value(Date::fromYmd(2024, 2, 29)), Value(DateTime::fromParts(2024, 2, 29, 8, 30, 0, 250000)),
         Value(notes)},
        {Value(2), Value("Zürich – 東京 😀"), Value(-1.5e10), Value(Date::fromYmd(1900, 1, 1)),
         Value(DateTime::fromParts(1999, 12, 31, 23, 59, 59)), Value("")},
        {Value(std::numeric_limits<std::int64_t>::max()), Value(), Value(), Value(), Value(), Value()},
    };
    const auto insert =
        session_->prepare("INSERT INTO entries (Id, Name, Rate, Day, At, Notes) VALUES (?, ?, ?, ?, ?, ?)");
    for (const auto& row : rows) EXPECT_EQ(insert->execute(row), 1);

    const db::RecordSet rs = session_->query("SELECT Id, Name, Rate, Day, At, Notes FROM entries ORDER BY Id");
    ASSERT_EQ(rs.rowCount(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            EXPECT_EQ(rs.value(r, c), rows[r][c]) << "row " << r << ", " << rs.field(c).name;
}

TEST_P(BackendSuite, EachRunOfAPreparedUpdateCommitsOnItsOwn) {
    createTable(*session_, *backend_, "stamps",
                {{"Id", ColumnKind::Integer}, {"Batch", ColumnKind::ShortText}, {"Stamp", ColumnKind::ShortText}});
    session_->execute("INSERT INTO stamps (Id, Batch) VALUES (1, 'A''1'), (2, 'B'), (3, 'C')");
    session_->execute("CREATE UNIQUE INDEX stamps_once ON stamps (Stamp)");
    const auto update = session_->prepare("UPDATE stamps SET Stamp = ? WHERE Batch = ? AND Id = ?");

    // Run 1 stamps row 1, and run 2 breaks the unique index with the same stamp. Run 3 stamps row
    // 3, and run 4 matches no Id and returns 0. Run 5 passes two values for three markers and is
    // refused.
    EXPECT_EQ(update->execute({Value("202401"), Value("A'1"), Value(1)}), 1);
    EXPECT_THROW(update->execute({Value("202401"), Value("B"), Value(2)}), db::Error);
    EXPECT_EQ(update->execute({Value("202402"), Value("C"), Value(3)}), 1);
    EXPECT_EQ(update->execute({Value("202403"), Value("C"), Value(99)}), 0);
    try {
        update->execute({Value("202403"), Value("C")});
        ADD_FAILURE() << "ran with a value missing";
    } catch (const db::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("3 parameter markers"));
    }

    // Another connection sees every run that succeeded, whatever came after it.
    const auto other = backend_->driver().connect(backend_->connectString(), 10);
    const db::RecordSet rs = other->query("SELECT Stamp FROM stamps ORDER BY Id");
    ASSERT_EQ(rs.rowCount(), 3u);
    // Row 2 stays null because its failed run left nothing behind.
    EXPECT_EQ(rs.value(0, 0), Value("202401"));
    EXPECT_TRUE(rs.isNull(1, 0));
    EXPECT_EQ(rs.value(2, 0), Value("202402"));
}

TEST_P(BackendSuite, APreparedStatementKeepsItsConnection) {
    createTable(*session_, *backend_, "kept", {{"Id", ColumnKind::Integer}});
    const auto insert = session_->prepare("INSERT INTO kept (Id) VALUES (?)");
    session_.reset();
    // The prepared statement still runs after session_ is destroyed.
    EXPECT_EQ(insert->execute({Value(7)}), 1);
    const auto other = backend_->driver().connect(backend_->connectString(), 10);
    EXPECT_EQ(other->query("SELECT Id FROM kept").value(0, 0), Value(7));
}

namespace {

// Ten rows, 'A''1' to 'A''10', none stamped; stamps must differ.
void createStamps(db::Session& session, const Backend& backend) {
    createTable(session, backend, "stamps",
                {{"Id", ColumnKind::Integer}, {"Batch", ColumnKind::ShortText}, {"Stamp", ColumnKind::ShortText}});
    for (int i = 1; i <= 10; ++i)
        session.execute("INSERT INTO stamps (Id, Batch) VALUES (" + std::to_string(i) + ", 'A''" +
                        std::to_string(i) + "')");
    // The unique index makes a repeated stamp fail, while the unstamped rows remain null.
    session.execute("CREATE UNIQUE INDEX stamps_once ON stamps (Stamp)");
}

db::ParameterRows stampRows(int from, int to) {
    db::ParameterRows rows;
    // Row i gets the stamp "2024" + (100 + i), for example "2024101" for Id 1 and "2024110" for Id
    // 10. The order is Stamp then Id, matching the UPDATE's markers.
    for (int i = from; i <= to; ++i) rows.push_back({Value("2024" + std::to_string(100 + i)), Value(i)});
    return rows;
}

std::vector<std::string> stampsSeenBy(db::Session& session) {
    std::vector<std::string> out;
    // A null stamp prints as "", as the checks below compare.
    const db::RecordSet rs = session.query("SELECT Stamp FROM stamps ORDER BY Id");
    for (std::size_t r = 0; r < rs.rowCount(); ++r) out.push_back(rs.value(r, 0).toString());
    return out;
}

}  // namespace

TEST_P(BackendSuite, ABatchRunsEveryRowInOneTransaction) {
    createStamps(*session_, *backend_);
    const auto update = session_->prepare("UPDATE stamps SET Stamp = ? WHERE Id = ?");
    std::vector<std::size_t> told;
    db::ParameterRows rows = stampRows(1, 8);
    rows.push_back({Value("none"), Value(99)});  // names no row
    // Nine rows change eight, because the last names no row. The callback always receives total =
    // rows.size(), done never falls, and done ends at total.
    EXPECT_EQ(update->executeBatch(rows, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, rows.size());
        told.push_back(done);
    }),
              8);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), rows.size());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));

    const auto other = backend_->driver().connect(backend_->connectString(), 10);
    const std::vector<std::string> stamps = stampsSeenBy(*other);
    // A second connection sees the eight stamps, so the batch committed.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(stamps[i], "2024" + std::to_string(101 + i));
    EXPECT_EQ(stamps[8], "");
    // The connection commits each statement on its own again.
    update->execute({Value("202499"), Value(10)});
    EXPECT_EQ(stampsSeenBy(*other)[9], "202499");
}

TEST_P(BackendSuite, ABatchThatFailsHalfwayChangesNothing) {
    createStamps(*session_, *backend_);
    const auto update = session_->prepare("UPDATE stamps SET Stamp = ? WHERE Id = ?");
    // Row 6 takes the stamp that row 2 took first: the unique index refuses it.
    db::ParameterRows rows = stampRows(1, 10);
    // Index 5 is Id 6, and it takes Id 2's stamp "2024102".
    rows[5][0] = rows[1][0];
    EXPECT_THROW(update->executeBatch(rows), db::Error);
    // Told of its progress, the batch runs in parts: a later part's failure undoes the earlier.
    rows = stampRows(1, 10);
    // Ids 11 to 100 match no row but make the batch long enough to run in parts. The final row
    // gives Id 3 the stamp "2024102" again, so the failure comes late.
    for (int i = 11; i <= 100; ++i) rows.push_back({Value("x" + std::to_string(i)), Value(i)});
    rows.push_back({rows[1][0], Value(3)});
    EXPECT_THROW(update->executeBatch(rows, [](std::size_t, std::size_t) {}), db::Error);
    const auto other = backend_->driver().connect(backend_->connectString(), 10);
    EXPECT_EQ(stampsSeenBy(*other), std::vector<std::string>(10, ""));
    // A row short of a value: refused before anything runs.
    try {
        update->executeBatch({{Value("202401"), Value(1)}, {Value("202402")}});
        ADD_FAILURE() << "ran with a value missing";
    } catch (const db::Error& e) {
        // The error names the short row, counting from 1.
        EXPECT_THAT(e.what(), HasSubstr("row 2"));
    }
    EXPECT_EQ(stampsSeenBy(*other), std::vector<std::string>(10, ""));
    // The statement and the connection go on working.
    EXPECT_EQ(update->executeBatch(stampRows(1, 2)), 2);
    EXPECT_EQ(stampsSeenBy(*other)[1], "2024102");
}

// While a batch runs its parts, events run between them: a statement that something fired then
// would join the batch's transaction on its own handle, and might wait for the batch's locks on
// another. It is refused before it is sent, and the batch goes on.
TEST_P(BackendSuite, NoStatementJoinsABatchWhileItRuns) {
    createStamps(*session_, *backend_);
    // database and other are separate handles. update and single are both prepared on database.
    const auto database = db::Database::open(backend_->driver(), backend_->connectString());
    const auto other = db::Database::open(backend_->driver(), backend_->connectString());
    const auto update = database->prepare("UPDATE stamps SET Stamp = ? WHERE Id = ?");
    const auto single = database->prepare("UPDATE stamps SET Stamp = ? WHERE Id = ?");
    db::ParameterRows rows = stampRows(1, 8);
    for (int i = 11; i <= 300; ++i) rows.push_back({Value("x" + std::to_string(i)), Value(i)});
    int refused = 0;
    bool first = true;
    update->executeBatch(rows, [&](std::size_t, std::size_t) {
        // std::exchange lets only the first progress call send, so each of the three sends is
        // tried once.
        if (!std::exchange(first, false)) return;
        for (const std::function<void()>& send : std::vector<std::function<void()>>{
                 [&] { database->execute("UPDATE stamps SET Stamp = 'joined' WHERE Id = 9"); },
                 [&] { other->openRecordSet("SELECT COUNT(*) FROM stamps"); },
                 [&] { single->execute({Value("joined"), Value(10)}); }}) {
            try {
                send();
            } catch (const db::Error& e) {
                EXPECT_THAT(e.what(), HasSubstr("batch"));
                ++refused;
            }
        }
    });
    // All three were refused: a plain execute on the batch's handle, a read on the other handle,
    // and the second prepared statement.
    EXPECT_EQ(refused, 3);
    const std::vector<std::string> stamps = stampsSeenBy(*backend_->driver().connect(backend_->connectString(), 10));
    EXPECT_EQ(stamps[0], "2024101");
    // The 'joined' stamps for Ids 9 and 10 were never sent, while the batch's own rows were kept.
    EXPECT_EQ(stamps[8], "");
    EXPECT_EQ(stamps[9], "");
    // Once the batch has ended, statements run again.
    EXPECT_EQ(database->execute("UPDATE stamps SET Stamp = 'after' WHERE Id = 9"), 1);
}

// The process ends in the middle of a batch whose first part the server has run: the server
// keeps none of it.
TEST_P(BackendSuite, ABatchCutOffByTheEndOfItsProcessChangesNothing) {
    createStamps(*session_, *backend_);
    // The test's own session is released, so no connection outside the cut-off part stays open.
    session_.reset();
    // Every object the batch uses is made inside the function passed. The result is true only when
    // the cut-off took place.
    ASSERT_TRUE(support::cutOffAtFirstProgress([&](const db::BatchProgress& progress) {
        const auto session = backend_->driver().connect(backend_->connectString(), 10);
        const auto update = session->prepare("UPDATE stamps SET Stamp = ? WHERE Id = ?");
        db::ParameterRows rows = stampRows(1, 10);
        for (int i = 11; i <= 500; ++i) rows.push_back({Value("x" + std::to_string(i)), Value(i)});
        update->executeBatch(rows, progress);
    })) << "the batch was not cut off";
    const auto other = backend_->driver().connect(backend_->connectString(), 10);
    // No stamp survives, although the server had run the first part.
    EXPECT_EQ(stampsSeenBy(*other), std::vector<std::string>(10, ""));
}

namespace {

// `n` rows: Id 1 to n, Name 'O''Brien <id>', Amount id/100.
void createEntries(db::Session& session, const Backend& backend, int n) {
    createTable(session, backend, "entries",
                {{"Id", ColumnKind::Integer}, {"Name", ColumnKind::ShortText}, {"Amount", ColumnKind::Money}});
    db::ParameterRows rows;
    // Decimal{i, 2} is i hundredths, so Id 5000 gets 50.00. All rows go in as one batch.
    for (int i = 1; i <= n; ++i) rows.push_back({i, "O'Brien " + std::to_string(i), Decimal{i, 2}});
    session.prepare("INSERT INTO entries (Id, Name, Amount) VALUES (?, ?, ?)")->executeBatch(rows);
}

std::vector<std::string> rowsOf(const db::RecordSet& rs) {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < rs.rowCount(); ++r) {
        std::string line;
        // Each row becomes one string, "v|v|v|", so whole results compare as vectors of lines.
        for (std::size_t c = 0; c < rs.fieldCount(); ++c) line += rs.value(r, c).toString() + "|";
        out.push_back(line);
    }
    return out;
}

}  // namespace

TEST_P(BackendSuite, AnArrivingSnapshotEndsAsTheWholeResult) {
    constexpr int kRows = 5000;
    createEntries(*session_, *backend_, kRows);
    const std::string sql = "SELECT Id, Name, Amount FROM entries ORDER BY Id";
    const std::vector<std::string> whole = rowsOf(session_->query(sql));
    ASSERT_EQ(whole.size(), static_cast<std::size_t>(kRows));

    const auto database = db::Database::open(backend_->driver(), backend_->connectString());
    // The first read stops after at least 100 rows and before the end.
    db::RecordSet arriving = database->openArriving(sql, 100);
    ASSERT_FALSE(arriving.complete());
    const std::size_t first = arriving.rowCount();
    EXPECT_GE(first, 100u);
    EXPECT_LT(first, whole.size());
    // The rows read stay as they are while others arrive after them.
    const std::string firstRow = rowsOf(arriving).front();
    // fetchMore adds rows. It returns false here, where rows still remain.
    EXPECT_FALSE(arriving.fetchMore(100));
    EXPECT_GT(arriving.rowCount(), first);
    EXPECT_EQ(rowsOf(arriving).front(), firstRow);
    // Another statement on the handle waits for the rest, which shows the rows as they were when
    // the snapshot opened; whoever shows the snapshot is told.
    int told = 0;
    arriving.whenFinishedElsewhere([&] { ++told; });
    // This statement first finishes reading the snapshot. The snapshot therefore equals the result
    // taken before the update and holds none of the 'changed' names.
    EXPECT_EQ(database->execute("UPDATE entries SET Name = 'changed'"), kRows);
    EXPECT_TRUE(arriving.complete());
    EXPECT_FALSE(arriving.stopped());
    EXPECT_EQ(rowsOf(arriving), whole);
    EXPECT_EQ(told, 1);
    database->execute("UPDATE entries SET Name = 'again'");
    // The callback runs once. A later statement does not run it again.
    EXPECT_EQ(told, 1);
}

TEST_P(BackendSuite, ClosingTheHandleStopsASnapshotArriving) {
    createEntries(*session_, *backend_, 5000);
    auto database = db::Database::open(backend_->driver(), backend_->connectString());
    db::RecordSet arriving = database->openArriving("SELECT Id FROM entries ORDER BY Id", 100);
    ASSERT_FALSE(arriving.complete());
    const std::size_t read = arriving.rowCount();
    int told = 0;
    arriving.whenFinishedElsewhere([&] { ++told; });
    // Closing the handle stops the snapshot where it was. The callback runs once, and the rows
    // read so far are kept.
    database->close();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(arriving.stopped());
    EXPECT_TRUE(arriving.complete());
    EXPECT_EQ(arriving.rowCount(), read);
    // The Ids start at 1 and arrive in order, so the last row kept has Id equal to the count read.
    EXPECT_EQ(arriving.value(read - 1, 0), Value(static_cast<std::int64_t>(read)));
    // Statements elsewhere have nothing to wait for.
    EXPECT_EQ(session_->query("SELECT COUNT(*) FROM entries").value(0, 0).toString(), "5000");
}
