#pragma once

// Tests that every backend of the database layer passes, written once. A backend joins by
// implementing Backend and instantiating the suite in its own test program:
//
//   INSTANTIATE_TEST_SUITE_P(Embedded, BackendSuite,
//                            testing::Values(BackendFactory{"Embedded", [] { return makeMine(); }}),
//                            backendName);
//
// The statements are plain SQL that SQLite understands, with its char() and date() functions
// and a recursive WITH. Money goes in as quoted decimal literals ('1234.5'), a form every engine
// converts exactly, or as bare numbers in currency units.

#include "db/RecordSet.h"
#include "db/Session.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

enum class ColumnKind { Integer, Money, Float, ShortText, LongText, Date, DateTime };

// How a backend declares a column of a kind, and the type its values read back as.
struct ColumnShape {
    std::string declaration;  // as it stands in CREATE TABLE
    db::Type readsAs;
};

// What a backend gives the suite. Each test makes a fresh instance.
class Backend {
public:
    virtual ~Backend() = default;
    virtual db::Driver& driver() = 0;
    // Opens a scratch database that belongs to this instance alone and starts empty.
    virtual std::string connectString() const = 0;
    // A connect string the backend refuses, carrying `password` as its password.
    virtual std::string refusedConnectString(const std::string& password) const = 0;
    // ShortText holds at least 40 characters; LongText at least 100,000. Money holds amounts
    // to four places up to 99,999,999,999.9999 at least.
    virtual ColumnShape column(ColumnKind kind) const = 0;
    // Whether sums of money are exact at four places, as SQL Server's: 0.1 + 0.2 is 0.3.
    virtual bool exactMoneySums() const = 0;
    // The object of the scratch database under the fullest name the backend's engine takes.
    virtual std::string qualifiedName(const std::string& object) const = 0;
};

struct BackendFactory {
    std::string name;  // names the instantiation in test names
    std::function<std::unique_ptr<Backend>()> make;
};

std::string backendName(const testing::TestParamInfo<BackendFactory>& info);

// Each test opens one session on a fresh backend instance.
class BackendSuite : public testing::TestWithParam<BackendFactory> {
protected:
    void SetUp() override;

    std::unique_ptr<Backend> backend_;
    std::unique_ptr<db::Session> session_;
};

namespace db {
// Failed comparisons show values as the server would print them.
inline void PrintTo(const Value& v, std::ostream* os) {
    *os << (v.isNull() ? "NULL" : "'" + v.toString() + "'");
}
}  // namespace db
