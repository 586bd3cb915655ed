#include "server/EmbeddedServer.h"

#include "db/ConnectString.h"
#include "db/Error.h"
#include "server/ClientText.h"
#include "server/Dialect.h"
#include "server/Functions.h"
#include "server/ResultTypes.h"
#include "server/ServerFile.h"

#include <algorithm>
#include <climits>

namespace server {

// WAL commits need no sync of their own; reads map the files instead of copying pages through
// a small cache, which is what lists spread over a large table spend their time on.
const char* const kConnectionSettings = "PRAGMA synchronous=NORMAL; PRAGMA mmap_size=1073741824";

namespace {

bool isEmpty(const std::vector<Token>& tokens) {
    for (const Token& t : tokens)
        if (t.kind != Token::Kind::Space && t.kind != Token::Kind::Comment) return false;
    return true;
}

}  // namespace

EmbeddedSession::EmbeddedSession(const std::filesystem::path& folder, DatabaseId id)
    : EmbeddedSession(folder, id, schemaOf(id)) {}

EmbeddedSession::EmbeddedSession(const std::filesystem::path& folder, DatabaseId id,
                                 const DatabaseSchema& schema)
    : id_(id), folder_(folder), schema_(schema) {
    OpenedServer opened = openServer(folder);
    connection_ = std::move(opened.connection);
    readOnly_ = opened.readOnly;
    if (!readOnly_)
        queue_ = std::make_unique<WriteQueue>(
            serverFile(folder).string() + "-queue",
            static_cast<unsigned>(std::filesystem::status(serverFile(folder)).permissions()));
    setQueryTimeout(0);
    connection_.exec(kConnectionSettings);
}

void EmbeddedSession::ensureReady() {
    if (ready_) return;
    registerFunctions(connection_.get());
    std::string ddl;
    for (const ViewDef& v : schema_.views) ddl += "CREATE TEMP VIEW " + v.name + " AS " + v.select + ";\n";
    connection_.exec("BEGIN;\n" + ddl + "COMMIT;");
    ready_ = true;
}

void EmbeddedSession::setQueryTimeout(int seconds) {
    // Waiting for another writer counts as the query's time; 0 waits without limit.
    const bool unlimited = seconds <= 0 || seconds > INT_MAX / 1000;
    sqlite3_busy_timeout(connection_.get(), unlimited ? INT_MAX : seconds * 1000);
    timeout_ = std::chrono::milliseconds(unlimited ? -1 : seconds * 1000);
}

void EmbeddedSession::takeTurn() {
    if (queue_ && !queue_->holding()) queue_->enter(timeout_);
}

void EmbeddedSession::endTurnOutsideTransaction() noexcept {
    if (queue_ && queue_->holding() && sqlite3_get_autocommit(connection_.get())) queue_->leave();
}

const WriteQueue::Turn* EmbeddedSession::lastWriteTurn() const {
    return queue_ && queue_->lastTurn().ticket >= 0 ? &queue_->lastTurn() : nullptr;
}

db::RecordSet EmbeddedSession::query(std::string_view sql) {
    return run(sql).rows;
}

long long EmbeddedSession::execute(std::string_view sql) {
    return run(sql).changed;
}

const DatabaseSchema& EmbeddedSession::schemaFor(const Call& call) const {
    if (call.database.empty()) return schema_;
    const auto named = databaseNamed(call.database);
    if (!named)
        throw db::Error("Database " + echo(call.database) +
                        " does not exist. Make sure that the name is entered correctly.");
    return *named == id_ ? schema_ : schemaOf(*named);
}

EmbeddedSession::Result EmbeddedSession::runCall(const Call& call) {
    const Procedure* p = schemaFor(call).procedures.find(call.name);
    if (!p)
        throw db::Error("Could not find stored procedure " +
                        echo((call.database.empty() ? "" : call.database + ".dbo.") + call.name) + ".");
    checkArguments(*p, call.args);
    Result result;
    ProcedureContext context(connection_, p->name);
    try {
        takeTurn();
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
    result.changed = context.changed();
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
    requireNoParameter(prepared_.front().second, static_cast<int>(values.size()));
    takeTurn();
    const auto before = sqlite3_total_changes64(connection_.get());
    prepared_.front().second.run(values);
    Result result;
    result.changed = sqlite3_total_changes64(connection_.get()) - before;
    return result;
}

EmbeddedSession::Result EmbeddedSession::run(std::string_view sql) {
    struct TurnScope {
        EmbeddedSession& session;
        ~TurnScope() { session.endTurnOutsideTransaction(); }
    } scope{*this};
    try {
        return runStatement(sql);
    } catch (const db::Error& e) {
        throw explained(e);
    }
}

EmbeddedSession::Result EmbeddedSession::runStatement(std::string_view sql) {
    ensureReady();
    const std::vector<Token> tokens = readStatement(sql);
    if (isEmpty(tokens)) throw db::Error("The statement is empty: there is nothing to run.");
    if (const auto call = parseCall(tokens)) return runCall(*call);
    if (!isUtf8(sql)) throw db::Error("The statement is not valid UTF-8 text.");
    std::vector<db::Value> values;
    const std::string text = translate(tokens, &values);
    if (!values.empty()) return runPrepared(text, values);
    const db::sqlite::ComputedType computed = computedTypes(tokens, schema_);
    Result result;
    std::string_view rest = text;
    while (!rest.empty()) {
        db::sqlite::Statement s = connection_.prepare(rest, &rest);
        if (!s) continue;  // only blanks or a comment were left
        requireNoParameter(s);
        if (!sqlite3_stmt_readonly(s.get())) takeTurn();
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

void EmbeddedSession::requireNoParameter(const db::sqlite::Statement& s, int given) {
    if (sqlite3_bind_parameter_count(s.get()) > given)
        throw db::Error(
            "The statement holds a parameter (?, :name or @name) that no value is given for: write the value "
            "itself.");
}

db::Error EmbeddedSession::explained(const db::Error& e) const {
    std::string why;
    switch (e.nativeCode() & 0xFF) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            why = " in " + serverFile(folder_).string() +
                  ": the file is damaged; restore it from a backup or create the server again";
            break;
        case SQLITE_IOERR:
        case SQLITE_FULL:
            why = " writing " + serverFile(folder_).string() + "; nothing of the statement was kept";
            break;
        case SQLITE_READONLY:
            if (readOnly_)
                why = ": the embedded server in " + folder_.string() +
                      " is open for reading only, as this user may not write its folder; nothing was changed";
            break;
        default: break;
    }
    if (why.empty()) return e;
    return db::Error(e.what() + why, e.sqlState(), e.nativeCode());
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
