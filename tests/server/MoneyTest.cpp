// Money through SQL on the embedded server: currency units, exact at four places, as SQL
// Server's MONEY; and what its columns refuse to hold.
#include "ServerFixture.h"

#include "db/Error.h"
#include "db/Names.h"
#include "server/Collation.h"
#include "server/Functions.h"
#include "server/Schema.h"

#include <gmock/gmock.h>

using db::Value;
using server::DatabaseId;
using testing::HasSubstr;

namespace {

// One group of three cents-amounts that balance to the cent.
class Money : public ServerFixture {
protected:
    void SetUp() override {
        group = groupOf({{"202401", "AP", "1", 1, "24-101", "10001", "INV-1", "0.10", ""},
                         {"202401", "AP", "1", 2, "24-101", "10001", "INV-1", "0.20", ""},
                         {"202401", "AP", "1", 3, "24-101", "10001", "INV-1", "1000.05", ""}},
                        "1000.35");
    }
    std::int64_t group = 0;
};

}  // namespace

TEST_F(Money, SumsAndComparesExactlyThroughSql) {
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT SUM(AMOUNT) FROM VW_BV_GETTRANS WHERE DETAIL_NUM <= 2", "0.3"},
        {"SELECT COUNT(*) FROM VW_BV_GETTRANS WHERE AMOUNT > 1000", "1"},
        {"SELECT COUNT(*) FROM VW_BV_GETTRANS WHERE AMOUNT = 0.1", "1"},
        {"SELECT (SELECT SUM(AMOUNT) FROM VW_BV_GETTRANS WHERE DETAIL_NUM <= 2) = 0.3", "1"},
        {"SELECT SUM(AMOUNT) - 1000.35 FROM VW_BV_GETTRANS", "0"},
        {"SELECT s FROM (SELECT detail_num, SUM(amount) OVER (ORDER BY detail_num) AS s FROM "
         "ARVELINE.dbo.PJTRAN) "
         "WHERE detail_num = 2",
         "0.3"},
    };
    for (const Case& c : cases) EXPECT_EQ(value(source(), c.sql), c.expected) << c.sql;
    const db::RecordSet rs = utility().openRecordSet(
        "SELECT Variance, BalanceCheck, Status FROM VW_GroupStampReady WHERE RecordID = " +
        std::to_string(group));
    ASSERT_EQ(rs.rowCount(), 3u);
    EXPECT_EQ(rs.value(0, 0), Value(db::Decimal::parse("0")));
    EXPECT_EQ(rs.value(0, 1), Value(db::Decimal::parse("1000.35")));
    EXPECT_EQ(rs.value(0, 2), Value("Balanced"));
}

TEST_F(Money, WritesAreRoundedToTheColumnsPlacesAsSqlServerRoundsThem) {
    struct Case {
        const char* set;
        const char* amount;  // MONEY: four places
        const char* units;   // DECIMAL(15,2): two
    };
    const Case cases[] = {
        {"amount = 12, units = 3", "12.0000", "3.00"},
        {"amount = 12.5, units = '2.5'", "12.5000", "2.50"},
        {"amount = 1.23456, units = 2.345", "1.2346", "2.35"},
        {"amount = -0.00005, units = -0.005", "-0.0001", "-0.01"},
        {"amount = 0.1 + 0.2, units = 0.1 + 0.2", "0.3000", "0.30"},
        {"amount = amount * 3, units = units / 3", "0.9000", "0.10"},
    };
    for (const Case& c : cases) {
        ledger().execute(std::string("UPDATE PJTRAN SET ") + c.set + " WHERE detail_num = 3");
        EXPECT_EQ(rows(ledger(), "SELECT amount, units FROM PJTRAN WHERE detail_num = 3"),
                  std::vector<std::string>{std::string(c.amount) + "|" + c.units})
            << c.set;
    }
}

TEST_F(Money, ColumnsRefuseWhatTheyCannotHoldAndSayWhich) {
    struct Case {
        const char* update;
        const char* why;
    };
    const Case cases[] = {
        {"UPDATE PJTRAN SET amount = 100000000000", "amount holds a number below 100000000000"},
        {"UPDATE PJTRAN SET amount = 'twelve'", "amount holds a number"},
        {"UPDATE PJTRAN SET User1 = '2024010'", ""},  // seven characters fit in CHAR(30)
        {"UPDATE PJTRAN SET User1 = '1234567890123456789012345678901'", "User1 holds at most 30 characters"},
        {"UPDATE PJTRAN SET fiscalno = '2024011'", "fiscalno holds at most 6 characters"},
    };
    for (const Case& c : cases) {
        const std::string before = everything();
        try {
            ledger().execute(std::string(c.update) + " WHERE detail_num = 3");
            EXPECT_STREQ(c.why, "") << c.update;
        } catch (const db::Error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.why)) << c.update;
            EXPECT_STRNE(c.why, "") << c.update << ": " << e.what();
            EXPECT_EQ(everything(), before) << c.update;
        }
    }
}

// A computed column is typed by the view that computes it, when read from that view; a column
// the statement computes itself is typed by its values, whatever its name.
TEST_F(Money, AComputedColumnIsNeverTypedByItsAlias) {
    struct Case {
        std::string sql;
        const char* column;
        db::Type type;
        const char* value;
    };
    const std::string id = std::to_string(group);
    const std::string from = " FROM VW_GroupStampReady WHERE RecordID = " + id;
    const Case cases[] = {
        {"SELECT Variance" + from, "Variance", db::Type::Decimal, "0.0000"},
        {"SELECT v.BalanceCheck FROM VW_GroupStampReady v WHERE v.RecordID = " + id, "BalanceCheck",
         db::Type::Decimal, "1000.3500"},
        {"SELECT *" + from, "Variance", db::Type::Decimal, "0.0000"},
        {"SELECT *" + from, "Sum Amount", db::Type::Decimal, "1000.3500"},
        {"SELECT *" + from, "Transactions", db::Type::Integer, "3"},
        {"SELECT 3 AS Variance", "Variance", db::Type::Integer, "3"},
        {"SELECT Transactions AS Variance" + from, "Variance", db::Type::Integer, "3"},
        {"SELECT Transactions Variance" + from, "Variance", db::Type::Integer, "3"},
        {"SELECT 'x' AS [BalanceCheck]" + from, "BalanceCheck", db::Type::Text, "x"},
        {"SELECT SUM(AMOUNT) AS Variance" + from, "Variance", db::Type::Float, "1000.35"},
    };
    for (const Case& c : cases) {
        const db::RecordSet rs = utility().openRecordSet(c.sql);
        ASSERT_GE(rs.rowCount(), 1u) << c.sql;
        const std::size_t col = rs.fieldIndex(c.column);
        EXPECT_EQ(rs.field(col).type, c.type) << c.sql;
        EXPECT_EQ(rs.value(0, col).toString(), c.value) << c.sql;
    }
}

// Every column a view computes has the type the view declares: SQLite declares none. And every
// column of text of every view compares as the server's text does (SQL Server gives a view's
// column the collation of what it computes, the database's own for a literal), computed columns
// included: a comparison, a GROUP BY or an ORDER BY on any of them then agrees.
TEST(ViewColumns, EveryColumnOfEveryViewIsTypedAndTextComparesAsTheServersText) {
    TempFolder folder;
    server::createDatabases(folder.path());
    db::sqlite::Connection c = server::openServerFile(server::serverFile(folder.path()));
    server::registerFunctions(c.get());
    for (DatabaseId id : server::kAllDatabases) {
        const server::DatabaseSchema& schema = server::schemaOf(id);
        for (const server::ViewDef& v : schema.views)
            c.exec("CREATE TEMP VIEW " + v.name + " AS " + v.select);
        for (const server::ViewDef& v : schema.views) {
            db::sqlite::Statement s = c.prepare("SELECT * FROM " + v.name);
            for (int col = 0; col < s.columnCount(); ++col) {
                const std::string name = sqlite3_column_name(s.get(), col);
                const char* declared = sqlite3_column_decltype(s.get(), col);
                const auto computed = std::find_if(v.computed.begin(), v.computed.end(),
                                                   [&](const db::Field& f) { return f.name == name; });
                EXPECT_TRUE(declared || computed != v.computed.end()) << v.name << "." << name;
                const std::string type = declared ? db::foldCase(declared) : "";
                const bool text = type.find("char") != std::string::npos ||
                                  type.find("text") != std::string::npos ||
                                  (computed != v.computed.end() && computed->type == db::Type::Text);
                if (!text) continue;
                // A compound SELECT compares with the collation of its first part's column: the
                // server's makes one row of the two texts.
                db::sqlite::Statement same =
                    c.prepare("SELECT COUNT(*) FROM (SELECT \"" + name + "\" FROM " + v.name +
                              " WHERE 0 UNION SELECT 'ŁÓDŹ' UNION SELECT 'łódź  ')");
                ASSERT_TRUE(same.step());
                EXPECT_EQ(same.integer(0), 1) << v.name << "." << name;
            }
        }
        for (const server::ViewDef& v : schema.views) c.exec("DROP VIEW temp." + v.name);
    }
}

// Sums over a sliding frame take values out again: the extremes of the integers come and go
// exactly, and a total past them is an overflow, as SQLite's own SUM says.
TEST(Sum, SlidingFramesStayExactAtTheIntegersExtremes) {
    db::sqlite::Connection c = db::sqlite::Connection::openWithFlags(":memory:", SQLITE_OPEN_READWRITE);
    server::registerFunctions(c.get());
    struct Case {
        const char* values;
        const char* sums;  // the window's sum at each row, or the error
    };
    const Case cases[] = {
        {"(1, -9223372036854775808), (2, 1), (3, 2)", "-9223372036854775808 -9223372036854775807 3"},
        {"(1, 9223372036854775807), (2, -1), (3, 5)", "9223372036854775807 9223372036854775806 4"},
        {"(1, 9223372036854775807), (2, 1), (3, -5)", "9223372036854775807 integer overflow"},
        {"(1, 0.1), (2, 0.2), (3, 0.3)", "0.1 0.3 0.5"},
        {"(1, NULL), (2, 2.5), (3, NULL)", "NULL 2.5 2.5"},
    };
    for (const Case& k : cases) {
        std::string seen;
        try {
            db::sqlite::Statement s = c.prepare(
                std::string("WITH v(n, x) AS (VALUES ") + k.values +
                ") SELECT quote(SUM(x) OVER (ORDER BY n ROWS BETWEEN 1 PRECEDING AND CURRENT ROW)) FROM v");
            while (s.step()) seen += (seen.empty() ? "" : " ") + std::string(s.text(0));
        } catch (const db::Error& e) {
            seen += (seen.empty() ? "" : " ") + std::string(e.what());
        }
        EXPECT_EQ(seen, k.sums) << k.values;
    }
}
