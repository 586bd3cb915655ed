#include "db/Database.h"

#include "db/ConnectString.h"
#include "db/Error.h"
#include "db/SqlText.h"

#include <charconv>

namespace db {
namespace {

constexpr std::string_view kEngineHead = "ODBC;";

int loginTimeoutOf(std::string_view connect) {
    const auto text = findAttribute(connect, "LoginTimeout");
    if (!text || text->empty()) return 20;
    int seconds = 0;
    auto [p, ec] = std::from_chars(text->data(), text->data() + text->size(), seconds);
    if (ec != std::errc() || p != text->data() + text->size() || seconds < 0)
        throw Error("invalid LoginTimeout in connect string");
    return seconds;
}

}  // namespace

std::unique_ptr<Database> Database::open(Driver& driver, std::string connect) {
    std::string_view forDriver = connect;
    if (forDriver.substr(0, kEngineHead.size()) == kEngineHead) forDriver.remove_prefix(kEngineHead.size());
    auto session = driver.connect(std::string(forDriver), loginTimeoutOf(forDriver));
    return std::unique_ptr<Database>(new Database(std::move(session), std::move(connect)));
}

Session& Database::session() {
    if (!session_) throw Error("Object invalid or no longer set.");
    return *session_;
}

void Database::setQueryTimeout(int seconds) {
    session().setQueryTimeout(seconds);
    queryTimeout_ = seconds;
}

long long Database::execute(std::string_view sql) {
    return session().execute(sql);
}

RecordSet Database::openRecordSet(std::string_view sql) {
    // A bare name opens the whole table or view, as the engine's record sources always have.
    if (isObjectName(sql)) return session().query("SELECT * FROM " + std::string(sql));
    return session().query(sql);
}

std::unique_ptr<PreparedStatement> Database::prepare(std::string_view sql) {
    return session().prepare(sql);
}

void Database::close() {
    session_.reset();
}

void Connection::open() {
    if (session_) throw Error("Operation is not allowed when the object is open.");
    session_ = driver_.connect(connectionString_, connectionTimeout_);
    session_->setQueryTimeout(commandTimeout_);
}

Session& Connection::session() {
    if (!session_) throw Error("Operation is not allowed when the object is closed.");
    return *session_;
}

RecordSet Connection::execute(std::string_view commandText) {
    return session().query(commandText);
}

}  // namespace db
