#include "db/odbc/Parameters.h"

#include "db/odbc/Diagnostics.h"
#include "db/odbc/OdbcApi.h"

namespace db::odbc {
namespace {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000;
// An int64 of units has at most 19 digits.
constexpr SQLULEN kDecimalPrecision = 19;

SQL_TIMESTAMP_STRUCT timestampOf(DateTime t) {
    std::int64_t days = t.micros / kMicrosPerDay;
    std::int64_t micros = t.micros % kMicrosPerDay;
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
    out.fraction = static_cast<SQLUINTEGER>(micros % 1'000'000 * 1000);
    return out;
}

}  // namespace

BoundParameters::BoundParameters(SQLHSTMT statement, const std::vector<Value>& values)
    : statement_(statement), buffers_(values.size()) {
    for (std::size_t i = 0; i < values.size(); ++i)
        bind(static_cast<SQLUSMALLINT>(i + 1), values[i], buffers_[i]);
}

BoundParameters::~BoundParameters() {
    SQLFreeStmt(statement_, SQL_RESET_PARAMS);
}

void BoundParameters::bind(SQLUSMALLINT marker, const Value& value, Buffer& b) {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    SQLPOINTER data = nullptr;
    SQLLEN bytes = 0;
    switch (value.type()) {
        case Type::Null:
            b.indicator = SQL_NULL_DATA;
            data = b.narrow.data();
            break;
        case Type::Integer:
            b.integer = value.integer();
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            data = &b.integer;
            break;
        case Type::Decimal: {
            // As its exact digits in text: binary floating point would round money.
            const Decimal d = value.decimal();
            b.narrow = d.toString();
            b.indicator = static_cast<SQLLEN>(b.narrow.size());
            sqlType = SQL_DECIMAL;
            size = kDecimalPrecision;
            digits = static_cast<SQLSMALLINT>(d.scale);
            data = b.narrow.data();
            bytes = b.indicator;
            break;
        }
        case Type::Float:
            b.real = value.real();
            cType = SQL_C_DOUBLE;
            sqlType = SQL_DOUBLE;
            data = &b.real;
            break;
        case Type::Text: {
            b.wide = toWide(value.text());
            const std::size_t units = b.wide.size() - 1;
            b.indicator = static_cast<SQLLEN>(units * sizeof(SQLWCHAR));
            cType = SQL_C_WCHAR;
            sqlType = units > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            size = units == 0 ? 1 : units;
            data = b.wide.data();
            bytes = b.indicator;
            break;
        }
        case Type::Date: {
            int year = 0, month = 0, day = 0;
            value.date().toYmd(year, month, day);
            b.date = {static_cast<SQLSMALLINT>(year), static_cast<SQLUSMALLINT>(month),
                      static_cast<SQLUSMALLINT>(day)};
            cType = SQL_C_TYPE_DATE;
            sqlType = SQL_TYPE_DATE;
            size = 10;
            data = &b.date;
            break;
        }
        case Type::DateTime:
            b.timestamp = timestampOf(value.dateTime());
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            // Milliseconds where they suffice, as SQL Server's datetime keeps them; else micro.
            digits = b.timestamp.fraction % 1'000'000 == 0 ? 3 : 6;
            size = static_cast<SQLULEN>(20 + digits);
            data = &b.timestamp;
            break;
    }
    check(SQLBindParameter(statement_, marker, SQL_PARAM_INPUT, cType, sqlType, size, digits, data, bytes,
                           &b.indicator),
          SQL_HANDLE_STMT, statement_, "SQLBindParameter");
}

}  // namespace db::odbc
