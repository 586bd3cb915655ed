/*
 * Connects through SQLDriverConnectW and returns a Session whose calls all run on one connection
 * handle. The environment, connection and link are packed into a Connected held by shared_ptr,
 * which is also passed to readers and prepared statements opened from the session. Its members end
 * link first, then connection, then environment. A failed connect throws the diagnostics with the
 * connect string's PWD and PASSWORD values masked.
 */
#include "db/odbc/OdbcDriver.h"

#include "db/ConnectString.h"
#include "db/Error.h"
#include "db/Names.h"
#include "db/odbc/Diagnostics.h"
#include "db/odbc/Handles.h"
#include "db/odbc/Statement.h"
#include "db/odbc/Utf16.h"

#include <limits>

namespace db::odbc {
namespace {

// The handles of one connection, shared by its session and the statements prepared on it.
struct Connected {
    // Declared in the order of their making, so that they end in reverse.
    Environment environment;
    ConnectionHandle connection;
    Link link;
};

class OdbcSession final : public Session {
public:
    explicit OdbcSession(std::shared_ptr<const Connected> connected) : connected_(std::move(connected)) {}

    RecordSet query(std::string_view sql) override {
        Outcome outcome = runStatement(handle(), sql, queryTimeout_, true);
        // A statement that produced no result set yields an empty RecordSet.
        return outcome.rows ? std::move(*outcome.rows) : RecordSet();
    }

    long long execute(std::string_view sql) override {
        return runStatement(handle(), sql, queryTimeout_, false).rowsChanged;
    }

    std::unique_ptr<ResultReader> openReader(std::string_view sql) override {
        return openResult(connected_, handle(), sql, queryTimeout_);
    }

    std::unique_ptr<PreparedStatement> prepare(std::string_view sql) override {
        return prepareStatement(connected_, handle(), sql, queryTimeout_);
    }

    void setQueryTimeout(int seconds) override {
        if (seconds < 0) throw Error("a query time-out cannot be negative");
        // The time-out is only stored; each later statement call passes it along.
        queryTimeout_ = seconds;
    }

private:
    SQLHDBC handle() const { return connected_->connection.get(); }

    std::shared_ptr<const Connected> connected_;
    int queryTimeout_ = 0;
};

// Drivers and the driver manager repeat pieces of the connect string in some messages.
std::vector<std::string> secretsOf(const std::string& connectString) {
    std::vector<std::string> secrets;
    for (const auto& [key, value] : parseAttributes(connectString)) {
        const std::string k = foldCase(key);
        // Keys match after foldCase, but values are kept as written so they are masked verbatim in
        // messages.
        if (k == "pwd" || k == "password") secrets.push_back(value);
    }
    return secrets;
}

}  // namespace

std::unique_ptr<Session> OdbcDriver::connect(const std::string& connectString, int loginTimeout) {
    if (loginTimeout < 0) throw Error("a login time-out cannot be negative");
    // Secrets are gathered first so the failure path below can mask them.
    const std::vector<std::string> secrets = secretsOf(connectString);
    Environment environment = allocateEnvironment();
    ConnectionHandle connection = allocateConnection(environment.get());
    SQLHDBC h = connection.get();
    check(
        SQLSetConnectAttr(h, SQL_ATTR_LOGIN_TIMEOUT, integerAttribute(static_cast<SQLULEN>(loginTimeout)), 0),
        SQL_HANDLE_DBC, h, "SQLSetConnectAttr");
    WideText text = toWide(connectString);
    // WideText holds a terminator, so size() - 1 is the length in UTF-16 units, which must fit
    // SQLSMALLINT, 32767 at most.
    if (text.size() - 1 > static_cast<std::size_t>(std::numeric_limits<SQLSMALLINT>::max()))
        throw Error("connect string too long");
    SQLSMALLINT completedLength = 0;
    const SQLRETURN rc = SQLDriverConnectW(h, nullptr, text.data(), static_cast<SQLSMALLINT>(text.size() - 1),
                                           nullptr, 0, &completedLength, SQL_DRIVER_NOPROMPT);
    if (!succeeded(rc))
        throw withoutSecrets(diagnosticsError(SQL_HANDLE_DBC, h, "SQLDriverConnect"), secrets);
    // The link is owned only after a successful connect, so SQLDisconnect runs only on a connected
    // handle.
    Link link(h);
    return std::make_unique<OdbcSession>(std::make_shared<const Connected>(
        Connected{std::move(environment), std::move(connection), std::move(link)}));
}

}  // namespace db::odbc
