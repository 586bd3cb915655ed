/*
 * Wraps the SQLite C library: opening connections, binding and stepping statements, caching
 * prepared statements, transactions, and reading rows into record sets. Failures become db::Error
 * through errorOf, which adds the system's reason to I/O failures and reports a passed file-size
 * limit as a full disk. A result's field types come first from each column's declared type, then
 * from an optional callback, then from the storage class of the first row. RowReader then reads
 * rows in batches, and appendValue converts each value to its field's type.
 */
#include "db/sqlite/Sqlite.h"

#include "db/Error.h"
#include "db/Names.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

namespace db::sqlite {
namespace {

// Set when a write passed the process's file-size limit (SIGXFSZ), until the failure is reported.
volatile std::sig_atomic_t fileSizeLimitPassed = 0;

// Runs as a signal handler, so it only sets a sig_atomic_t flag; errorOf reads and clears it.
extern "C" void noteFileSizeLimit(int) {
    fileSizeLimitPassed = 1;
}

// The engine's text, with the system's reason when a file could not be opened, read or written.
// A write past the process's file-size limit fails as a full disk does: there is no room for it.
Error errorOf(sqlite3* db, int code, std::string text) {
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE gives SQLITE_IOERR.
    const int primary = code & 0xFF;
    const int system = sqlite3_system_errno(db);
    if ((primary == SQLITE_IOERR || primary == SQLITE_FULL) && (system == EFBIG || fileSizeLimitPassed)) {
        // Cleared once reported, so a later, unrelated I/O error is not blamed on the limit.
        fileSizeLimitPassed = 0;
        return Error("a file reached the largest size this process may write (the file-size limit)", {},
                     SQLITE_FULL);
    }
    if (system != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL))
        text += " (" + std::string(std::strerror(system)) + ")";
    return Error(text, {}, code);
}

[[noreturn]] void failWith(sqlite3* db) {
    // The extended code, so the Error keeps the detailed code rather than only the primary one.
    throw errorOf(db, sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

// By default the kernel kills a process whose write passes its file-size limit, without a word;
// caught, the write fails (EFBIG) and the failure is reported like a full disk.
void reportFileSizeLimitAsFailure() {
#ifdef SIGXFSZ
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        // Only a default handler is replaced; a handler installed elsewhere is left as it is.
        if (sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
        struct sigaction note {};
        note.sa_handler = noteFileSizeLimit;
        sigemptyset(&note.sa_mask);
        sigaction(SIGXFSZ, &note, nullptr);
    });
#endif
}

// SQLite counts its memory under one mutex taken around every allocation, which connections
// working side by side fight over, all the more as the system's library has no lookaside.
// Nothing here reads the count; it can only be turned off before the library starts.
void countNoMemory() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

void CloseDb::operator()(sqlite3* db) const {
    int moved = 0;
    // When the database file was renamed or removed since it was opened, the close is told to skip
    // its checkpoint.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // close_v2 defers the close while statements remain unfinalized instead of failing.
    sqlite3_close_v2(db);
}

namespace {

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK) failWith(db);
}

void exec(sqlite3* db, std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    // sqlite3_exec runs every statement in the text in order; message, when set, is allocated by
    // SQLite and must be freed with sqlite3_free.
    const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // Copied before the free; with no message, SQLite's generic text for the code.
        std::string m = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw errorOf(db, sqlite3_extended_errcode(db), std::move(m));
    }
}

std::int64_t pow10(std::uint8_t scale) {
    std::int64_t f = 1;
    // For scales up to 18, as scaleOf gives, the product fits an int64: 10^18 is below its maximum
    // of about 9.2 * 10^18.
    for (std::uint8_t i = 0; i < scale; ++i) f *= 10;
    return f;
}

bool containsWord(std::string_view declared, std::string_view word) {
    // A substring test on the folded text, so any declared type containing the word matches:
    // "bigint" and "smallint" both contain "int".
    return foldCase(declared).find(word) != std::string::npos;
}

std::uint8_t scaleOf(std::string_view declared) {
    // DECIMAL(p,s) / NUMERIC(p,s); no scale means 0 as on SQL Server.
    const auto comma = declared.find(',');
    if (comma == std::string_view::npos) return 0;
    int s = 0;
    std::string_view rest = declared.substr(comma + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // "DECIMAL(10, 2)" leaves "2)" after the spaces and parses 2; if no digits follow, s stays 0.
    // The clamp keeps the scale within 0 to 18.
    std::from_chars(rest.data(), rest.data() + rest.size(), s);
    return static_cast<std::uint8_t>(std::clamp(s, 0, 18));
}

// Used when neither the declared type nor the callback decided; a NULL or BLOB first value, or no
// row at all, gives Text.
Field fieldFromStorage(std::string name, int storageClass) {
    switch (storageClass) {
        case SQLITE_INTEGER: return {std::move(name), Type::Integer, 0};
        case SQLITE_FLOAT: return {std::move(name), Type::Float, 0};
        default: return {std::move(name), Type::Text, 0};
    }
}

// Decimals are stored in their own units (currency units for money): whole values as integers,
// others as the double nearest to the value at the column's scale, which rounds back exactly.
std::int64_t decimalUnits(sqlite3_stmt* s, int col, int storage, const Field& field) {
    // At scale 2 an integer 12 becomes 1200, and a stored 19.99, whose double times 100 falls just
    // below 1999, rounds back to 1999.
    const std::int64_t factor = pow10(field.scale);
    if (storage == SQLITE_INTEGER) {
        const std::int64_t v = sqlite3_column_int64(s, col);
        // Compares against the limits divided by factor, so the multiplication below cannot
        // overflow.
        if (v > std::numeric_limits<std::int64_t>::max() / factor ||
            v < std::numeric_limits<std::int64_t>::min() / factor)
            throw Error("value out of range for column " + field.name);
        return v * factor;
    }
    if (storage == SQLITE_FLOAT) {
        const double scaled = sqlite3_column_double(s, col) * static_cast<double>(factor);
        // The negated test also rejects NaN; 9.2e18 stays below the int64 limit, so llround cannot
        // overflow.
        if (!(std::fabs(scaled) < 9.2e18)) throw Error("value out of range for column " + field.name);
        return std::llround(scaled);
    }
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    const Decimal d = Decimal::parse({t, static_cast<std::size_t>(sqlite3_column_bytes(s, col))});
    return d.scale > field.scale ? d.roundedTo(field.scale).units : d.rescaled(field.scale).units;
}

void appendValue(Column& column, const Field& field, sqlite3_stmt* s, int col) {
    // The storage class is read first, so a NULL becomes a null entry whatever the field's type.
    const int storage = sqlite3_column_type(s, col);
    if (storage == SQLITE_NULL) {
        column.appendNull();
        return;
    }
    switch (field.type) {
        case Type::Integer: column.appendInt64(sqlite3_column_int64(s, col)); break;
        case Type::Decimal: column.appendInt64(decimalUnits(s, col, storage, field)); break;
        case Type::Float: column.appendReal(sqlite3_column_double(s, col)); break;
        case Type::Date:
        case Type::DateTime: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
            const std::string_view text{t, static_cast<std::size_t>(sqlite3_column_bytes(s, col))};
            if (field.type == Type::Date) {
                // Only the first ten characters are parsed, so anything stored after them is
                // ignored.
                const auto d = Date::parse(text.substr(0, 10));
                if (!d) throw Error("invalid date '" + std::string(text) + "' in column " + field.name);
                column.appendDays(d->days);
            } else {
                const auto d = DateTime::parse(text);
                if (!d)
                    throw Error("invalid date and time '" + std::string(text) + "' in column " + field.name);
                column.appendInt64(d->micros);
            }
            break;
        }
        case Type::Text:
        case Type::Null: {
            // Text and Null fields take the value's text form, whatever its storage class.
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
            column.appendText({t, static_cast<std::size_t>(sqlite3_column_bytes(s, col))});
            break;
        }
    }
}

}  // namespace

std::string_view Statement::text(int col) const {
    // A NULL value gives a null pointer, read here as an empty view. The text is fetched before
    // its byte count, as SQLite requires for the count to match that text.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(get(), col));
    return t ? std::string_view{t, static_cast<std::size_t>(sqlite3_column_bytes(get(), col))}
             : std::string_view{};
}

Statement& Statement::bind(int index, const Value& v) {
    sqlite3_stmt* s = get();
    int rc = SQLITE_OK;
    switch (v.type()) {
        case Type::Null: rc = sqlite3_bind_null(s, index); break;
        case Type::Integer: rc = sqlite3_bind_int64(s, index, v.integer()); break;
        case Type::Decimal: {
            const Decimal d = v.decimal();
            const std::int64_t factor = pow10(d.scale);
            // Whole decimals bind as integers: 1200 units at scale 2 binds 12.
            if (d.units % factor == 0) {
                rc = sqlite3_bind_int64(s, index, d.units / factor);
            } else if (d.units > -(std::int64_t{1} << 53) && d.units < (std::int64_t{1} << 53)) {
                // Both exact as doubles: the quotient is the double nearest to the decimal.
                rc =
                    sqlite3_bind_double(s, index, static_cast<double>(d.units) / static_cast<double>(factor));
            } else {
                // From 2^53 up the units are not exact as a double, so the decimal's text is
                // parsed instead to get the nearest double.
                rc = sqlite3_bind_double(s, index, std::strtod(d.toString().c_str(), nullptr));
            }
            break;
        }
        case Type::Float: rc = sqlite3_bind_double(s, index, v.real()); break;
        case Type::Text:
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so neither the value nor the temporary
            // t below needs to outlive the call.
            rc = sqlite3_bind_text64(s, index, v.text().data(), v.text().size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        case Type::Date:
        case Type::DateTime: {
            const std::string t = v.toString();
            rc = sqlite3_bind_text64(s, index, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
    }
    // A failed bind throws with the connection's message.
    if (rc != SQLITE_OK) failWith(sqlite3_db_handle(s));
    return *this;
}

Statement& Statement::bindAll(const std::vector<Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // failWith never returns, so nothing follows; every code other than ROW and DONE throws.
    failWith(sqlite3_db_handle(get()));
}

void Statement::run(const std::vector<Value>& values) {
    // Reset first, so a statement left part-way by earlier use starts afresh; reset again on both
    // exits so it is not left active or bound between runs.
    reset();
    try {
        bindAll(values);
        while (step()) {
        }
    } catch (...) {
        reset();
        throw;
    }
    reset();
}

void Statement::reset() {
    sqlite3_reset(get());
    // Clearing the bindings as well keeps a value from one run from carrying into the next.
    sqlite3_clear_bindings(get());
}

Connection Connection::open(const std::string& path, bool create) {
    return openWithFlags(path, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0));
}

Connection Connection::openWithFlags(const std::string& path, int flags, const char* vfs) {
    reportFileSizeLimitAsFailure();
    countNoMemory();
    sqlite3* raw = nullptr;
    // NOMUTEX leaves the connection unserialized, so each connection must be used by one thread at
    // a time.
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, vfs);
    Connection c;
    // Held before rc is checked, so a handle opened with an error is still closed when c is
    // destroyed during the throw.
    c.db_.reset(raw);
    if (rc != SQLITE_OK) {
        // A null handle means SQLite could not allocate one, so there is no connection to take a
        // message from.
        if (!raw) throw Error("out of memory");
        c.fail();
    }
    // Return codes become extended codes; errorOf masks them down to the primary code where it
    // needs to.
    sqlite3_extended_result_codes(raw, 1);
    // A double-quoted name that names nothing is an error, not a string: a misspelt column must
    // not turn into a constant that silently changes a filter or a sort.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    return c;
}

void Connection::fail() const {
    failWith(get());
}

void Connection::exec(std::string_view sql) {
    sqlite::exec(get(), sql);
}

Statement Connection::prepare(std::string_view sql, std::string_view* tail) {
    sqlite3_stmt* raw = nullptr;
    const char* end = nullptr;
    check(get(), sqlite3_prepare_v2(get(), sql.data(), static_cast<int>(sql.size()), &raw, &end));
    // end points just past the first statement, so tail gets the unparsed rest: "SELECT 1; SELECT
    // 2" leaves " SELECT 2".
    if (tail) *tail = sql.substr(static_cast<std::size_t>(end - sql.data()));
    return Statement(raw);
}

Statement& StatementCache::get(std::string_view sql,
                               const std::function<Statement(std::string_view)>& prepare) {
    // A linear search over kept_, which runs from most to least recently used.
    auto hit = std::find_if(kept_.begin(), kept_.end(), [&](const auto& k) { return k.first == sql; });
    if (hit == kept_.end()) {
        Statement s = prepare ? prepare(sql) : connection_.prepare(sql);
        // At capacity, the least recently used statement is dropped to make room.
        if (kept_.size() >= capacity_) kept_.pop_back();
        kept_.emplace_front(std::string(sql), std::move(s));
    } else if (hit != kept_.begin()) {
        // A hit moves to the front by relinking, without moving the statement.
        kept_.splice(kept_.begin(), kept_, hit);
    }
    Statement& s = kept_.front().second;
    // Reset on every return, so the caller always gets a statement ready to bind and step.
    s.reset();
    return s;
}

Transaction::Transaction(sqlite3* connection, Kind kind) : c_(connection) {
    // BEGIN IMMEDIATE takes the write lock at once, so a conflict with another writer shows here
    // rather than at the first write.
    exec(c_, kind == Writes ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    // Errors are ignored, since a destructor must not throw; this runs when commit was never
    // called or COMMIT failed.
    if (open_) sqlite3_exec(c_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    exec(c_, "COMMIT");
    // Cleared only after COMMIT succeeds, so a failed commit still rolls back.
    open_ = false;
}

std::optional<Field> fieldFromDeclaredType(std::string name, const char* declared) {
    // An expression column has no declared type.
    if (!declared) return std::nullopt;
    const std::string_view d = declared;
    // Order matters: money comes before decimal, and datetime and timestamp before date, since
    // "datetime" contains "date".
    if (containsWord(d, "money")) return Field{std::move(name), Type::Decimal, Decimal::kMoneyScale};
    if (containsWord(d, "decimal") || containsWord(d, "numeric"))
        return Field{std::move(name), Type::Decimal, scaleOf(d)};
    if (containsWord(d, "int") || containsWord(d, "bit")) return Field{std::move(name), Type::Integer, 0};
    if (containsWord(d, "datetime") || containsWord(d, "timestamp"))
        return Field{std::move(name), Type::DateTime, 0};
    if (containsWord(d, "date")) return Field{std::move(name), Type::Date, 0};
    if (containsWord(d, "real") || containsWord(d, "floa") || containsWord(d, "doub"))
        return Field{std::move(name), Type::Float, 0};
    return Field{std::move(name), Type::Text, 0};
}

// The first row is stepped before the fields are made, so a column with no declared type and no
// callback answer takes that row's storage class; hasRow_ records whether the row exists.
RowReader::RowReader(Statement& stmt, const ComputedType& computed) : stmt_(stmt), hasRow_(stmt.step()) {
    sqlite3_stmt* s = stmt.get();
    const int n = sqlite3_column_count(s);
    fields_.reserve(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
        std::string name = sqlite3_column_name(s, c);
        std::optional<Field> f = fieldFromDeclaredType(name, sqlite3_column_decltype(s, c));
        if (!f && computed) f = computed(name);
        if (!f) f = fieldFromStorage(std::move(name), hasRow_ ? sqlite3_column_type(s, c) : SQLITE_TEXT);
        fields_.push_back(std::move(*f));
    }
}

// Appends up to rows rows, the first of which the constructor already stepped; returns whether
// another row waits.
bool RowReader::read(RecordSetBuilder& into, std::size_t rows) {
    sqlite3_stmt* s = stmt_.get();
    const auto n = fields_.size();
    std::vector<Column*> columns;
    // Column pointers are looked up once per call rather than once per value.
    for (std::size_t c = 0; c < n; ++c) columns.push_back(&into.column(c));
    for (std::size_t r = 0; r < rows && hasRow_; ++r, hasRow_ = stmt_.step()) {
        for (std::size_t c = 0; c < n; ++c) appendValue(*columns[c], fields_[c], s, static_cast<int>(c));
        into.endRow();
    }
    return hasRow_;
}

RecordSet readRecordSet(Statement& stmt, const ComputedType& computed) {
    RowReader reader(stmt, computed);
    RecordSetBuilder builder(reader.fields());
    // With no limit on the batch, the first call reads every row and the loop ends after it.
    while (reader.read(builder, std::numeric_limits<std::size_t>::max())) {
    }
    return builder.finish();
}

}  // namespace db::sqlite
