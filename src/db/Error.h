#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace db
