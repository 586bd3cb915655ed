#pragma once

#include "db/Error.h"
#include "db/Session.h"
#include "db/sqlite/Sqlite.h"
#include "server/CallParser.h"
#include "server/Names.h"
#include "server/Schema.h"
#include "server/ServerFile.h"
#include "server/WriteQueue.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace server {

class Checkpointer;

// Settings of every connection to the server's files.
extern const char* const kConnectionSettings;

// A connection to one database of the embedded server. It answers the client's SQL Server
// texts: procedure calls run as registered procedures, each in one transaction; other statements
// run on SQLite after translation.
class EmbeddedSession : public db::Session {
public:
    // wait: how long opening waits out another process's lock on the file, as a statement does
    // for its query time-out (negative: without limit). Statements wait without limit until a
    // query time-out is set.
    EmbeddedSession(const std::filesystem::path& folder, DatabaseId id,
                    std::chrono::milliseconds wait = std::chrono::milliseconds(-1),
                    SchemaCheck check = SchemaCheck::AtOpen);
    EmbeddedSession(const std::filesystem::path& folder, DatabaseId id, const DatabaseSchema& schema,
                    std::chrono::milliseconds wait = std::chrono::milliseconds(-1),
                    SchemaCheck check = SchemaCheck::AtOpen);
    ~EmbeddedSession() override;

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
        long long changed = -1;  // rows changed by the data statement, -1 when none ran
    };
    // One statement or procedure call. Text holding a second statement is refused, and so are
    // the PRAGMAs that would change the file's mode or identity.
    Result run(std::string_view sql);
    // From now on BEGIN, COMMIT, ROLLBACK, SAVEPOINT and RELEASE are refused too: each request
    // is then a transaction of its own, as a caller sending one at a time (bovanel-db) expects.
    void refuseTransactionControl() { screen_->transactions = false; }

    // This session's last turn among the server's writers, if it has written.
    const WriteQueue::Turn* lastWriteTurn() const;

    // What a client's request needs besides its statement: the writers' queue, and what to say
    // of an error. A prepared statement keeps a copy, as it may outlive its session.
    struct Requests {
        std::filesystem::path folder;
        std::string readOnlyBecause;        // empty when the server may be written
        std::shared_ptr<WriteQueue> queue;  // none when the server is open for reading only

        // A write waits for its turn among the server's writers, and keeps it while its
        // transaction lasts.
        // Refuses, leaving the queue, when the path names another file than the connection's: the
        // server was replaced, and writing would go beside the new one.
        void takeTurn(sqlite3* connection, std::chrono::milliseconds timeout) const;
        void endTurnOutsideTransaction(sqlite3* connection) const noexcept;
        // The error with what the user needs besides the engine's text: the file and the cause
        // (damaged, full, unwritable), or that the server is open for reading only; a missing
        // object says so by SQL Server's state 42S02.
        db::Error explained(const db::Error& e) const;
        // Runs work as one request: the writer's turn ends with it unless a transaction is still
        // open, and its error is explained.
        template <class Work>
        auto run(sqlite3* connection, Work&& work) const;
    };

private:
    // The connection's settings (which read the schema), the other databases, the functions and
    // the views come in at the first statement: start-up opens four handles, and most wait a
    // while before their first use.
    void ensureReady();
    Result runStatement(std::string_view sql);
    long long runPreparedCalls(const Call& call, const db::ParameterRows& rows,
                               const db::BatchProgress& progress);
    const DatabaseSchema& schemaFor(const Call& call) const;
    const Procedure& procedureOf(const Call& call) const;
    Result runCall(const Call& call);
    // Runs the work as one transaction of the procedure, taking the writer's turn first; an error
    // names the procedure.
    template <class Work>
    auto inTransaction(const Procedure& p, Work&& work);
    std::unique_ptr<db::PreparedStatement> prepareStatement(std::string_view sql);
    // Prepares a client's statement, refusing what a client may not run; tail: what follows it.
    db::sqlite::Statement prepareClientText(std::string_view sql, std::string_view* tail = nullptr);
    // Refuses a text that holds another statement after the one prepared.
    void requireOneStatement(std::string_view rest);
    // SQLite's authorizer while a client's text is prepared: the PRAGMAs that change the file's
    // mode or identity are refused, and transaction control when the session says so.
    static int screenClientText(void* screen, int action, const char* first, const char* second,
                                const char* database, const char* trigger);
    // SQLite binds NULL to a parameter left without a value; a client's statement has none.
    static void requireNoParameter(const db::sqlite::Statement& s, int given = 0);
    void takeTurn() { requests_.takeTurn(connection_.get(), timeout_); }
    // Runs an UPDATE or DELETE whose values became parameters, reusing its prepared statement.
    Result runPrepared(const std::string& text, const std::vector<db::Value>& values);

    // What the authorizer refuses while a client's text is prepared, and why it refused.
    struct ClientScreen {
        bool on = false;
        bool transactions = true;  // transaction control allowed
        std::string refused;
    };

    DatabaseId id_;
    Requests requests_;
    std::unique_ptr<ClientScreen> screen_ = std::make_unique<ClientScreen>();
    const DatabaseSchema& schema_;
    std::unique_ptr<Checkpointer> checkpointer_;  // none when the server is open for reading only
    db::sqlite::Connection connection_;
    // Stamping repeats one UPDATE shape thousands of times, and procedures their statements.
    static constexpr std::size_t kPreparedKept = 64;
    db::sqlite::StatementCache prepared_{connection_, kPreparedKept};
    bool ready_ = false;
    std::chrono::milliseconds timeout_{-1};
};

// Opens sessions on the server kept in FOLDER; a connect string's Database attribute names the
// database (VESK_UTIL when it names none). A connection waits for other processes as long as
// the log-in time-out says (0: without limit); open() waits as long as the driver was told.
class EmbeddedDriver : public db::Driver {
public:
    explicit EmbeddedDriver(std::filesystem::path folder,
                            std::chrono::milliseconds wait = std::chrono::milliseconds(-1))
        : folder_(std::move(folder)), wait_(wait) {}

    // The first connection reads the server's schema as it opens; later ones, to the file just
    // found sound, leave it to their first statement.
    std::unique_ptr<db::Session> connect(const std::string& connectString, int loginTimeout) override;
    std::unique_ptr<EmbeddedSession> open(DatabaseId id) const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::chrono::milliseconds wait_;
    std::atomic<bool> connected_{false};
};

}  // namespace server
