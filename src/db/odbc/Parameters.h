#pragma once

#include "db/Session.h"
#include "db/odbc/OdbcApi.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace db::odbc {

// The character type and size the server gives a marker (SQLDescribeParam), so that a text bound
// to it meets a CHAR key as its own type: the server then converts no column, and a statement
// keeps one plan whatever its values' lengths.
struct TextMarker {
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 0;
};
// One for each marker; nothing where the driver cannot say, or names no character type.
using DescribedMarkers = std::vector<std::optional<TextMarker>>;
DescribedMarkers describeMarkers(SQLHSTMT statement, SQLSMALLINT markers);

// Rows first to end of a batch's values, bound to the statement's markers as arrays of parameter
// sets (column-wise), so that one execution sends them all; a single row is a set of one. The
// driver reads the buffers when the statement runs, so they live in this object until then; its
// destructor unbinds them. Each marker takes one type across the rows (nulls aside), else
// db::Error is thrown and nothing is bound.
//
// A text takes the type its marker is described with, and its size, or its value's length where
// that is longer; a marker not described takes VARCHAR of a fixed size (NVARCHAR when a value
// holds more than ASCII, so that no character is lost on the way).
class BoundParameters {
public:
    BoundParameters(SQLHSTMT statement, const ParameterRows& rows, std::size_t first, std::size_t end,
                    const DescribedMarkers& described = {});
    ~BoundParameters();
    BoundParameters(const BoundParameters&) = delete;
    BoundParameters& operator=(const BoundParameters&) = delete;

    // The parameter sets bound.
    std::size_t sets() const { return sets_; }
    // The SQL type and size each marker was bound with.
    struct Bound {
        SQLSMALLINT sqlType;
        SQLULEN size;
    };
    const std::vector<Bound>& bound() const { return bound_; }

private:
    struct Array {
        std::vector<std::byte> cells;  // sets × width bytes
        std::vector<SQLLEN> indicators;
    };

    SQLHSTMT statement_;
    std::size_t sets_;
    std::vector<Array> arrays_;  // one per marker, sized once, so that the bound addresses stay put
    std::vector<Bound> bound_;
};

}  // namespace db::odbc
