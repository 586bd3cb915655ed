#include "db/odbc/ColumnPlan.h"

#include <algorithm>
#include <cstdint>

namespace db::odbc {
namespace {

// Decimal::parse keeps at most 18 decimals.
constexpr SQLSMALLINT kMaxDecimalScale = 18;
// 38 digits, the widest any server declares, with a sign, a point, a leading zero and a NUL.
constexpr std::size_t kDecimalTextBytes = 48;

ColumnPlan text(std::string name, SQLULEN chars) {
    const std::size_t cellBytes =
        chars == 0 || chars > kMaxBoundChars ? 0 : (static_cast<std::size_t>(chars) + 1) * sizeof(SQLWCHAR);
    return {{std::move(name), Type::Text, 0}, SQL_C_WCHAR, cellBytes};
}

}  // namespace

ColumnPlan planColumn(std::string name, SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits) {
    switch (sqlType) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: return {{std::move(name), Type::Integer, 0}, SQL_C_SBIGINT, sizeof(SQLBIGINT)};
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            if (decimalDigits < 0 || decimalDigits > kMaxDecimalScale)
                return text(std::move(name), kDecimalTextBytes);
            // Read as text and parsed exactly, never through binary floating point.
            return {{std::move(name), Type::Decimal, static_cast<std::uint8_t>(decimalDigits)},
                    SQL_C_CHAR,
                    kDecimalTextBytes};
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: return {{std::move(name), Type::Float, 0}, SQL_C_DOUBLE, sizeof(double)};
        case SQL_TYPE_DATE:
        case SQL_DATE: return {{std::move(name), Type::Date, 0}, SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT)};
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            return {{std::move(name), Type::DateTime, 0}, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR: return text(std::move(name), columnSize);
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            // Bytes arrive as two hexadecimal digits each.
            return text(std::move(name), columnSize * 2);
        default:
            // Times, GUIDs, intervals and driver-defined types arrive in their text form, whose
            // length the column size does not always count.
            return text(std::move(name), columnSize == 0 ? 0 : std::max<SQLULEN>(columnSize, 64));
    }
}

}  // namespace db::odbc
