/*
 * Opens database handles and connections over a Driver's sessions, and sends every statement
 * through a guard. session() throws when closed, refuses while a batch runs, and reads every
 * arriving snapshot to its end before handing out the session. Database strips the engine's
 * "ODBC;" head and reads LoginTimeout itself, and it wraps prepared statements so that each run
 * passes the same guard. Closing a Database stops the arriving snapshots that name its session.
 */
#include "db/Database.h"

#include "db/Batch.h"
#include "db/ConnectString.h"
#include "db/Error.h"
#include "db/SqlText.h"

#include <charconv>

namespace db {
namespace {

constexpr std::string_view kEngineHead = "ODBC;";

int loginTimeoutOf(std::string_view connect) {
    const auto text = findAttribute(connect, "LoginTimeout");
    // A missing or empty LoginTimeout gives 20 seconds.
    if (!text || text->empty()) return 20;
    int seconds = 0;
    auto [p, ec] = std::from_chars(text->data(), text->data() + text->size(), seconds);
    // The parse must consume the whole text, so "15s" and "-1" both throw instead of giving a
    // partial or negative time-out.
    if (ec != std::errc() || p != text->data() + text->size() || seconds < 0)
        throw Error("invalid LoginTimeout in connect string");
    return seconds;
}

// A prepared statement waits for the snapshots still arriving, as every statement does.
class WaitingStatement final : public PreparedStatement {
public:
    explicit WaitingStatement(std::unique_ptr<PreparedStatement> inner) : inner_(std::move(inner)) {}
    long long execute(const std::vector<Value>& values) override {
        requireNoBatchRunning();
        RecordSet::fetchAllArriving();
        return inner_->execute(values);
    }
    long long executeBatch(const ParameterRows& rows, const BatchProgress& progress) override {
        requireNoBatchRunning();
        RecordSet::fetchAllArriving();
        return inner_->executeBatch(rows, progress);
    }

private:
    std::unique_ptr<PreparedStatement> inner_;
};

}  // namespace

std::unique_ptr<Database> Database::open(Driver& driver, std::string connect) {
    std::string_view forDriver = connect;
    // "ODBC;DSN=x;UID=u" reaches the driver as "DSN=x;UID=u", while connect_ keeps the full text.
    if (forDriver.substr(0, kEngineHead.size()) == kEngineHead) forDriver.remove_prefix(kEngineHead.size());
    auto session = driver.connect(std::string(forDriver), loginTimeoutOf(forDriver));
    return std::unique_ptr<Database>(new Database(std::move(session), std::move(connect)));
}

Database::~Database() {
    close();
}

Session& Database::session() {
    if (!session_) throw Error("Object invalid or no longer set.");
    requireNoBatchRunning();
    RecordSet::fetchAllArriving();
    return *session_;
}

void Database::setQueryTimeout(int seconds) {
    session().setQueryTimeout(seconds);
    // The value is stored only after the session accepts it, so a failing call keeps the old
    // value.
    queryTimeout_ = seconds;
}

long long Database::execute(std::string_view sql) {
    return session().execute(sql);
}

namespace {

// A bare name opens the whole table or view, as the engine's record sources always have.
std::string statementOf(std::string_view sql) {
    // "[VW_Name]" becomes "SELECT * FROM [VW_Name]"; any other text passes unchanged.
    return isObjectName(sql) ? "SELECT * FROM " + std::string(sql) : std::string(sql);
}

}  // namespace

RecordSet Database::openRecordSet(std::string_view sql) {
    return session().query(statementOf(sql));
}

RecordSet Database::openArriving(std::string_view sql, std::size_t firstRows) {
    Session& s = session();
    const std::string statement = statementOf(sql);
    // The snapshot records &s as its connection, so that close() can find and stop it. A backend
    // that gives no reader runs the statement whole instead.
    if (auto reader = s.openReader(statement)) return RecordSet::arriving(std::move(reader), firstRows, &s);
    return s.query(statement);
}

std::unique_ptr<PreparedStatement> Database::prepare(std::string_view sql) {
    return std::make_unique<WaitingStatement>(session().prepare(sql));
}

void Database::close() {
    if (!session_) return;
    // Arriving snapshots are stopped while the session their readers use still exists.
    RecordSet::stopArriving(session_.get());
    session_.reset();
}

void Connection::open() {
    if (session_) throw Error("Operation is not allowed when the object is open.");
    session_ = driver_.connect(connectionString_, connectionTimeout_);
    // The command time-out is applied on every open, once the session exists.
    session_->setQueryTimeout(commandTimeout_);
}

Session& Connection::session() {
    if (!session_) throw Error("Operation is not allowed when the object is closed.");
    requireNoBatchRunning();
    RecordSet::fetchAllArriving();
    return *session_;
}

RecordSet Connection::execute(std::string_view commandText) {
    return session().query(commandText);
}

}  // namespace db
