/*
 * Reads an ODBC result set into a RecordSetBuilder. describeColumns turns each column description
 * into a ColumnPlan. RowFetcher owns those plans and a BlockReader, which binds the leading
 * bindable columns as arrays, sets the rowset size and the fetched-count and status pointers, and
 * on destruction unbinds the columns and clears those pointers. Each fetch pulls whole rowsets
 * with SQLFetch and converts every cell through append; columns from the first long one onward are
 * read per row with SQLGetData, long texts in pieces. fetchAll repeats fetch until the result runs
 * out.
 */
#include "db/odbc/Fetch.h"

#include "db/Error.h"
#include "db/odbc/Diagnostics.h"
#include "db/odbc/Utf16.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace db::odbc {
namespace {

// 4 MiB of bound cells and indicators per block; blockRowsFor divides it by one row's bytes.
constexpr std::size_t kBlockBytes = std::size_t{4} << 20;
constexpr std::size_t kMinBlockRows = 16;
constexpr std::size_t kMaxBlockRows = 1024;
// Wide characters per SQLGetData call for a long text, terminator included.
constexpr std::size_t kPieceUnits = 8192;

void setAttribute(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value) {
    check(SQLSetStmtAttr(statement, attribute, value, 0), SQL_HANDLE_STMT, statement, "SQLSetStmtAttr");
}

// The driver may settle on fewer rows than asked for.
std::size_t useBlockRows(SQLHSTMT statement, std::size_t wanted) {
    setAttribute(statement, SQL_ATTR_ROW_ARRAY_SIZE, integerAttribute(wanted));
    SQLULEN granted = 0;
    check(SQLGetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, &granted, 0, nullptr), SQL_HANDLE_STMT,
          statement, "SQLGetStmtAttr");
    // A driver reporting 0 still gets one row, and nothing above the request is kept, since the
    // buffers and the status array are sized from this value.
    return std::clamp<std::size_t>(granted, 1, wanted);
}

std::size_t blockRowsFor(const std::vector<ColumnPlan>& plans) {
    std::size_t rowBytes = 0;
    for (const ColumnPlan& p : plans) {
        // A column with no cell size cannot be bound, so rows come one at a time and SQLGetData
        // reads the single current row.
        if (p.cellBytes == 0) return 1;
        rowBytes += p.cellBytes + sizeof(SQLLEN);
    }
    // Example with an 8-byte SQLLEN: a BIGINT of 8 bytes and a text cell of 202 bytes make 226
    // bytes a row; 4 MiB / 226 is about 18558, clamped to 1024. A single 1 MiB cell gives 3,
    // raised to 16.
    return std::clamp(kBlockBytes / std::max<std::size_t>(rowBytes, 1), kMinBlockRows, kMaxBlockRows);
}

[[noreturn]] void tooLong(const Field& field) {
    throw Error("the value of column '" + field.name + "' is longer than its declared size");
}

template <typename T>
T load(const std::byte* cell) {
    T value;
    std::memcpy(&value, cell, sizeof value);
    return value;
}

// UTF-16 text converted straight into the column's arena.
void appendWide(Column& out, const SQLWCHAR* units, std::size_t count) {
    // The reservation is the worst case of kMaxUtf8PerUnit bytes per UTF-16 unit; the callback
    // returns writeUtf8's result, the bytes it wrote.
    out.appendTextWritten(count * kMaxUtf8PerUnit, [&](char* to) { return writeUtf8(to, units, count); });
}

void append(Column& out, const ColumnPlan& plan, const std::byte* cell, SQLLEN length) {
    if (length == SQL_NULL_DATA) {
        out.appendNull();
        return;
    }
    switch (plan.field.type) {
        case Type::Integer: out.appendInt64(load<SQLBIGINT>(cell)); break;
        case Type::Float: out.appendReal(load<double>(cell)); break;
        case Type::Decimal: {
            // A decimal arrives as character digits plus a terminator, so a length equal to the
            // cell leaves no room and means truncation, as does SQL_NO_TOTAL.
            if (length == SQL_NO_TOTAL || static_cast<std::size_t>(length) >= plan.cellBytes)
                tooLong(plan.field);
            const std::string_view digits(reinterpret_cast<const char*>(cell),
                                          static_cast<std::size_t>(length));
            // The digits are parsed, rescaled to the column's scale, and stored as the scaled
            // integer units.
            out.appendInt64(Decimal::parse(digits).rescaled(plan.field.scale).units);
            break;
        }
        case Type::Date: {
            const auto d = load<SQL_DATE_STRUCT>(cell);
            out.appendDays(Date::fromYmd(d.year, d.month, d.day).days);
            break;
        }
        case Type::DateTime: {
            const auto t = load<SQL_TIMESTAMP_STRUCT>(cell);
            // The ODBC fraction is in nanoseconds; dividing by 1000 keeps microseconds and drops
            // the rest.
            out.appendInt64(DateTime::fromParts(t.year, t.month, t.day, t.hour, t.minute, t.second,
                                                static_cast<int>(t.fraction / 1000))
                                .micros);
            break;
        }
        case Type::Text:
        case Type::Null: {
            // Length is in bytes and the cell must also hold a two-byte terminator, so a 202-byte
            // cell accepts at most 200 bytes, 100 units.
            if (length == SQL_NO_TOTAL ||
                static_cast<std::size_t>(length) > plan.cellBytes - sizeof(SQLWCHAR))
                tooLong(plan.field);
            appendWide(out, reinterpret_cast<const SQLWCHAR*>(cell),
                       static_cast<std::size_t>(length) / sizeof(SQLWCHAR));
            break;
        }
    }
}

// Reads a long text in pieces; false for null.
bool readLongText(SQLHSTMT statement, SQLUSMALLINT column, std::vector<SQLWCHAR>& piece,
                  std::vector<SQLWCHAR>& whole) {
    whole.clear();
    const auto pieceBytes = static_cast<SQLLEN>(piece.size() * sizeof(SQLWCHAR));
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_WCHAR, piece.data(), pieceBytes, &length);
        // SQL_NO_DATA after the final piece ends the text as it stands.
        if (rc == SQL_NO_DATA) return true;
        check(rc, SQL_HANDLE_STMT, statement, "SQLGetData");
        if (length == SQL_NULL_DATA) return false;
        // A piece is the last when the driver states a total below the buffer. Otherwise the
        // buffer is full less its terminator, so piece.size() - 1 units are kept and the loop asks
        // again. Example: a 10000-unit text first yields 8191 units, then reports 3618 bytes and
        // ends with 1809.
        const bool complete = length != SQL_NO_TOTAL && length < pieceBytes;
        const std::size_t units =
            complete ? static_cast<std::size_t>(length) / sizeof(SQLWCHAR) : piece.size() - 1;
        whole.insert(whole.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(units));
        if (complete) return true;
    }
}

}  // namespace

// Reads one result block by block. The columns before the first long one are bound to arrays
// of the block's rows; the others get one cell each, filled by SQLGetData row by row.
class BlockReader {
public:
    // Members initialize in declaration order: firstUnbound_ is the first column with no cell size
    // (plans.size() if none), and status_ and the buffers are sized from the granted blockRows_.
    BlockReader(SQLHSTMT statement, const std::vector<ColumnPlan>& plans)
        : statement_(statement),
          plans_(plans),
          firstUnbound_(static_cast<std::size_t>(
              std::find_if(plans.begin(), plans.end(), [](const ColumnPlan& p) { return p.cellBytes == 0; }) -
              plans.begin())),
          blockRows_(useBlockRows(statement, blockRowsFor(plans))),
          status_(blockRows_),
          cells_(plans.size()),
          piece_(firstUnbound_ < plans.size() ? kPieceUnits : 0),
          unbinder_(statement) {
        for (std::size_t c = 0; c < plans.size(); ++c) {
            // Columns from firstUnbound_ on need one cell, refilled row by row; a long column's
            // cell has no bytes.
            const std::size_t rows = c < firstUnbound_ ? blockRows_ : 1;
            cells_[c].bytes.resize(plans[c].cellBytes * rows);
            cells_[c].lengths.resize(rows);
        }
        setAttribute(statement, SQL_ATTR_ROW_BIND_TYPE, integerAttribute(SQL_BIND_BY_COLUMN));
        // The driver writes fetched_ and status_ on every SQLFetch, so the reader must keep one
        // address and is not copyable.
        setAttribute(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_);
        setAttribute(statement, SQL_ATTR_ROW_STATUS_PTR, status_.data());
        // Only columns before firstUnbound_ are bound, each to blockRows_ cells of cellBytes with
        // one indicator per row.
        for (std::size_t c = 0; c < firstUnbound_; ++c)
            check(SQLBindCol(statement, static_cast<SQLUSMALLINT>(c + 1), plans[c].cType,
                             cells_[c].bytes.data(), static_cast<SQLLEN>(plans[c].cellBytes),
                             cells_[c].lengths.data()),
                  SQL_HANDLE_STMT, statement, "SQLBindCol");
    }

    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // Fetches the next block; 0 rows at the end of the result.
    std::size_t nextBlock() {
        const SQLRETURN rc = SQLFetch(statement_);
        if (rc == SQL_NO_DATA) return 0;
        check(rc, SQL_HANDLE_STMT, statement_, "SQLFetch");
        return fetched_;
    }

    void appendRow(std::size_t row, RecordSetBuilder& builder) {
        // A row the driver flagged as failed throws its diagnostics rather than adding a partial
        // row.
        if (status_[row] == SQL_ROW_ERROR) throw diagnosticsError(SQL_HANDLE_STMT, statement_, "SQLFetch");
        for (std::size_t c = 0; c < plans_.size(); ++c) {
            const ColumnPlan& plan = plans_[c];
            Cells& cell = cells_[c];
            const auto number = static_cast<SQLUSMALLINT>(c + 1);
            // Columns go in ascending order, which SQLGetData needs for those after the last bound
            // one.
            if (c < firstUnbound_) {
                append(builder.column(c), plan, cell.bytes.data() + row * plan.cellBytes, cell.lengths[row]);
            } else if (plan.cellBytes > 0) {
                // A sized column after the first long one is read into its single cell and
                // converted like a bound cell.
                check(SQLGetData(statement_, number, plan.cType, cell.bytes.data(),
                                 static_cast<SQLLEN>(plan.cellBytes), cell.lengths.data()),
                      SQL_HANDLE_STMT, statement_, "SQLGetData");
                append(builder.column(c), plan, cell.bytes.data(), cell.lengths[0]);
            } else if (readLongText(statement_, number, piece_, whole_)) {
                appendWide(builder.column(c), whole_.data(), whole_.size());
            } else {
                builder.column(c).appendNull();
            }
        }
        builder.endRow();
    }

private:
    struct Cells {
        std::vector<std::byte> bytes;
        std::vector<SQLLEN> lengths;
    };

    // The statement must not keep pointers into buffers that go away with the reader, even when
    // binding fails halfway.
    class Unbinder {
    public:
        explicit Unbinder(SQLHSTMT statement) : statement_(statement) {}
        Unbinder(const Unbinder&) = delete;
        Unbinder& operator=(const Unbinder&) = delete;
        ~Unbinder() {
            SQLFreeStmt(statement_, SQL_UNBIND);
            SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
            SQLSetStmtAttr(statement_, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        }

    private:
        SQLHSTMT statement_;
    };

    SQLHSTMT statement_;
    const std::vector<ColumnPlan>& plans_;
    std::size_t firstUnbound_;
    std::size_t blockRows_;
    SQLULEN fetched_ = 0;
    std::vector<SQLUSMALLINT> status_;
    std::vector<Cells> cells_;
    std::vector<SQLWCHAR> piece_;
    std::vector<SQLWCHAR> whole_;
    Unbinder unbinder_;  // last, so that it ends first
};

std::vector<ColumnPlan> describeColumns(SQLHSTMT statement, SQLSMALLINT count) {
    std::vector<ColumnPlan> plans;
    plans.reserve(static_cast<std::size_t>(count));
    std::vector<SQLWCHAR> name(256);
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(count); ++c) {
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        auto describe = [&] {
            return SQLDescribeColW(statement, c, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                   &nameLength, &sqlType, &size, &digits, &nullable);
        };
        SQLRETURN rc = describe();
        // nameLength counts characters without terminator, so a 300-character name comes back cut
        // to 255 and is read again into 301.
        if (succeeded(rc) && static_cast<std::size_t>(nameLength) >= name.size()) {
            name.resize(static_cast<std::size_t>(nameLength) + 1);
            rc = describe();
        }
        check(rc, SQL_HANDLE_STMT, statement, "SQLDescribeCol");
        plans.push_back(
            planColumn(toUtf8(name.data(), static_cast<std::size_t>(nameLength)), sqlType, size, digits));
    }
    return plans;
}

// plans_ is initialized before reader_, which keeps a reference to it; the reader sits on the heap
// so the addresses the driver writes into stay put.
RowFetcher::RowFetcher(SQLHSTMT statement, std::vector<ColumnPlan> plans)
    : plans_(std::move(plans)), reader_(std::make_unique<BlockReader>(statement, plans_)) {}

RowFetcher::~RowFetcher() = default;

std::vector<Field> RowFetcher::fields() const {
    std::vector<Field> fields;
    for (const ColumnPlan& p : plans_) fields.push_back(p.field);
    return fields;
}

bool RowFetcher::fetch(RecordSetBuilder& into, std::size_t rows) {
    for (std::size_t read = 0; read < rows;) {
        const std::size_t block = reader_->nextBlock();
        // An exhausted result returns false even if earlier blocks of this call appended rows.
        if (block == 0) return false;
        for (std::size_t r = 0; r < block; ++r) reader_->appendRow(r, into);
        read += block;
    }
    return true;
}

RecordSet fetchAll(SQLHSTMT statement, const std::vector<ColumnPlan>& plans) {
    RowFetcher fetcher(statement, plans);
    RecordSetBuilder builder(fetcher.fields());
    // With no reachable limit, each fetch returns only at the result's end, so the loop body stays
    // empty.
    while (fetcher.fetch(builder, std::numeric_limits<std::size_t>::max())) {
    }
    return builder.finish();
}

}  // namespace db::odbc
