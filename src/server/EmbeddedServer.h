#pragma once

#include "db/Error.h"
#include "db/Session.h"
#include "db/sqlite/Sqlite.h"
#include "server/CallParser.h"
#include "server/Names.h"
#include "server/Schema.h"
#include "server/WriteQueue.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string_view>

namespace server {

// Settings of every connection to the server's files.
extern const char* const kConnectionSettings;

// A connection to one database of the embedded server. It answers the client's SQL Server
// texts: procedure calls run as registered procedures, each in one transaction; other statements
// run on SQLite after translation.
class EmbeddedSession : public db::Session {
public:
    EmbeddedSession(const std::filesystem::path& folder, DatabaseId id);
    EmbeddedSession(const std::filesystem::path& folder, DatabaseId id, const DatabaseSchema& schema);

    db::RecordSet query(std::string_view sql) override;
    long long execute(std::string_view sql) override;
    // A single query read as it is needed; procedure calls and other statements run whole.
    std::unique_ptr<db::ResultReader> openReader(std::string_view sql) override;
    // One statement, translated and planned once; each run binds its values, steps and resets.
    // A procedure call takes the values of its ? arguments at each run, and runs on this session,
    // which must outlive it. A batch runs every row in one transaction.
    std::unique_ptr<db::PreparedStatement> prepare(std::string_view sql) override;
    void setQueryTimeout(int seconds) override;

    struct Result {
        db::RecordSet rows;
        bool hasRows = false;    // a result with columns came back
        long long changed = -1;  // rows changed by the data statements, -1 when none ran
    };
    Result run(std::string_view sql);

    // This session's last turn among the server's writers, if it has written.
    const WriteQueue::Turn* lastWriteTurn() const;

    // What a client's request needs besides its statement: the writers' queue, and what to say
    // of an error. A prepared statement keeps a copy, as it may outlive its session.
    struct Requests {
        std::filesystem::path folder;
        bool readOnly = false;
        std::shared_ptr<WriteQueue> queue;  // none when the server is open for reading only

        // A write waits for its turn among the server's writers, and keeps it while its
        // transaction lasts.
        void takeTurn(std::chrono::milliseconds timeout) const;
        void endTurnOutsideTransaction(sqlite3* connection) const noexcept;
        // The error with what the user needs besides the engine's text: the damaged file's
        // name, or that the server is open for reading only.
        db::Error explained(const db::Error& e) const;
        // Runs work as one request: the writer's turn ends with it unless a transaction is still
        // open, and its error is explained.
        template <class Work>
        auto run(sqlite3* connection, Work&& work) const;
    };

private:
    // The other databases, the functions and the views come in at the first statement: start-up
    // opens four handles, and most wait a while before their first use.
    void ensureReady();
    Result runStatement(std::string_view sql);
    long long runPreparedCalls(const Call& call, const db::ParameterRows& rows, const db::BatchProgress& progress);
    const DatabaseSchema& schemaFor(const Call& call) const;
    const Procedure& procedureOf(const Call& call) const;
    Result runCall(const Call& call);
    // Runs the work as one transaction of the procedure, taking the writer's turn first; an error
    // names the procedure.
    template <class Work>
    auto inTransaction(const Procedure& p, Work&& work);
    // SQLite binds NULL to a parameter left without a value; a client's statement has none.
    static void requireNoParameter(const db::sqlite::Statement& s, int given = 0);
    void takeTurn() { requests_.takeTurn(timeout_); }
    // Runs an UPDATE or DELETE whose values became parameters, reusing its prepared statement.
    Result runPrepared(const std::string& text, const std::vector<db::Value>& values);

    DatabaseId id_;
    Requests requests_;
    const DatabaseSchema& schema_;
    db::sqlite::Connection connection_;
    // Stamping repeats one UPDATE shape thousands of times, and procedures their statements.
    static constexpr std::size_t kPreparedKept = 64;
    db::sqlite::StatementCache prepared_{connection_, kPreparedKept};
    bool ready_ = false;
    std::chrono::milliseconds timeout_{-1};
};

// Opens sessions on the server kept in FOLDER; a connect string's Database attribute names the
// database (VESK_UTIL when it names none).
class EmbeddedDriver : public db::Driver {
public:
    explicit EmbeddedDriver(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::unique_ptr<db::Session> connect(const std::string& connectString, int loginTimeout) override;
    std::unique_ptr<EmbeddedSession> open(DatabaseId id) const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace server
