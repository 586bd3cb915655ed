#include "server/EmbeddedServer.h"

#include "db/ConnectString.h"
#include "db/Error.h"
#include "server/Dialect.h"
#include "server/Functions.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace server {

// WAL commits need no sync of their own; reads map the files instead of copying pages through
// a small cache, which is what lists spread over a large table spend their time on.
const char* const kConnectionSettings = "PRAGMA synchronous=NORMAL; PRAGMA mmap_size=1073741824";

namespace {

std::string describe(const Procedure& p) {
    std::string out;
    for (std::size_t i = 0; i < p.params.size(); ++i) {
        out += std::string(out.empty() ? "" : ", ") + (p.params[i] == ArgType::Integer ? "integer" : "text");
        if (i + p.optional >= p.params.size()) out += " (optional)";
    }
    return out.empty() ? "none" : out;
}

class EmbeddedPrepared final : public db::PreparedStatement {
public:
    explicit EmbeddedPrepared(db::sqlite::Statement statement) : statement_(std::move(statement)) {}

    long long execute(const std::vector<db::Value>& values) override {
        sqlite3_stmt* s = statement_.get();
        const int markers = sqlite3_bind_parameter_count(s);
        if (values.size() != static_cast<std::size_t>(markers))
            throw db::Error("The statement has " + std::to_string(markers) + " parameter markers; " +
                            std::to_string(values.size()) + " values were given.");
        sqlite3* connection = sqlite3_db_handle(s);
        const auto before = sqlite3_total_changes64(connection);
        statement_.run(values);
        return sqlite3_stmt_readonly(s) ? -1 : sqlite3_total_changes64(connection) - before;
    }

private:
    // The connection is closed with sqlite3_close_v2, which waits for this statement's end.
    db::sqlite::Statement statement_;
};

class EmbeddedPreparedCall final : public db::PreparedStatement {
public:
    EmbeddedPreparedCall(Call call, std::function<long long(const Call&)> run)
        : call_(std::move(call)), run_(std::move(run)) {}

    long long execute(const std::vector<db::Value>& values) override {
        if (values.size() != call_.markers.size())
            throw db::Error("Procedure " + call_.name + ": the call has " +
                            std::to_string(call_.markers.size()) + " parameter markers; " +
                            std::to_string(values.size()) + " values were given.");
        Call bound = call_;
        for (std::size_t i = 0; i < values.size(); ++i) bound.args[call_.markers[i]] = values[i];
        return run_(bound);
    }

private:
    Call call_;
    std::function<long long(const Call&)> run_;
};

}  // namespace

EmbeddedSession::EmbeddedSession(const std::filesystem::path& folder, DatabaseId id)
    : EmbeddedSession(folder, id, schemaOf(id)) {}

EmbeddedSession::EmbeddedSession(const std::filesystem::path& folder, DatabaseId id,
                                 const DatabaseSchema& schema)
    : id_(id), folder_(folder), schema_(schema) {
    const auto path = fileOf(folder, id);
    if (!std::filesystem::exists(path))
        throw db::Error("Cannot open database \"" + std::string(nameOf(id)) + "\": " + path.string() +
                        " does not exist.");
    connection_ = db::sqlite::Connection::open(path.string(), false);
    setQueryTimeout(0);
    connection_.exec(kConnectionSettings);
}

void EmbeddedSession::ensureReady() {
    if (ready_) return;
    registerFunctions(connection_.get());
    for (DatabaseId other : kAllDatabases) {
        if (other == id_) continue;
        connection_.prepare("ATTACH DATABASE ?1 AS " + std::string(nameOf(other)))
            .bind(1, fileOf(folder_, other).string())
            .step();
    }
    std::string ddl;
    for (const ViewDef& v : schema_.views) ddl += "CREATE TEMP VIEW " + v.name + " AS " + v.select + ";\n";
    connection_.exec("BEGIN;\n" + ddl + "COMMIT;");
    ready_ = true;
}

void EmbeddedSession::setQueryTimeout(int seconds) {
    // Waiting for another writer counts as the query's time; 0 waits without limit.
    sqlite3_busy_timeout(connection_.get(),
                         seconds <= 0 || seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000);
}

db::RecordSet EmbeddedSession::query(std::string_view sql) {
    return run(sql).rows;
}

long long EmbeddedSession::execute(std::string_view sql) {
    return run(sql).changed;
}

std::unique_ptr<db::PreparedStatement> EmbeddedSession::prepare(std::string_view sql) {
    ensureReady();
    if (auto call = parseCall(sql))
        return std::make_unique<EmbeddedPreparedCall>(std::move(*call),
                                                      [this](const Call& c) { return runCall(c).changed; });
    std::string_view rest;
    const std::string text = translate(sql, id_);
    db::sqlite::Statement statement = connection_.prepare(text, &rest);
    if (!statement) throw db::Error("There is no statement to prepare.");
    if (connection_.prepare(rest)) throw db::Error("Only one statement can be prepared at a time.");
    return std::make_unique<EmbeddedPrepared>(std::move(statement));
}

EmbeddedSession::Result EmbeddedSession::runCall(const Call& call) {
    const Procedure* p = schema_.procedures.find(call.name);
    if (!p) throw db::Error("Could not find stored procedure '" + call.name + "'.");
    const auto wrongArgs = [&](const std::string& why) {
        return db::Error("Procedure " + p->name + " expects arguments (" + describe(*p) + "); " + why);
    };
    if (call.args.size() > p->params.size() || call.args.size() + p->optional < p->params.size())
        throw wrongArgs(std::to_string(call.args.size()) + " given");
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        const bool isInt = call.args[i].type() == db::Type::Integer;
        if (isInt != (p->params[i] == ArgType::Integer))
            throw wrongArgs("argument " + std::to_string(i + 1) + " is of another type");
    }
    Result result;
    ProcedureContext context(connection_, p->name);
    try {
        db::sqlite::Transaction tx(connection_);
        std::vector<db::Value> args = call.args;
        args.resize(p->params.size());
        result.rows = p->body(context, args);
        tx.commit();
    } catch (const db::Error& e) {
        const std::string head = "Procedure " + p->name + ":";
        if (std::string_view(e.what()).substr(0, head.size()) == head) throw;
        throw db::Error(head + " " + e.what(), e.sqlState(), e.nativeCode());
    }
    result.hasRows = result.rows.fieldCount() > 0;
    return result;
}

EmbeddedSession::Result EmbeddedSession::runPrepared(const std::string& text,
                                                     const std::vector<db::Value>& values) {
    auto hit =
        std::find_if(prepared_.begin(), prepared_.end(), [&](const auto& p) { return p.first == text; });
    if (hit == prepared_.end()) {
        if (prepared_.size() == kPreparedKept) prepared_.pop_back();
        prepared_.emplace_front(text, connection_.prepare(text));
    } else if (hit != prepared_.begin()) {
        prepared_.splice(prepared_.begin(), prepared_, hit);
    }
    const auto before = sqlite3_total_changes64(connection_.get());
    prepared_.front().second.run(values);
    Result result;
    result.changed = sqlite3_total_changes64(connection_.get()) - before;
    return result;
}

EmbeddedSession::Result EmbeddedSession::run(std::string_view sql) {
    ensureReady();
    if (const auto call = parseCall(sql)) {
        if (!call->markers.empty())
            throw db::Error("Procedure " + call->name +
                            ": a call with ? arguments runs prepared, with their values.");
        return runCall(*call);
    }
    std::vector<db::Value> values;
    const std::string text = translate(sql, id_, &values);
    if (!values.empty()) return runPrepared(text, values);
    const auto computed = [this](std::string_view column) { return schema_.computedField(column); };
    Result result;
    std::string_view rest = text;
    while (!rest.empty()) {
        db::sqlite::Statement s = connection_.prepare(rest, &rest);
        if (!s) continue;  // only blanks or a comment were left
        const auto before = sqlite3_total_changes64(connection_.get());
        if (s.columnCount() > 0 && !result.hasRows) {
            result.rows = db::sqlite::readRecordSet(s, computed);
            result.hasRows = true;
        } else {
            s.run({});
        }
        if (!sqlite3_stmt_readonly(s.get()))
            result.changed =
                std::max(result.changed, 0LL) + (sqlite3_total_changes64(connection_.get()) - before);
    }
    return result;
}

std::unique_ptr<db::Session> EmbeddedDriver::connect(const std::string& connectString, int) {
    const std::string name = db::findAttribute(connectString, "Database").value_or("VESK_UTIL");
    const auto id = databaseNamed(name);
    if (!id)
        throw db::Error("Cannot open database \"" + name + "\" requested by the login. The login failed.");
    return open(*id);
}

std::unique_ptr<EmbeddedSession> EmbeddedDriver::open(DatabaseId id) const {
    return std::make_unique<EmbeddedSession>(folder_, id);
}

}  // namespace server
