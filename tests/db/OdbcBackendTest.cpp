#include "BackendSuite.h"
#include "OdbcTestSetup.h"

#include "db/ConnectString.h"
#include "db/Error.h"
#include "db/odbc/OdbcDriver.h"
#include "db/odbc/Parameters.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>

#include <sstream>

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

// The ODBC backend over the SQLite ODBC driver, on a database file in a folder of its own.
class SqliteOdbcBackend : public Backend {
public:
    db::Driver& driver() override { return driver_; }

    std::string connectString() const override { return connectStringFor(folder_.path() / "scratch.db"); }

    // The driver does not create the missing folder, so it refuses to open the file.
    std::string refusedConnectString(const std::string& password) const override {
        return connectStringFor(folder_.path() / "missing" / "scratch.db") +
               ";PWD=" + db::quoteAttribute(password);
    }

    ColumnShape column(ColumnKind kind) const override {
        switch (kind) {
            case ColumnKind::Integer: return {"bigint", db::Type::Integer};
            // A real money column: SQLite stores currency units, the driver describes the column
            // as text and hands over the digits; the decimal reading path is covered with the
            // shapes SQL Server reports.
            case ColumnKind::Money: return {"money", db::Type::Text};
            case ColumnKind::Float: return {"double", db::Type::Float};
            case ColumnKind::ShortText: return {"varchar(40)", db::Type::Text};
            case ColumnKind::LongText: return {"text", db::Type::Text};
            case ColumnKind::Date: return {"date", db::Type::Date};
            case ColumnKind::DateTime: return {"datetime", db::Type::DateTime};
        }
        return {};
    }
    // SQLite itself adds doubles: 0.1 + 0.2 is not 0.3.
    bool exactMoneySums() const override { return false; }
    // SQLite knows databases, not schemas.
    std::string qualifiedName(const std::string& object) const override { return "main.[" + object + "]"; }

private:
    // StepAPI=1: by default the driver builds a whole result in memory before the first row.
    static std::string connectStringFor(const std::filesystem::path& file) {
        return std::string("Driver={") + kSqliteOdbcDriver +
               "};Database=" + db::quoteAttribute(file.string()) + ";StepAPI=1";
    }

    TempFolder folder_;
    db::odbc::OdbcDriver driver_;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The failure of connect, which must fail.
db::Error refusal(const std::string& connectString) {
    db::odbc::OdbcDriver driver;
    try {
        driver.connect(connectString, 5);
    } catch (const db::Error& e) {
        return e;
    }
    ADD_FAILURE() << "connected";
    return db::Error("");
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Odbc, BackendSuite,
                         testing::Values(BackendFactory{
                             "SqliteOdbc", [] { return std::make_unique<SqliteOdbcBackend>(); }}),
                         backendName);

// FreeTDS reports a refused connection in two records; the user is shown the text whole.
TEST(OdbcErrors, JoinEveryDiagnosticRecordWithItsPrefix) {
    const std::string password = "Pw-Tds-4410";
    const db::Error e = refusal(std::string("Driver={") + kFreeTdsDriver +
                                "};Server=127.0.0.1;Port=1;TDS_Version=7.4;UID=bovanel;PWD=" + password);
    const std::vector<std::string> records = lines(e.what());
    ASSERT_GE(records.size(), 2u) << e.what();
    for (const std::string& record : records) EXPECT_THAT(record, StartsWith("[FreeTDS]"));
    EXPECT_EQ(e.sqlState().size(), 5u);
    EXPECT_THAT(e.what(), Not(HasSubstr(password)));
}

TEST(OdbcErrors, KeepTheDriverManagersPrefixAndState) {
    const db::Error e = refusal("DSN=Bovanel-No-Such-Source;PWD=Pw-Dm-1207");
    EXPECT_THAT(e.what(), StartsWith("[unixODBC][Driver Manager]"));
    EXPECT_EQ(e.sqlState(), "IM002");
    EXPECT_THAT(e.what(), Not(HasSubstr("Pw-Dm-1207")));
}

// The driver manager repeats the driver's name when it cannot load it.
TEST(OdbcErrors, MaskAPasswordThatTheDriverManagerRepeats) {
    const std::string password = "Pw-Echo-3391";
    const db::Error e = refusal("Driver={" + password + "};PWD=" + password);
    EXPECT_THAT(e.what(), Not(HasSubstr(password)));
    EXPECT_THAT(e.what(), HasSubstr("***"));
}

// SQLite keeps whatever length it is given, whatever the declared size: the value must not
// arrive cut short.
TEST(OdbcFetch, RefusesTextLongerThanItsDeclaredColumn) {
    SqliteOdbcBackend backend;
    const auto session = backend.driver().connect(backend.connectString(), 5);
    session->execute("CREATE TABLE narrow (Code varchar(5))");
    session->execute("INSERT INTO narrow VALUES ('ABCDEFGHIJ')");
    try {
        session->query("SELECT Code FROM narrow");
        ADD_FAILURE() << "the text arrived cut short";
    } catch (const db::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("Code"));
    }
}

// Decimals cross as their digits, never through binary floating point.
TEST(OdbcParameters, DecimalsKeepEveryDigit) {
    SqliteOdbcBackend backend;
    const auto session = backend.driver().connect(backend.connectString(), 5);
    session->execute("CREATE TABLE amounts (Id bigint, Amount varchar(32))");
    const auto insert = session->prepare("INSERT INTO amounts VALUES (?, ?)");
    const char* amounts[] = {"-922337203685477.5808", "922337203685477.5807", "0.0001", "1234.50"};
    for (int i = 0; i < 4; ++i) insert->execute({db::Value(i), db::Value(db::Decimal::parse(amounts[i]))});
    const db::RecordSet rs = session->query("SELECT Amount FROM amounts ORDER BY Id");
    ASSERT_EQ(rs.rowCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(db::Decimal::parse(rs.value(i, 0).text()), db::Decimal::parse(amounts[i])) << amounts[i];
}

namespace {

// A statement of the SQLite ODBC driver's own, prepared with the ODBC API.
class PreparedByTheDriver {
public:
    explicit PreparedByTheDriver(const std::string& sql) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, db::odbc::integerAttribute(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &connection_);
        const std::string connect = std::string("Driver={") + kSqliteOdbcDriver +
                                    "};Database=" + (folder_.path() / "described.db").string() + ";StepAPI=1";
        ok_ = db::odbc::succeeded(SQLDriverConnect(
            connection_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connect.c_str())), SQL_NTS,
            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
        SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement_);
        run("CREATE TABLE stamps (Period char(6), Batch char(10), Detail integer)");
        run("INSERT INTO stamps VALUES (NULL, 'B1', 1)");
        ok_ = ok_ && db::odbc::succeeded(SQLPrepare(
                         statement_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS));
    }
    ~PreparedByTheDriver() {
        SQLFreeHandle(SQL_HANDLE_STMT, statement_);
        SQLDisconnect(connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

    bool ok() const { return ok_; }
    SQLHSTMT statement() const { return statement_; }
    void run(const std::string& sql) {
        SQLHSTMT s = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, connection_, &s);
        ok_ = ok_ && db::odbc::succeeded(SQLExecDirect(
                         s, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS));
        SQLFreeHandle(SQL_HANDLE_STMT, s);
    }

    // The first column of the first row, as text.
    std::string value(const std::string& sql) {
        SQLHSTMT s = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, connection_, &s);
        char text[64] = {};
        SQLLEN length = 0;
        if (db::odbc::succeeded(
                SQLExecDirect(s, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS)) &&
            db::odbc::succeeded(SQLFetch(s)))
            SQLGetData(s, 1, SQL_C_CHAR, text, sizeof text, &length);
        SQLFreeHandle(SQL_HANDLE_STMT, s);
        return text;
    }

private:
    TempFolder folder_;
    SQLHENV env_ = nullptr;
    SQLHDBC connection_ = nullptr;
    SQLHSTMT statement_ = nullptr;
    bool ok_ = false;
};

}  // namespace

// A text is bound with the type and size the driver describes for its marker, whatever its
// value's length, so that the server converts no key column and keeps one plan for the
// statement; a marker the driver cannot describe takes VARCHAR of a fixed size, NVARCHAR when a
// value holds more than ASCII.
TEST(OdbcParameters, TextsTakeTheTypeTheDriverDescribesForTheirMarker) {
    PreparedByTheDriver prepared("UPDATE stamps SET Period = ? WHERE Batch = ? AND Detail = ?");
    ASSERT_TRUE(prepared.ok());
    const SQLHSTMT h = prepared.statement();
    const db::odbc::DescribedMarkers described = db::odbc::describeMarkers(h, 3);
    ASSERT_EQ(described.size(), 3u);
    for (SQLUSMALLINT m = 1; m <= 2; ++m) {
        SQLSMALLINT type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        ASSERT_TRUE(db::odbc::succeeded(SQLDescribeParam(h, m, &type, &size, &digits, &nullable)));
        ASSERT_TRUE(described[m - 1]) << m;
        EXPECT_EQ(described[m - 1]->sqlType, type);
        EXPECT_EQ(described[m - 1]->size, size);
    }
    for (const db::ParameterRows& rows :
         {db::ParameterRows{{db::Value("202401"), db::Value("B1"), db::Value(1)}},
          db::ParameterRows{{db::Value("2024"), db::Value("B1 "), db::Value(1)},
                            {db::Value("202412"), db::Value("B22"), db::Value(2)}}}) {
        const db::odbc::BoundParameters bound(h, rows, 0, rows.size(), described);
        for (std::size_t m = 0; m < 2; ++m) {
            EXPECT_EQ(bound.bound()[m].sqlType, described[m]->sqlType) << m;
            EXPECT_EQ(bound.bound()[m].size, described[m]->size) << m;
        }
        EXPECT_EQ(bound.bound()[2].sqlType, SQL_BIGINT);
    }
    {
        const db::odbc::BoundParameters bound(h, {{db::Value("202401"), db::Value("B1"), db::Value(1)}}, 0, 1,
                                              described);
        ASSERT_TRUE(db::odbc::succeeded(SQLExecute(h)));
        SQLFreeStmt(h, SQL_CLOSE);
    }
    EXPECT_EQ(prepared.value("SELECT Period FROM stamps WHERE Batch = 'B1'"), "202401");

    const db::odbc::BoundParameters plain(h, {{db::Value("202401"), db::Value("B1"), db::Value(1)}}, 0, 1);
    EXPECT_EQ(plain.bound()[1].sqlType, SQL_VARCHAR);
    EXPECT_EQ(plain.bound()[1].size, 8000u);
    const db::odbc::BoundParameters wide(h, {{db::Value("202401"), db::Value("Łódź"), db::Value(1)}}, 0, 1);
    EXPECT_EQ(wide.bound()[1].sqlType, SQL_WVARCHAR);
    EXPECT_EQ(wide.bound()[1].size, 4000u);
}
