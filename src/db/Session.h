#pragma once

#include "db/RecordSet.h"

#include <memory>
#include <string>
#include <string_view>

namespace db {

// One open connection of a backend. Every call reads all results of the statement to the end,
// so the connection is free for the next statement when it returns.
class Session {
public:
    virtual ~Session() = default;

    // Runs the statement as the server reads it; returns the rows of its first result that has
    // columns (an empty snapshot when none has).
    virtual RecordSet query(std::string_view sql) = 0;
    // Runs the statement; returns the rows it changed, or -1 when the server does not say.
    virtual long long execute(std::string_view sql) = 0;
    // Seconds; 0 means no limit.
    virtual void setQueryTimeout(int seconds) = 0;
};

// Opens sessions from connect strings.
class Driver {
public:
    virtual ~Driver() = default;
    // loginTimeout in seconds; 0 means no limit.
    virtual std::unique_ptr<Session> connect(const std::string& connectString, int loginTimeout) = 0;
};

}  // namespace db
