#pragma once

#include "db/Value.h"
#include "db/odbc/OdbcApi.h"
#include "db/odbc/Utf16.h"

#include <string>
#include <vector>

namespace db::odbc {

// The values of one run of a prepared statement, bound to its markers. The driver reads the
// buffers when the statement runs, so they live in this object until then; its destructor
// unbinds them.
class BoundParameters {
public:
    BoundParameters(SQLHSTMT statement, const std::vector<Value>& values);
    ~BoundParameters();
    BoundParameters(const BoundParameters&) = delete;
    BoundParameters& operator=(const BoundParameters&) = delete;

private:
    struct Buffer {
        WideText wide;
        std::string narrow;
        SQLBIGINT integer = 0;
        double real = 0;
        SQL_DATE_STRUCT date{};
        SQL_TIMESTAMP_STRUCT timestamp{};
        SQLLEN indicator = 0;
    };
    void bind(SQLUSMALLINT marker, const Value& value, Buffer& buffer);

    SQLHSTMT statement_;
    std::vector<Buffer> buffers_;  // sized once, so that the bound addresses stay put
};

}  // namespace db::odbc
