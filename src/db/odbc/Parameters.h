#pragma once

#include "db/Session.h"
#include "db/odbc/OdbcApi.h"

#include <cstddef>
#include <vector>

namespace db::odbc {

// Rows first to end of a batch's values, bound to the statement's markers as arrays of parameter
// sets (column-wise), so that one execution sends them all; a single row is a set of one. The
// driver reads the buffers when the statement runs, so they live in this object until then; its
// destructor unbinds them. Each marker takes one type across the rows (nulls aside), else
// db::Error is thrown and nothing is bound.
class BoundParameters {
public:
    BoundParameters(SQLHSTMT statement, const ParameterRows& rows, std::size_t first, std::size_t end);
    ~BoundParameters();
    BoundParameters(const BoundParameters&) = delete;
    BoundParameters& operator=(const BoundParameters&) = delete;

    // The parameter sets bound.
    std::size_t sets() const { return sets_; }

private:
    struct Array {
        std::vector<std::byte> cells;  // sets × width bytes
        std::vector<SQLLEN> indicators;
    };

    SQLHSTMT statement_;
    std::size_t sets_;
    std::vector<Array> arrays_;  // one per marker, sized once, so that the bound addresses stay put
};

}  // namespace db::odbc
