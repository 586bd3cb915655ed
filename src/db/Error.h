#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace db {

// The one failure type of the database layer. what() is the failure's message text as the
// driver or engine gave it; it never carries a connect string or a password.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, std::string sqlState = {}, long nativeCode = 0)
        : std::runtime_error(message), sqlState_(std::move(sqlState)), nativeCode_(nativeCode) {}

    const std::string& sqlState() const { return sqlState_; }
    long nativeCode() const { return nativeCode_; }

private:
    std::string sqlState_;
    long nativeCode_;
};

// Whether the failure says that the server holds no object of that name: SQL Server's "Invalid
// object name" (208) or "Could not find stored procedure" (2812), or the state 42S02 (no such
// table or view) that the embedded server also gives; the message must name the object.
bool isMissingObject(const Error& e, std::string_view object);

}  // namespace db
