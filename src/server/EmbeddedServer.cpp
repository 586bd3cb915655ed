#include "server/EmbeddedServer.h"

#include "db/Batch.h"
#include "db/ConnectString.h"
#include "db/Error.h"
#include "db/Names.h"
#include "server/Checkpointer.h"
#include "server/ClientText.h"
#include "server/Dialect.h"
#include "server/Functions.h"
#include "server/ResultTypes.h"
#include "server/ServerFile.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>

namespace server {

// WAL commits need no sync of their own; reads map the files instead of copying pages through
// a small cache, which is what lists spread over a large table spend their time on. A batch of
// thousands of changes keeps its pages in memory until it commits, instead of spilling them into
// the log midway and reading them back from there.
const char* const kConnectionSettings =
    "PRAGMA synchronous=NORMAL; PRAGMA mmap_size=1073741824; PRAGMA cache_size=-65536";

namespace {

// SQL Server's state for an object that does not exist, which windows look for.
const std::string kObjectNotFound = "42S02";

}  // namespace

void EmbeddedSession::Requests::takeTurn(sqlite3* connection, std::chrono::milliseconds timeout) const {
    // A read-only session has no queue, and a turn already held is reused, so nested writes inside
    // one transaction enter the queue once.
    if (!queue || queue->holding()) return;
    queue->enter(timeout);
    // After waiting, the file is checked for replacement. If it was replaced, the turn is given
    // back and an error is thrown before anything is written.
    if (!hasMoved(connection)) return;
    queue->leave();
    throw db::Error(
        "The embedded server in " + folder.string() +
        " was replaced (bovanel-db init --force or restore) while this process had it open; nothing "
        "was written. Open the server again.");
}

void EmbeddedSession::Requests::endTurnOutsideTransaction(sqlite3* connection) const noexcept {
    // The turn is released only when no transaction is open, so a turn taken inside a batch or
    // procedure transaction lasts until that transaction ends.
    if (queue && queue->holding() && sqlite3_get_autocommit(connection)) queue->leave();
}

template <class Work>
auto EmbeddedSession::Requests::run(sqlite3* connection, Work&& work) const {
    // TurnScope's destructor releases the turn whether work returns or throws.
    struct TurnScope {
        const Requests& requests;
        sqlite3* connection;
        ~TurnScope() { requests.endTurnOutsideTransaction(connection); }
    } scope{*this, connection};
    try {
        return work();
    } catch (const db::Error& e) {
        // Only db::Error is rewritten; other exceptions pass unchanged.
        throw explained(e);
    }
}

namespace {

bool isEmpty(const std::vector<Token>& tokens) {
    for (const Token& t : tokens)
        if (t.kind != Token::Kind::Space && t.kind != Token::Kind::Comment) return false;
    return true;
}

// VACUUM writes the whole file anew, and VACUUM INTO anywhere: neither is a client's to ask.
void refuseVacuum(const std::vector<Token>& tokens) {
    // Only the first significant token is examined: the loop returns after it.
    for (const Token& t : tokens) {
        if (t.kind == Token::Kind::Space || t.kind == Token::Kind::Comment) continue;
        if (t.kind == Token::Kind::Word && db::foldCase(t.source) == "vacuum")
            throw db::Error(
                "VACUUM is refused: it would write the server's file anew, or copy it elsewhere. "
                "Nothing was run; bovanel-db backup copies the server.");
        return;
    }
}

// A procedure call prepared with ? arguments: each run binds them and runs the call on the
// session.
class EmbeddedPreparedCall final : public db::PreparedStatement {
public:
    using Runs = std::function<long long(const db::ParameterRows&, const db::BatchProgress&)>;
    // runs_ carries the whole call, and a single execute is passed on as a one-row batch with
    // default progress.
    explicit EmbeddedPreparedCall(Runs runs) : runs_(std::move(runs)) {}

    long long execute(const std::vector<db::Value>& values) override { return runs_({values}, {}); }
    long long executeBatch(const db::ParameterRows& rows, const db::BatchProgress& progress) override {
        return runs_(rows, progress);
    }

private:
    Runs runs_;
};

// A query's statement and its reader; errors say what the user needs besides the engine's text.
class EmbeddedReader final : public db::ResultReader {
public:
    EmbeddedReader(db::sqlite::Statement statement, const db::sqlite::ComputedType& computed,
                   EmbeddedSession::Requests requests)
        : statement_(std::move(statement)), requests_(std::move(requests)), reader_(statement_, computed) {}

    std::vector<db::Field> fields() override { return reader_.fields(); }
    bool read(db::RecordSetBuilder& into, std::size_t rows) override {
        try {
            // Read errors get the same explanations as statements. No turn is taken here, because
            // openReader builds readers only for read-only statements.
            return reader_.read(into, rows);
        } catch (const db::Error& e) {
            throw requests_.explained(e);
        }
    }

private:
    db::sqlite::Statement statement_;
    EmbeddedSession::Requests requests_;
    db::sqlite::RowReader reader_;  // last: it reads statement_
};

class EmbeddedPrepared final : public db::PreparedStatement {
public:
    EmbeddedPrepared(db::sqlite::Statement statement, EmbeddedSession::Requests requests,
                     std::chrono::milliseconds timeout)
        : statement_(std::move(statement)), requests_(std::move(requests)), timeout_(timeout) {}

    long long execute(const std::vector<db::Value>& values) override {
        // The value count must equal the statement's marker count exactly, or nothing runs.
        requireMarkers(values.size());
        return requests_.run(connection(), [&] {
            const bool writes = !sqlite3_stmt_readonly(statement_.get());
            // Only writing statements take a turn, and they do so inside run so that TurnScope
            // gives it back afterwards.
            if (writes) requests_.takeTurn(connection(), timeout_);
            const auto before = sqlite3_total_changes64(connection());
            statement_.run(values);
            // The result is the rows changed for writes, and -1 for read-only statements.
            return writes ? sqlite3_total_changes64(connection()) - before : -1LL;
        });
    }

    long long executeBatch(const db::ParameterRows& rows, const db::BatchProgress& progress) override {
        db::requireValueCounts(rows, markers());
        return requests_.run(connection(), [&] {
            const bool writes = !sqlite3_stmt_readonly(statement_.get());
            if (writes) requests_.takeTurn(connection(), timeout_);
            const auto before = sqlite3_total_changes64(connection());
            // All rows run in one transaction. The turn stays held until the commit, because
            // endTurnOutsideTransaction sees no autocommit before then.
            db::sqlite::Transaction tx(connection());
            db::runInParts(rows.size(), progress, [&](std::size_t first, std::size_t end) {
                for (std::size_t r = first; r < end; ++r) statement_.run(rows[r]);
            });
            tx.commit();
            // The difference spans the whole batch: three rows each changing two rows gives 6.
            return writes ? sqlite3_total_changes64(connection()) - before : -1LL;
        });
    }

private:
    // The connection is taken from the statement's handle rather than stored separately.
    sqlite3* connection() const { return sqlite3_db_handle(statement_.get()); }
    std::size_t markers() const {
        return static_cast<std::size_t>(sqlite3_bind_parameter_count(statement_.get()));
    }
    void requireMarkers(std::size_t given) const {
        if (given != markers())
            throw db::Error("The statement has " + std::to_string(markers()) + " parameter markers; " +
                            std::to_string(given) + " values were given.");
    }

    // The connection is closed with sqlite3_close_v2, which waits for this statement's end.
    db::sqlite::Statement statement_;
    EmbeddedSession::Requests requests_;
    std::chrono::milliseconds timeout_;
};

}  // namespace

EmbeddedSession::EmbeddedSession(const std::filesystem::path& folder, DatabaseId id,
                                 std::chrono::milliseconds wait, SchemaCheck check)
    : EmbeddedSession(folder, id, schemaOf(id), wait, check) {}

EmbeddedSession::EmbeddedSession(const std::filesystem::path& folder, DatabaseId id,
                                 const DatabaseSchema& schema, std::chrono::milliseconds wait,
                                 SchemaCheck check)
    : id_(id), schema_(schema) {
    // A non-empty readOnlyBecause marks the open as read-only and gives the reason used in error
    // texts.
    OpenedServer opened = openServer(folder, wait, check);
    connection_ = std::move(opened.connection);
    requests_.folder = folder;
    requests_.readOnlyBecause = std::move(opened.readOnlyBecause);
    // Only a writable open gets a write queue and a checkpointer. A read-only session keeps a null
    // queue, so takeTurn does nothing.
    if (requests_.readOnlyBecause.empty()) {
        // The queue is named after the server file plus "-queue" and created with that file's
        // permissions.
        requests_.queue = std::make_shared<WriteQueue>(
            serverFile(folder).string() + "-queue",
            static_cast<unsigned>(std::filesystem::status(serverFile(folder)).permissions()));
        checkpointer_ = std::make_unique<Checkpointer>(serverFile(folder));
        checkpointer_->watch(connection_.get());
    }
    setQueryTimeout(0);
    // The authorizer is installed once but acts only while prepareClientText has switched screen_
    // on.
    sqlite3_set_authorizer(connection_.get(), screenClientText, screen_.get());
}

EmbeddedSession::~EmbeddedSession() = default;

void EmbeddedSession::ensureReady() {
    // Runs once per session before its first statement. If a step throws, ready_ stays false and
    // the next statement tries again.
    if (ready_) return;
    connection_.exec(kConnectionSettings);
    registerFunctions(connection_.get());
    std::string ddl;
    // The schema's views are created as temporary views of this connection, all within one
    // transaction.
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

const WriteQueue::Turn* EmbeddedSession::lastWriteTurn() const {
    const auto& queue = requests_.queue;
    // Null when the session has no queue or the last turn's ticket is negative.
    return queue && queue->lastTurn().ticket >= 0 ? &queue->lastTurn() : nullptr;
}

db::RecordSet EmbeddedSession::query(std::string_view sql) {
    return run(sql).rows;
}

long long EmbeddedSession::execute(std::string_view sql) {
    return run(sql).changed;
}

const DatabaseSchema& EmbeddedSession::schemaFor(const Call& call) const {
    // A call without a database uses this session's schema. A named database must be known, and
    // the session's own id reuses schema_.
    if (call.database.empty()) return schema_;
    const auto named = databaseNamed(call.database);
    if (!named)
        throw db::Error("Database " + echo(call.database) +
                        " does not exist. Make sure that the name is entered correctly.");
    return *named == id_ ? schema_ : schemaOf(*named);
}

const Procedure& EmbeddedSession::procedureOf(const Call& call) const {
    const Procedure* p = schemaFor(call).procedures.find(call.name);
    if (!p)
        throw db::Error("Could not find stored procedure " +
                            echo((call.database.empty() ? "" : call.database + ".dbo.") + call.name) + ".",
                        kObjectNotFound);
    return *p;
}

template <class Work>
auto EmbeddedSession::inTransaction(const Procedure& p, Work&& work) {
    try {
        // A writing procedure takes its turn before opening a write transaction; a read-only one
        // takes no turn.
        if (!p.readsOnly) takeTurn();
        db::sqlite::Transaction tx(
            connection_, p.readsOnly ? db::sqlite::Transaction::Reads : db::sqlite::Transaction::Writes);
        ProcedureContext context(connection_, prepared_, p.name);
        auto result = work(context);
        // The context is finished before the commit, so an error from finish rolls the whole call
        // back.
        context.finish();
        tx.commit();
        return result;
    } catch (const db::Error& e) {
        const std::string head = "Procedure " + p.name + ":";
        // A message already prefixed with this procedure's name is rethrown as it is, so the
        // prefix never appears twice.
        if (std::string_view(e.what()).substr(0, head.size()) == head) throw;
        throw db::Error(head + " " + e.what(), e.sqlState(), e.nativeCode());
    }
}

EmbeddedSession::Result EmbeddedSession::runCall(const Call& call) {
    const Procedure& p = procedureOf(call);
    // Arguments are checked before any turn or transaction.
    checkArguments(p, call.args);
    return inTransaction(p, [&](ProcedureContext& context) {
        std::vector<db::Value> args = call.args;
        // Arguments not given are padded with default values up to the procedure's parameter
        // count.
        args.resize(p.params.size());
        Result result;
        result.rows = p.body(context, args);
        result.hasRows = result.rows.fieldCount() > 0;
        result.changed = context.changed();
        return result;
    });
}

EmbeddedSession::Result EmbeddedSession::runPrepared(const std::string& text,
                                                     const std::vector<db::Value>& values) {
    // prepared_ caches by the translated text. The factory runs only on a cache miss, and it
    // requires the text to hold a single statement.
    db::sqlite::Statement& statement = prepared_.get(text, [this](std::string_view sql) {
        std::string_view rest;
        db::sqlite::Statement prepared = prepareClientText(sql, &rest);
        requireOneStatement(rest);
        return prepared;
    });
    // Only translate's own ? markers are bound, so any further marker the client wrote itself is
    // an error.
    requireNoParameter(statement, static_cast<int>(values.size()));
    // Values are extracted only from single UPDATE and DELETE statements, so a turn is always
    // needed here.
    takeTurn();
    const auto before = sqlite3_total_changes64(connection_.get());
    statement.run(values);
    Result result;
    result.changed = sqlite3_total_changes64(connection_.get()) - before;
    return result;
}

EmbeddedSession::Result EmbeddedSession::run(std::string_view sql) {
    return requests_.run(connection_.get(), [&] { return runStatement(sql); });
}

std::unique_ptr<db::PreparedStatement> EmbeddedSession::prepare(std::string_view sql) {
    return requests_.run(connection_.get(), [&] { return prepareStatement(sql); });
}

std::unique_ptr<db::PreparedStatement> EmbeddedSession::prepareStatement(std::string_view sql) {
    ensureReady();
    const std::vector<Token> tokens = readStatement(sql);
    refuseVacuum(tokens);
    if (isEmpty(tokens)) throw db::Error("The statement is empty: there is nothing to prepare.");
    // The call object captures this, so it relies on the session outliving it.
    if (auto call = parseCall(tokens))
        return std::make_unique<EmbeddedPreparedCall>(
            [this, c = std::move(*call)](const db::ParameterRows& rows, const db::BatchProgress& progress) {
                return runPreparedCalls(c, rows, progress);
            });
    if (!isUtf8(sql)) throw db::Error("The statement is not valid UTF-8 text.");
    // No values list is passed, so literals stay in the text and only the client's own markers are
    // bound at execute.
    const std::string text = translate(tokens);
    std::string_view rest;
    db::sqlite::Statement statement = prepareClientText(text, &rest);
    if (!statement) throw db::Error("There is no statement to prepare.");
    requireOneStatement(rest);
    return std::make_unique<EmbeddedPrepared>(std::move(statement), requests_, timeout_);
}

long long EmbeddedSession::runPreparedCalls(const Call& call, const db::ParameterRows& rows,
                                            const db::BatchProgress& progress) {
    // Every row's value count is checked before the procedure is even looked up.
    for (const std::vector<db::Value>& values : rows)
        if (values.size() != call.markers.size())
            throw db::Error("Procedure " + shortened(call.name) + ": the call has " +
                            std::to_string(call.markers.size()) + " parameter markers; " +
                            std::to_string(values.size()) + " values were given.");
    const Procedure& p = procedureOf(call);
    // Every row's arguments are checked before any runs.
    std::vector<std::vector<db::Value>> calls(rows.size(), call.args);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t i = 0; i < call.markers.size(); ++i) calls[r][call.markers[i]] = rows[r][i];
        checkArguments(p, calls[r]);
        calls[r].resize(p.params.size());
    }
    return requests_.run(connection_.get(), [&] {
        return inTransaction(p, [&](ProcedureContext& context) {
            long long changed = -1;
            db::runInParts(rows.size(), progress, [&](std::size_t first, std::size_t end) {
                for (std::size_t r = first; r < end; ++r) {
                    // The count is reset per row so that each row's own change count can be read.
                    context.forgetChanged();
                    p.body(context, calls[r]);
                    // changed stays -1 until some row reports a count; after that the counts add
                    // up. For example, 2, -1 and 3 give 5.
                    if (context.changed() >= 0) changed = std::max(changed, 0LL) + context.changed();
                }
            });
            return changed;
        });
    });
}

EmbeddedSession::Result EmbeddedSession::runStatement(std::string_view sql) {
    ensureReady();
    const std::vector<Token> tokens = readStatement(sql);
    refuseVacuum(tokens);
    if (isEmpty(tokens)) throw db::Error("The statement is empty: there is nothing to run.");
    if (const auto call = parseCall(tokens)) {
        // A call with markers has no values to bind here, so it is refused.
        if (!call->markers.empty())
            throw db::Error("Procedure " + shortened(call->name) +
                            ": a call with ? arguments runs prepared, with their values.");
        return runCall(*call);
    }
    if (!isUtf8(sql)) throw db::Error("The statement is not valid UTF-8 text.");
    std::vector<db::Value> values;
    const std::string text = translate(tokens, &values);
    // When literals were extracted, the statement goes through the cached prepared path instead.
    if (!values.empty()) return runPrepared(text, values);
    // Result types are computed from the client's tokens, not from the translated text.
    const db::sqlite::ComputedType computed = computedTypes(tokens, schema_);
    std::string_view rest;
    db::sqlite::Statement s = prepareClientText(text, &rest);
    if (!s) throw db::Error("The statement is empty: there is nothing to run.");
    requireOneStatement(rest);
    requireNoParameter(s);
    const bool writes = !sqlite3_stmt_readonly(s.get());
    if (writes) takeTurn();
    const auto before = sqlite3_total_changes64(connection_.get());
    Result result;
    // Statements with columns are read completely into the record set; all other statements are
    // stepped through by run.
    if (s.columnCount() > 0) {
        result.rows = db::sqlite::readRecordSet(s, computed);
        result.hasRows = true;
    } else {
        s.run({});
    }
    if (writes) result.changed = sqlite3_total_changes64(connection_.get()) - before;
    return result;
}

std::unique_ptr<db::ResultReader> EmbeddedSession::openReader(std::string_view sql) {
    return requests_.run(connection_.get(), [&]() -> std::unique_ptr<db::ResultReader> {
        ensureReady();
        const std::vector<Token> tokens = readStatement(sql);
        refuseVacuum(tokens);
        // Null is returned when a streaming reader does not apply: the text is empty, is a
        // procedure call or is not UTF-8.
        if (isEmpty(tokens) || parseCall(tokens) || !isUtf8(sql)) return nullptr;
        std::vector<db::Value> values;
        const std::string text = translate(tokens, &values);
        if (!values.empty()) return nullptr;
        std::string_view rest;
        db::sqlite::Statement s = prepareClientText(text, &rest);
        // A statement without columns, or one that writes, is not streamed either.
        if (!s || s.columnCount() == 0 || !sqlite3_stmt_readonly(s.get())) return nullptr;
        requireOneStatement(rest);
        requireNoParameter(s);
        return std::make_unique<EmbeddedReader>(std::move(s), computedTypes(tokens, schema_), requests_);
    });
}

db::sqlite::Statement EmbeddedSession::prepareClientText(std::string_view sql, std::string_view* tail) {
    // Any earlier refusal is cleared. Off switches the screen off on every exit, so the server's
    // own internal statements pass unscreened.
    screen_->on = true;
    screen_->refused.clear();
    struct Off {
        ClientScreen& screen;
        ~Off() { screen.on = false; }
    } off{*screen_};
    try {
        return connection_.prepare(sql, tail);
    } catch (const db::Error& e) {
        // When the authorizer denied something, its explanation replaces the engine's message.
        if (!screen_->refused.empty()) throw db::Error(screen_->refused);
        throw;
    }
}

void EmbeddedSession::requireOneStatement(std::string_view rest) {
    bool another = false;
    try {
        // A null statement means only whitespace or comments remain. Any preparation error still
        // counts as more text.
        another = static_cast<bool>(connection_.prepare(rest));
    } catch (const db::Error&) {
        another = true;  // more text, even if no valid statement
    }
    if (another)
        throw db::Error("The text holds more than one statement: send them one at a time. Nothing was run.");
}

namespace {

// The PRAGMAs that, given a value, change the server file's mode (its journal, locking, page
// layout) or its identity (what it says it is, and its schema), which the server relies on.
bool changesTheFile(const char* pragma) {
    static constexpr std::string_view kGuarded[] = {"journal_mode", "locking_mode",   "application_id",
                                                    "user_version", "schema_version", "writable_schema",
                                                    "page_size",    "auto_vacuum",    "encoding"};
    // A null name folds to an empty string, which matches no guarded name.
    const std::string name = db::foldCase(pragma ? pragma : "");
    return std::find(std::begin(kGuarded), std::end(kGuarded), name) != std::end(kGuarded);
}

}  // namespace

int EmbeddedSession::screenClientText(void* data, int action, const char* first, const char* second,
                                      const char*, const char*) {
    auto& screen = *static_cast<ClientScreen*>(data);
    // With the screen off, everything is allowed.
    if (!screen.on) return SQLITE_OK;
    // Transaction control is allowed only when screen.transactions is set.
    if ((action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT) && !screen.transactions) {
        screen.refused =
            "Transaction control (BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE) is refused: each "
            "statement and procedure runs in a transaction of its own. Nothing was run.";
        return SQLITE_DENY;
    }
    // Another file attached would be written as the server's is, and a function that hands out
    // the address of the library's memory has no business with a client.
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH) {
        screen.refused =
            "ATTACH and DETACH are refused: the server's databases are its own. Nothing was run.";
        return SQLITE_DENY;
    }
    if (action == SQLITE_FUNCTION && second && db::foldCase(second) == "fts3_tokenizer") {
        screen.refused = "The function fts3_tokenizer is refused. Nothing was run.";
        return SQLITE_DENY;
    }
    if (action == SQLITE_PRAGMA && second && changesTheFile(first)) {
        screen.refused = "PRAGMA " + std::string(first) +
                         " with a value is refused: it would change the mode or the identity of the server's "
                         "file. Nothing was run.";
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

void EmbeddedSession::requireNoParameter(const db::sqlite::Statement& s, int given) {
    // It fails only when the markers outnumber the values given.
    if (sqlite3_bind_parameter_count(s.get()) > given)
        throw db::Error(
            "The statement holds a parameter (?, :name or @name) that no value is given for: write the value "
            "itself.");
}

db::Error EmbeddedSession::Requests::explained(const db::Error& e) const {
    const std::string file = serverFile(folder).string();
    std::string why;
    // Masking with 0xFF reduces an extended result code to its primary code, so for example any
    // I/O error variant lands under SQLITE_IOERR.
    switch (e.nativeCode() & 0xFF) {
        case SQLITE_CORRUPT:
        // A damaged or non-database file gets the full damage text in place of the engine's
        // message.
        case SQLITE_NOTADB: return db::Error(damagedText(folder, e.what()), e.sqlState(), e.nativeCode());
        case SQLITE_FULL: why = "; nothing of the statement was kept: " + noRoomText(folder); break;
        case SQLITE_IOERR: why = " reading or writing " + file + "; nothing of the statement was kept"; break;
        case SQLITE_READONLY:
            // A read-only error is explained only when the session was opened read-only with a
            // known reason.
            if (!readOnlyBecause.empty())
                why = ": the embedded server in " + folder.string() + " is open for reading only, as " +
                      readOnlyBecause + "; nothing was changed";
            break;
        case SQLITE_ERROR:
            // A missing table gets the SQL state that windows look for.
            if (std::string_view(e.what()).substr(0, 14) == "no such table:")
                return db::Error(e.what(), kObjectNotFound, e.nativeCode());
            break;
        default: break;
    }
    // Codes with nothing to add are returned unchanged.
    if (why.empty()) return e;
    return db::Error(e.what() + why, e.sqlState(), e.nativeCode());
}

std::unique_ptr<db::Session> EmbeddedDriver::connect(const std::string& connectString, int loginTimeout) {
    // Without a Database attribute the session opens VESK_UTIL.
    const std::string name = db::findAttribute(connectString, "Database").value_or("VESK_UTIL");
    const auto id = databaseNamed(name);
    if (!id)
        throw db::Error("Cannot open database \"" + shortened(name) +
                        "\" requested by the login. The login failed.");
    auto session = std::make_unique<EmbeddedSession>(
        folder_, *id, std::chrono::seconds(loginTimeout > 0 ? loginTimeout : -1),
        connected_ ? SchemaCheck::AtFirstStatement : SchemaCheck::AtOpen);
    connected_ = true;
    return session;
}

std::unique_ptr<EmbeddedSession> EmbeddedDriver::open(DatabaseId id) const {
    // A session opened here uses the driver's stored wait and the constructor's default schema
    // check.
    return std::make_unique<EmbeddedSession>(folder_, id, wait_);
}

}  // namespace server
