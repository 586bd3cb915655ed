#pragma once

#include "db/RecordSet.h"
#include "db/Session.h"

#include <memory>
#include <string>
#include <string_view>

namespace db {

// A database handle in the manner of a DAO engine: opened from a connect string, it runs
// statements passed through to the server and opens snapshots. Every statement, on this handle or
// a connection, first reads to the end the snapshots still arriving (see RecordSet); closing the
// handle stops those it reads.
class Database {
public:
    // connect: "ODBC;DSN=…;UID=…;PWD=…;Database=…;LoginTimeout=…". The "ODBC;" head is the
    // engine's own; the rest goes to the driver.
    static std::unique_ptr<Database> open(Driver& driver, std::string connect);
    ~Database();

    const std::string& connect() const { return connect_; }
    void setQueryTimeout(int seconds);
    int queryTimeout() const { return queryTimeout_; }

    // Runs the text on the server unchanged; returns the rows changed, -1 when not told.
    long long execute(std::string_view sql);
    // Opens a read-only snapshot of the statement's rows. The statement may be only the name of a
    // table or view ("VW_Name", "[VW_Name]", "VESK_UTIL.dbo.VW_Name"): all its rows and columns.
    RecordSet openRecordSet(std::string_view sql);
    // The same snapshot arriving: its first `firstRows` rows (about) read, the rest left to come
    // on demand (see RecordSet); whole when the backend cannot leave it.
    RecordSet openArriving(std::string_view sql, std::size_t firstRows);
    // A statement with ? markers, passed through to the server, to run many times with bound
    // values: the server reads and plans it once.
    std::unique_ptr<PreparedStatement> prepare(std::string_view sql);

    bool isOpen() const { return session_ != nullptr; }
    void close();

private:
    Database(std::unique_ptr<Session> session, std::string connect)
        : session_(std::move(session)), connect_(std::move(connect)) {}
    Session& session();

    std::unique_ptr<Session> session_;
    std::string connect_;
    int queryTimeout_ = 60;
};

// A direct connection in the manner of ADO: connection string, two time-outs, open, commands.
class Connection {
public:
    explicit Connection(Driver& driver) : driver_(driver) {}

    void setConnectionString(std::string s) { connectionString_ = std::move(s); }
    const std::string& connectionString() const { return connectionString_; }
    void setCommandTimeout(int seconds) { commandTimeout_ = seconds; }
    void setConnectionTimeout(int seconds) { connectionTimeout_ = seconds; }

    void open();
    bool isOpen() const { return session_ != nullptr; }
    // Runs the command text; returns the rows of its first result that has columns.
    RecordSet execute(std::string_view commandText);
    void close();

private:
    Session& session();

    Driver& driver_;
    std::unique_ptr<Session> session_;
    std::string connectionString_;
    int commandTimeout_ = 30;
    int connectionTimeout_ = 15;
};

}  // namespace db
