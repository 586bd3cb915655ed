/*
 * Stores snapshot rows column by column and fills them, either whole or as they arrive. Each
 * Column keeps typed buffers plus a bitmap with one bit per row, set for null. RecordSetBuilder
 * appends values field by field and counts rows, and finish() trims the buffers. An arriving
 * snapshot keeps its ResultReader in the shared Table and is listed by weak pointer in a
 * process-wide list. fetchMore appends through a builder on that same Table, and fetchAllArriving
 * or stopArriving drains or stops the listed tables before another statement uses a connection.
 */
#include "db/RecordSet.h"

#include "db/Error.h"
#include "db/Names.h"

#include <algorithm>
#include <exception>

namespace db {

Column::Column(Type type) : type_(type) {}

void Column::appendNull() {
    // A new word of null bits starts at rows 0, 64, 128 and so on; row 70 sets bit 6 of word 1.
    if ((rows_ & 63) == 0) nulls_.push_back(0);
    nulls_.set(rows_ >> 6, nulls_[rows_ >> 6] | std::uint64_t{1} << (rows_ & 63));
    ++rows_;
    // Keep the row's slot so that storage stays indexed by row.
    switch (type_) {
        case Type::Integer:
        case Type::Decimal:
        // Integer, Decimal units and DateTime micros share the int64 words, so all three need a
        // placeholder here.
        case Type::DateTime: words_.push_back(0); break;
        case Type::Float: reals_.push_back(0); break;
        case Type::Date: days_.push_back(0); break;
        case Type::Text:
        case Type::Null: texts_.append({}); break;
    }
}

void Column::finish() {
    // Each buffer is trimmed to its size, and only the buffers used by the column's type hold
    // anything.
    nulls_.shrinkToFit();
    words_.shrinkToFit();
    reals_.shrinkToFit();
    days_.shrinkToFit();
    texts_.finish();
}

std::size_t Column::memoryBytes() const {
    return nulls_.memoryBytes() + words_.memoryBytes() + reals_.memoryBytes() + days_.memoryBytes() +
           texts_.memoryBytes();
}

RecordSet::RecordSet() : table_(std::make_shared<Table>()) {}

RecordSet RecordSet::arriving(std::unique_ptr<ResultReader> reader, std::size_t firstRows,
                              const void* connection) {
    RecordSetBuilder builder(reader->fields());
    RecordSet records(builder.table_);
    records.table_->reader = std::move(reader);
    records.table_->connection = connection;
    records.fetchMore(firstRows);
    // Only a snapshot with rows still to come is listed. Expired entries are pruned at the same
    // time, so the list does not keep the entries of snapshots that are gone.
    if (!records.complete()) {
        auto& all = arrivingTables();
        all.erase(std::remove_if(all.begin(), all.end(), [](const auto& t) { return t.expired(); }), all.end());
        all.push_back(records.table_);
    }
    return records;
}

std::vector<std::weak_ptr<RecordSet::Table>>& RecordSet::arrivingTables() {
    // Single-threaded, as the windows that read them.
    static std::vector<std::weak_ptr<Table>> all;
    return all;
}

std::size_t RecordSet::rowCount() const {
    return table_->rows;
}

bool RecordSet::complete() const {
    return !table_->reader;
}

void RecordSet::finishColumns(Table& table) {
    table.reader.reset();
    for (Column& c : table.columns) c.finish();
}

bool RecordSet::fetchMore(std::size_t rows) {
    Table& table = *table_;
    if (!table.reader) return true;
    try {
        RecordSetBuilder builder(table_);
        // read returns false at the end of the result. Dropping the reader then frees the
        // connection and makes complete() true.
        if (!table.reader->read(builder, rows)) finishColumns(table);
    } catch (...) {
        // On failure the reader is dropped and the columns trimmed. The rows read so far stay, and
        // the snapshot then reads as complete.
        finishColumns(table);
        throw;
    }
    return complete();
}

void RecordSet::fetchAll() {
    // Reads in parts of 65536 rows until the snapshot is complete.
    while (!fetchMore(std::size_t{1} << 16)) {
    }
}

void RecordSet::stop() {
    if (!table_->reader) return;
    // The snapshot is marked stopped before its reader is dropped, so stopped() tells a cut-short
    // snapshot from one that reached its end, though both are complete().
    table_->stopped = true;
    finishColumns(*table_);
}

bool RecordSet::stopped() const {
    return table_->stopped;
}

void RecordSet::whenFinishedElsewhere(std::function<void()> told) {
    table_->finishedElsewhere = std::move(told);
}

void RecordSet::tellFinishedElsewhere(Table& table) {
    // The callback is moved out and cleared before it runs, so it runs at most once.
    if (auto told = std::move(table.finishedElsewhere)) {
        table.finishedElsewhere = nullptr;
        told();
    }
}

void RecordSet::fetchAllArriving() {
    std::vector<std::weak_ptr<Table>> all;
    // The list is taken and left empty. Every table in it is then either read to its end or has
    // had its reader dropped by a failure, so none of them needs to stay listed.
    all.swap(arrivingTables());
    std::exception_ptr failure;
    for (const auto& t : all) {
        if (const auto table = t.lock(); table && table->reader) {
            try {
                RecordSet(table).fetchAll();
            } catch (...) {
                // Only the first failure is kept. The remaining tables are still read and told,
                // and that failure is thrown afterwards.
                if (!failure) failure = std::current_exception();
            }
            tellFinishedElsewhere(*table);
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void RecordSet::stopArriving(const void* connection) {
    for (const auto& t : arrivingTables())
        if (const auto table = t.lock(); table && table->connection == connection && table->reader) {
            RecordSet(table).stop();
            tellFinishedElsewhere(*table);
        }
}

std::optional<std::size_t> RecordSet::findField(std::string_view name) const {
    const std::string folded = foldCase(name);
    const auto& names = table_->foldedNames;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == folded) return i;
    return std::nullopt;
}

std::size_t RecordSet::fieldIndex(std::string_view name) const {
    if (auto i = findField(name)) return *i;
    throw Error("Item not found in this collection: " + std::string(name));
}

Value RecordSet::value(std::size_t row, std::size_t col) const {
    if (row >= rowCount() || col >= fieldCount()) throw Error("No current record.");
    // A null comes back as an empty Value before the field type is consulted.
    if (isNull(row, col)) return {};
    switch (field(col).type) {
        case Type::Integer: return integer(row, col);
        case Type::Decimal: return decimal(row, col);
        case Type::Float: return real(row, col);
        case Type::Date: return date(row, col);
        case Type::DateTime: return dateTime(row, col);
        case Type::Text:
        case Type::Null: return std::string(text(row, col));
    }
    return {};
}

std::size_t RecordSet::memoryBytes() const {
    std::size_t total = 0;
    for (const Column& c : table_->columns) total += c.memoryBytes();
    return total;
}

// Names are folded once here, so findField compares folded strings without folding every field
// name on each lookup.
RecordSetBuilder::RecordSetBuilder(std::vector<Field> fields) : table_(std::make_shared<RecordSet::Table>()) {
    for (const Field& f : fields) {
        table_->foldedNames.push_back(foldCase(f.name));
        table_->columns.emplace_back(f.type);
    }
    table_->fields = std::move(fields);
}

void RecordSetBuilder::append(std::size_t col, const Value& v) {
    Column& c = column(col);
    if (v.isNull()) {
        c.appendNull();
        return;
    }
    const Field& f = table_->fields[col];
    switch (f.type) {
        case Type::Integer: c.appendInt64(v.integer()); break;
        // The value is rescaled to the field's scale and only its units are stored; decimal()
        // pairs them with that scale again on read.
        case Type::Decimal: c.appendInt64(v.decimal().rescaled(f.scale).units); break;
        case Type::Float: c.appendReal(v.real()); break;
        case Type::Date: c.appendDays(v.date().days); break;
        case Type::DateTime: c.appendInt64(v.dateTime().micros); break;
        case Type::Text:
        case Type::Null: c.appendText(v.text()); break;
    }
}

RecordSet RecordSetBuilder::finish() {
    for (Column& c : table_->columns) c.finish();
    return RecordSet(std::move(table_));
}

}  // namespace db
