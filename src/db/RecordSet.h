#pragma once

#include "db/TextColumn.h"
#include "db/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

struct Field {
    std::string name;
    Type type = Type::Text;
    std::uint8_t scale = 0;  // decimals of a Decimal field
};

// One column of a snapshot: typed storage plus a null bitmap.
class Column {
public:
    explicit Column(Type type);

    bool isNull(std::size_t row) const { return (nulls_[row >> 6] >> (row & 63)) & 1U; }
    std::int64_t int64(std::size_t row) const { return words_[row]; }
    double real(std::size_t row) const { return reals_[row]; }
    std::int32_t days(std::size_t row) const { return days_[row]; }
    std::string_view text(std::size_t row) const { return texts_.at(row); }

    void appendNull();
    void appendInt64(std::int64_t v) {
        markPresent();
        words_.push_back(v);
    }
    void appendReal(double v) {
        markPresent();
        reals_.push_back(v);
    }
    void appendDays(std::int32_t v) {
        markPresent();
        days_.push_back(v);
    }
    void appendText(std::string_view v) {
        markPresent();
        texts_.append(v);
    }
    // A text written straight into the column: see TextColumn::appendWritten.
    template <typename Write>
    void appendTextWritten(std::size_t maxBytes, Write write) {
        markPresent();
        texts_.appendWritten(maxBytes, write);
    }

    // Releases what only building needed, and the room the rows did not take.
    void finish();
    std::size_t memoryBytes() const;

private:
    void markPresent() {
        if ((rows_ & 63) == 0) nulls_.push_back(0);
        ++rows_;
    }

    Type type_;
    std::size_t rows_ = 0;
    Buffer<std::uint64_t> nulls_;
    Buffer<std::int64_t> words_;  // Integer, Decimal units, DateTime micros
    Buffer<double> reals_;
    Buffer<std::int32_t> days_;
    TextColumn texts_;
};

class RecordSetBuilder;

// The rows of one result as the server sends them, read a part at a time.
class ResultReader {
public:
    virtual ~ResultReader() = default;
    // The result's fields; asked once, before any row.
    virtual std::vector<Field> fields() = 0;
    // Appends about `rows` rows (whole blocks of the server's); false once the result has ended
    // and the statement is done with, leaving its connection free.
    virtual bool read(RecordSetBuilder& into, std::size_t rows) = 0;
};

// A snapshot: read-only, copies share the rows. A bookmark is a row number and stays valid for
// the life of the snapshot. Most are fetched whole when opened; one opened as arriving holds its
// first rows, and the rest arrive on demand (fetchMore, fetchAll) onto the end, so that the rows
// already read and their bookmarks never change.
class RecordSet {
public:
    using Bookmark = std::uint32_t;

    RecordSet();
    // A snapshot of the reader's result, its first `firstRows` rows read (about: whole blocks).
    // The rest waits in the reader, and `connection` names the connection it occupies.
    static RecordSet arriving(std::unique_ptr<ResultReader> reader, std::size_t firstRows,
                              const void* connection);

    // The rows read so far.
    std::size_t rowCount() const;
    // Whether every row has arrived (or the reading has been stopped).
    bool complete() const;
    // Reads about `rows` more rows; returns complete(). A failure stops the reading, keeps the
    // rows read and throws db::Error.
    bool fetchMore(std::size_t rows);
    void fetchAll();
    // Stops the reading where it stands: the rows read stay, the rest never come.
    void stop();
    // Whether the reading was stopped before its end.
    bool stopped() const;
    // Told when a statement elsewhere reads the rest of the rows (fetchAllArriving), or a closing
    // connection stops them: whoever shows the snapshot then learns that rows came without its
    // asking. Told at most once; an empty function forgets it.
    void whenFinishedElsewhere(std::function<void()> told);

    // Every snapshot still arriving, process-wide. A statement waits for them: a connection with
    // a result half read takes no other statement (SQL Server without MARS), and a half-read
    // result may hold locks that another connection's statement would wait for. So a statement
    // first reads them all to the end; closing a connection stops those on it.
    static void fetchAllArriving();
    static void stopArriving(const void* connection);
    std::size_t fieldCount() const { return table_->fields.size(); }
    const Field& field(std::size_t i) const { return table_->fields.at(i); }
    const std::vector<Field>& fields() const { return table_->fields; }

    // Field names match without regard to letter case.
    std::optional<std::size_t> findField(std::string_view name) const;
    std::size_t fieldIndex(std::string_view name) const;  // throws db::Error when absent

    bool isNull(std::size_t row, std::size_t col) const { return column(col).isNull(row); }
    // Typed reads of a non-null value of a field of that type.
    std::int64_t integer(std::size_t row, std::size_t col) const { return column(col).int64(row); }
    Decimal decimal(std::size_t row, std::size_t col) const {
        return {column(col).int64(row), field(col).scale};
    }
    double real(std::size_t row, std::size_t col) const { return column(col).real(row); }
    std::string_view text(std::size_t row, std::size_t col) const { return column(col).text(row); }
    Date date(std::size_t row, std::size_t col) const { return {column(col).days(row)}; }
    DateTime dateTime(std::size_t row, std::size_t col) const { return {column(col).int64(row)}; }

    Value value(std::size_t row, std::size_t col) const;
    Value value(std::size_t row, std::string_view name) const { return value(row, fieldIndex(name)); }

    // Bytes held by the rows.
    std::size_t memoryBytes() const;

private:
    friend class RecordSetBuilder;
    struct Table {
        std::vector<Field> fields;
        std::vector<std::string> foldedNames;
        std::vector<Column> columns;
        std::size_t rows = 0;
        std::unique_ptr<ResultReader> reader;  // the rest of the rows, while they arrive
        const void* connection = nullptr;
        bool stopped = false;
        std::function<void()> finishedElsewhere;
    };
    explicit RecordSet(std::shared_ptr<Table> table) : table_(std::move(table)) {}
    const Column& column(std::size_t col) const { return table_->columns[col]; }
    static void finishColumns(Table& table);
    static void tellFinishedElsewhere(Table& table);
    static std::vector<std::weak_ptr<Table>>& arrivingTables();

    std::shared_ptr<Table> table_;
};

// Fills a snapshot row by row: one append per field, in field order, then endRow().
class RecordSetBuilder {
public:
    explicit RecordSetBuilder(std::vector<Field> fields);

    const std::vector<Field>& fields() const { return table_->fields; }
    Column& column(std::size_t col) { return table_->columns[col]; }
    void append(std::size_t col, const Value& v);  // converts to the field's type or throws
    void endRow() { ++table_->rows; }
    RecordSet finish();

private:
    friend class RecordSet;
    // Appends to the rows of an arriving snapshot.
    explicit RecordSetBuilder(std::shared_ptr<RecordSet::Table> table) : table_(std::move(table)) {}

    std::shared_ptr<RecordSet::Table> table_;
};

}  // namespace db
