#pragma once

#include "db/RecordSet.h"
#include "db/Value.h"

#include <sqlite3.h>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Thin ownership of SQLite handles for the embedded server. Failures are db::Error with the
// engine's message text (and the system's reason for a failing file) and SQLite's extended
// result code as the native code.
namespace db::sqlite {

// A connection whose file was replaced by another meanwhile closes without a checkpoint, which
// would copy its log into the new file and remove the files beside the path, the new file's.
struct CloseDb {
    void operator()(sqlite3* db) const;
};
struct FinalizeStmt {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* s) : stmt_(s) {}

    sqlite3_stmt* get() const { return stmt_.get(); }
    explicit operator bool() const { return stmt_ != nullptr; }

    // Binds by 1-based index, as SQLite counts. A decimal binds as the number it is (currency
    // units for money): an integer when whole, else the double nearest to it.
    Statement& bind(int index, const Value& v);
    Statement& bindAll(const std::vector<Value>& values);
    // One step: true while a row is available.
    bool step();
    void reset();
    // Binds the values, steps to the end and resets, also after a failure, so that the statement
    // holds no lock and is ready for its next values.
    void run(const std::vector<Value>& values);

    int columnCount() const { return sqlite3_column_count(get()); }
    bool isNull(int col) const { return sqlite3_column_type(get(), col) == SQLITE_NULL; }
    std::int64_t integer(int col) const { return sqlite3_column_int64(get(), col); }
    std::string_view text(int col) const;

private:
    std::unique_ptr<sqlite3_stmt, FinalizeStmt> stmt_;
};

class Connection {
public:
    // Opens an existing file read-write, or creates it when create is set.
    static Connection open(const std::string& path, bool create);
    // SQLITE_OPEN_* flags; with SQLITE_OPEN_URI the path may be a file: URI. vfs: SQLite's name of
    // the file access to use, its default when null.
    static Connection openWithFlags(const std::string& path, int flags, const char* vfs = nullptr);

    sqlite3* get() const { return db_.get(); }

    void exec(std::string_view sql);  // may hold several statements; no rows
    Statement prepare(std::string_view sql, std::string_view* tail = nullptr);
    long long changes() const { return sqlite3_changes64(get()); }
    [[noreturn]] void fail() const;

private:
    std::unique_ptr<sqlite3, CloseDb> db_;
};

// Statements kept prepared for reuse by their text, the most recently used first; beyond
// `capacity` the least recently used is finalized. A statement handed out is reset and unbound.
class StatementCache {
public:
    StatementCache(Connection& connection, std::size_t capacity)
        : connection_(connection), capacity_(capacity) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Prepares the text (one statement) at its first use, with `prepare` when given; throws as
    // Connection::prepare.
    Statement& get(std::string_view sql, const std::function<Statement(std::string_view)>& prepare = {});

private:
    Connection& connection_;
    std::size_t capacity_;
    std::list<std::pair<std::string, Statement>> kept_;
};

// Rolls back in its destructor unless committed. A writer's takes the write lock at once
// (IMMEDIATE), so two writers queue up instead of deadlocking on the upgrade; a reader's holds one
// snapshot from its first read to its end.
class Transaction {
public:
    enum Kind { Writes, Reads };
    explicit Transaction(sqlite3* connection, Kind kind = Writes);
    explicit Transaction(Connection& c, Kind kind = Writes) : Transaction(c.get(), kind) {}
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    sqlite3* c_;
    bool open_ = true;
};

// Type of a result column: from its declared type when the column comes straight from a table,
// else whatever the hook says for that column name (computed columns of views), else the storage
// class of the first value.
std::optional<Field> fieldFromDeclaredType(std::string name, const char* declared);
using ComputedType = std::function<std::optional<Field>(std::string_view name)>;

// Reads the statement's rows a part at a time; its first step happens at once, as the fields'
// types may come from the first row. Money and decimals are stored as numbers in their own units,
// rounded to their scale (money to 4 places); dates and date-times as ISO texts.
class RowReader final : public ResultReader {
public:
    RowReader(Statement& stmt, const ComputedType& computed = {});
    std::vector<Field> fields() override { return fields_; }
    bool read(RecordSetBuilder& into, std::size_t rows) override;

private:
    Statement& stmt_;
    bool hasRow_;
    std::vector<Field> fields_;
};

// Steps the statement to its end and returns its rows (see RowReader).
RecordSet readRecordSet(Statement& stmt, const ComputedType& computed = {});

}  // namespace db::sqlite
