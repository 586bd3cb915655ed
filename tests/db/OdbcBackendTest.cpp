#include "BackendSuite.h"
#include "OdbcTestSetup.h"

#include "db/ConnectString.h"
#include "db/Error.h"
#include "db/odbc/OdbcDriver.h"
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
