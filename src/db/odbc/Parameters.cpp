/*
 * Binds a batch of parameter rows to a statement's markers as column-wise arrays. For each marker,
 * shapeOf scans the rows to settle one C type, SQL type, size, decimal digits and cell width. fill
 * then writes each value into its cell and returns its indicator. BoundParameters computes every
 * shape before binding, fills the arrays, sets the parameter-set size for more than one row and
 * binds each marker. Its destructor resets the parameters and the set size. describeMarkers
 * supplies the server's text types, which shapeOf prefers.
 */
#include "db/odbc/Parameters.h"

#include "db/Error.h"
#include "db/odbc/Diagnostics.h"
#include "db/odbc/Utf16.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace db::odbc {
namespace {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000;
// An int64 of units has at most 19 digits.
constexpr SQLULEN kDecimalPrecision = 19;
// The fixed size of a text that no description sizes: SQL Server's longest VARCHAR and NVARCHAR
// short of MAX.
constexpr std::size_t kFixedText = 8000;
constexpr std::size_t kFixedWideText = 4000;

SQL_TIMESTAMP_STRUCT timestampOf(DateTime t) {
    std::int64_t days = t.micros / kMicrosPerDay;
    std::int64_t micros = t.micros % kMicrosPerDay;
    // Splitting must floor, not truncate: -1 microsecond gives days -1 and micros 86399999999, the
    // last microsecond of the day before.
    if (micros < 0) {
        micros += kMicrosPerDay;
        --days;
    }
    int year = 0, month = 0, day = 0;
    Date{static_cast<std::int32_t>(days)}.toYmd(year, month, day);
    const std::int64_t seconds = micros / 1'000'000;
    SQL_TIMESTAMP_STRUCT out{};
    out.year = static_cast<SQLSMALLINT>(year);
    out.month = static_cast<SQLUSMALLINT>(month);
    out.day = static_cast<SQLUSMALLINT>(day);
    out.hour = static_cast<SQLUSMALLINT>(seconds / 3600);
    out.minute = static_cast<SQLUSMALLINT>(seconds / 60 % 60);
    out.second = static_cast<SQLUSMALLINT>(seconds % 60);
    // ODBC fractions are nanoseconds, so microseconds are multiplied by 1000.
    out.fraction = static_cast<SQLUINTEGER>(micros % 1'000'000 * 1000);
    return out;
}

SQL_DATE_STRUCT dateOf(Date d) {
    int year = 0, month = 0, day = 0;
    d.toYmd(year, month, day);
    return {static_cast<SQLSMALLINT>(year), static_cast<SQLUSMALLINT>(month), static_cast<SQLUSMALLINT>(day)};
}

// How one marker's values cross: their C and SQL types, and the bytes of one cell.
struct Shape {
    // The defaults describe a marker whose values are all null: a one-byte VARCHAR over a
    // character buffer, each indicator SQL_NULL_DATA.
    Type type = Type::Null;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    std::size_t width = 1;
};

bool isText(SQLSMALLINT sqlType) {
    switch (sqlType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR: return true;
        default: return false;
    }
}

bool plainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The shape that holds every value of the marker: the widest text, the most decimals.
Shape shapeOf(const ParameterRows& rows, std::size_t first, std::size_t end, std::size_t marker,
              const std::optional<TextMarker>& described) {
    Shape s;
    std::size_t units = 0;
    bool ascii = true;
    for (std::size_t r = first; r < end; ++r) {
        const Value& v = rows[r][marker];
        // Nulls carry no type, so the first non-null value sets it and every later one must match.
        if (v.isNull()) continue;
        if (s.type != Type::Null && v.type() != s.type)
            throw Error("The values of parameter " + std::to_string(marker + 1) +
                        " are not all of one type: row " + std::to_string(r + 1) + " differs.");
        s.type = v.type();
        switch (s.type) {
            // As its exact digits in text: binary floating point would round money.
            case Type::Decimal:
                s.digits = std::max<SQLSMALLINT>(s.digits, v.decimal().scale);
                units = std::max(units, v.decimal().toString().size());
                break;
            case Type::Text:
                // Text length is counted in UTF-16 units, without toWide's terminator.
                units = std::max(units, toWide(v.text()).size() - 1);
                ascii = ascii && plainAscii(v.text());
                break;
            // Milliseconds where they suffice, as SQL Server's datetime keeps them; else micro.
            case Type::DateTime:
                // One value with sub-millisecond digits switches the whole marker to six
                // fractional digits.
                if (v.dateTime().micros % 1000 != 0) s.digits = 6;
                break;
            default: break;
        }
    }
    switch (s.type) {
        case Type::Null: break;
        case Type::Integer:
            s.cType = SQL_C_SBIGINT;
            s.sqlType = SQL_BIGINT;
            s.width = sizeof(SQLBIGINT);
            break;
        case Type::Float:
            s.cType = SQL_C_DOUBLE;
            s.sqlType = SQL_DOUBLE;
            s.width = sizeof(double);
            break;
        case Type::Decimal:
            // The C type stays SQL_C_CHAR, so decimals cross as their digit text.
            s.sqlType = SQL_DECIMAL;
            s.size = kDecimalPrecision;
            // Room for a point added when a value is rescaled to the most decimals.
            s.width = units + static_cast<std::size_t>(s.digits) + 2;
            break;
        case Type::Text:
            s.cType = SQL_C_WCHAR;
            if (described) {
                s.sqlType = described->sqlType;
                // The described size widens to the longest value, and to 1 when both are 0.
                s.size = std::max<SQLULEN>({described->size, units, 1});
            } else if (ascii) {
                // Above 8000 units a text goes as the long type; up to 8000 the size stays 8000,
                // whatever the values' lengths.
                s.sqlType = units > kFixedText ? SQL_LONGVARCHAR : SQL_VARCHAR;
                s.size = std::max(units, kFixedText);
            } else {
                s.sqlType = units > kFixedWideText ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                s.size = std::max(units, kFixedWideText);
            }
            // Each cell leaves room for a terminator, though the indicator, not a terminator,
            // gives the value's length.
            s.width = (units + 1) * sizeof(SQLWCHAR);
            break;
        case Type::Date:
            s.cType = SQL_C_TYPE_DATE;
            s.sqlType = SQL_TYPE_DATE;
            s.size = 10;
            s.width = sizeof(SQL_DATE_STRUCT);
            break;
        case Type::DateTime:
            s.cType = SQL_C_TYPE_TIMESTAMP;
            s.sqlType = SQL_TYPE_TIMESTAMP;
            // Three fractional digits unless a value needed six; the size is the 20 characters of
            // "yyyy-mm-dd hh:mm:ss." plus those digits, 23 or 26.
            s.digits = s.digits == 6 ? 6 : 3;
            s.size = static_cast<SQLULEN>(20 + s.digits);
            s.width = sizeof(SQL_TIMESTAMP_STRUCT);
            break;
    }
    return s;
}

template <typename T>
SQLLEN store(std::byte* cell, const T& value) {
    std::memcpy(cell, &value, sizeof value);
    return 0;
}

// Writes the value into its cell; returns the indicator: its bytes for texts, else 0.
SQLLEN fill(std::byte* cell, const Value& v, const Shape& s) {
    switch (s.type) {
        case Type::Integer: return store(cell, static_cast<SQLBIGINT>(v.integer()));
        case Type::Float: return store(cell, v.real());
        case Type::Decimal: {
            // Every decimal is rescaled to the marker's common scale, so all cells carry the same
            // digits after the point.
            const std::string digits = v.decimal().rescaled(static_cast<std::uint8_t>(s.digits)).toString();
            std::memcpy(cell, digits.data(), digits.size());
            return static_cast<SQLLEN>(digits.size());
        }
        case Type::Text: {
            const WideText wide = toWide(v.text());
            // The indicator is the byte count without terminator, so no terminator is written.
            const std::size_t bytes = (wide.size() - 1) * sizeof(SQLWCHAR);
            std::memcpy(cell, wide.data(), bytes);
            return static_cast<SQLLEN>(bytes);
        }
        case Type::Date: return store(cell, dateOf(v.date()));
        case Type::DateTime: return store(cell, timestampOf(v.dateTime()));
        case Type::Null: break;
    }
    return 0;
}

}  // namespace

DescribedMarkers describeMarkers(SQLHSTMT statement, SQLSMALLINT markers) {
    // A negative marker count yields an empty list.
    DescribedMarkers out(static_cast<std::size_t>(std::max<SQLSMALLINT>(markers, 0)));
    for (SQLUSMALLINT m = 1; m <= out.size(); ++m) {
        SQLSMALLINT type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        // A failing SQLDescribeParam is no error; the marker simply stays undescribed.
        if (succeeded(SQLDescribeParam(statement, m, &type, &size, &digits, &nullable)) && isText(type))
            out[m - 1] = TextMarker{type, size};
    }
    return out;
}

BoundParameters::BoundParameters(SQLHSTMT statement, const ParameterRows& rows, std::size_t first,
                                 std::size_t end, const DescribedMarkers& described)
    : statement_(statement), sets_(end - first), arrays_(first < end ? rows[first].size() : 0) {
    std::vector<Shape> shapes;
    // All shapes are built before any buffer or binding, so a type conflict throws with the
    // statement untouched.
    for (std::size_t m = 0; m < arrays_.size(); ++m)
        shapes.push_back(shapeOf(rows, first, end, m, m < described.size() ? described[m] : std::nullopt));
    for (const Shape& s : shapes) bound_.push_back({s.sqlType, s.size});
    for (std::size_t m = 0; m < arrays_.size(); ++m) {
        const Shape& s = shapes[m];
        Array& a = arrays_[m];
        // Cells are sized once and not resized after binding, since the driver keeps their
        // addresses until execution.
        a.cells.resize(s.width * sets_);
        a.indicators.resize(sets_);
        for (std::size_t i = 0; i < sets_; ++i) {
            const Value& v = rows[first + i][m];
            a.indicators[i] = v.isNull() ? SQL_NULL_DATA : fill(a.cells.data() + i * s.width, v, s);
        }
    }
    // One set needs no array: drivers without them take it as well.
    if (sets_ > 1) {
        check(SQLSetStmtAttr(statement, SQL_ATTR_PARAM_BIND_TYPE, integerAttribute(SQL_PARAM_BIND_BY_COLUMN),
                             0),
              SQL_HANDLE_STMT, statement, "SQLSetStmtAttr");
        check(SQLSetStmtAttr(statement, SQL_ATTR_PARAMSET_SIZE, integerAttribute(sets_), 0), SQL_HANDLE_STMT,
              statement, "SQLSetStmtAttr");
    }
    for (std::size_t m = 0; m < arrays_.size(); ++m) {
        const Shape& s = shapes[m];
        Array& a = arrays_[m];
        // With column-wise binding, width is the stride from one set's cell to the next.
        const SQLLEN width = static_cast<SQLLEN>(s.width);
        check(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(m + 1), SQL_PARAM_INPUT, s.cType,
                               s.sqlType, s.size, s.digits, a.cells.data(), width, a.indicators.data()),
              SQL_HANDLE_STMT, statement, "SQLBindParameter");
    }
}

BoundParameters::~BoundParameters() {
    SQLFreeStmt(statement_, SQL_RESET_PARAMS);
    // The set size returns to 1 so a later execution on this statement sends a single set.
    if (sets_ > 1) SQLSetStmtAttr(statement_, SQL_ATTR_PARAMSET_SIZE, integerAttribute(1), 0);
}

}  // namespace db::odbc
