#pragma once

#include "db/RecordSet.h"
#include "db/Value.h"
#include "db/sqlite/Sqlite.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace server {

enum class ArgType { Integer, Text };

// What a procedure body sees: its database handle (the other two attached under their names),
// inside the one transaction the call runs in. A batch of calls of one prepared call runs in one
// transaction too, with one context.
class ProcedureContext {
public:
    ProcedureContext(db::sqlite::Connection& connection, db::sqlite::StatementCache& statements,
                     std::string procedure)
        : connection_(connection), statements_(statements), procedure_(std::move(procedure)) {}

    // Statements take their values as bound parameters (?1, ?2, … or ?); each text is planned
    // once for the connection, so a text should keep its values out of itself.
    long long run(std::string_view sql, const std::vector<db::Value>& params = {});
    db::RecordSet query(std::string_view sql, const std::vector<db::Value>& params = {});
    // The first column of the first row, or a null value when there is no row.
    db::Value scalar(std::string_view sql, const std::vector<db::Value>& params = {});

    // Refuses the call; nothing of it stays, as the transaction rolls back.
    [[noreturn]] void fail(const std::string& why) const;

    // The rows the call changed, as the procedure counts them (the rows stamped, say, not the
    // log rows beside them); -1 until it says.
    void reportChanged(long long rows) { changed_ = rows; }
    long long changed() const { return changed_; }
    void forgetChanged() { changed_ = -1; }

    // Work that the calls need done once after them, for all the records they named: settling
    // the groups whose items they changed, say. It runs at the end of the call, or of the batch
    // of calls, inside its transaction, with the ids collected under its name (each once, in
    // order).
    using EndWork = std::function<void(ProcedureContext&, const std::vector<std::int64_t>& ids)>;
    void atEnd(const std::string& name, std::int64_t id, const EndWork& work);
    // Runs the waiting work, in the order it was first asked for.
    void finish();

    db::sqlite::Connection& connection() { return connection_; }
    const std::string& procedure() const { return procedure_; }

private:
    db::sqlite::Connection& connection_;
    db::sqlite::StatementCache& statements_;
    std::string procedure_;
    long long changed_ = -1;
    struct Waiting {
        std::string name;
        EndWork work;
        std::set<std::int64_t> ids;
    };
    std::vector<Waiting> atEnd_;
};

struct Procedure {
    std::string name;
    std::vector<ArgType> params;
    // Returns the procedure's rows; an empty snapshot when it returns none.
    std::function<db::RecordSet(ProcedureContext&, const std::vector<db::Value>&)> body;
    // How many of the last params a call may leave out; the body sees them as null values.
    std::size_t optional = 0;
    // For each text parameter, the characters its argument may hold once blanks around are
    // removed: the width of the column it is stored in or compared with (0 or absent: any).
    std::vector<std::size_t> maxChars = {};
    // It changes nothing in the server's file: it reads one snapshot and waits for no writer.
    bool readsOnly = false;
};

// Refuses a call whose arguments the procedure does not take: too few or too many, of another
// type, a text that is no valid UTF-8 or wider than its column. The message names the argument.
void checkArguments(const Procedure& p, const std::vector<db::Value>& args);

class ProcedureRegistry {
public:
    void add(Procedure p);
    void remove(std::string_view name);
    const Procedure* find(std::string_view name) const;  // without regard to case

private:
    std::map<std::string, Procedure> byFoldedName_;
};

}  // namespace server
