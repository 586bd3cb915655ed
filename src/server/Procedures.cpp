/*
 * Runs a procedure's SQL through a statement cache on one connection and queues work that runs
 * once when finish is called. It also checks a call's arguments against a procedure's declared
 * types and text lengths, and keeps procedures under their case-folded names.
 */
#include "server/Procedures.h"

#include "db/Error.h"
#include "db/Names.h"
#include "server/ClientText.h"

#include <algorithm>

namespace server {

// changes() counts rows changed by the most recent data statement on the connection, so it is read
// straight after this one runs.
long long ProcedureContext::run(std::string_view sql, const std::vector<db::Value>& params) {
    statements_.get(sql).run(params);
    return connection_.changes();
}

db::RecordSet ProcedureContext::query(std::string_view sql, const std::vector<db::Value>& params) {
    db::sqlite::Statement& s = statements_.get(sql);
    // The statement comes from the cache, so it is reset on both the success and the error path
    // before the cache can hand it out again.
    try {
        s.bindAll(params);
        db::RecordSet rows = db::sqlite::readRecordSet(s);
        s.reset();
        return rows;
    } catch (...) {
        s.reset();
        throw;
    }
}

db::Value ProcedureContext::scalar(std::string_view sql, const std::vector<db::Value>& params) {
    const db::RecordSet rs = query(sql, params);
    // A result with no rows or no columns gives a default-constructed Value instead of throwing.
    if (rs.rowCount() == 0 || rs.fieldCount() == 0) return {};
    return rs.value(0, 0);
}

void ProcedureContext::atEnd(const std::string& name, std::int64_t id, const EndWork& work) {
    // Work is kept per name: the first call with a name stores its work, and later calls only add
    // their id, so a different work passed for the same name is ignored.
    auto waiting = std::find_if(atEnd_.begin(), atEnd_.end(), [&](const Waiting& w) { return w.name == name; });
    if (waiting == atEnd_.end()) waiting = atEnd_.insert(atEnd_.end(), {name, work, {}});
    waiting->ids.insert(id);
}

void ProcedureContext::finish() {
    std::vector<Waiting> waiting;
    // Swapping the list out first lets a work call atEnd again: those calls fill a fresh list
    // instead of the one being walked, and this finish does not run them.
    waiting.swap(atEnd_);
    for (const Waiting& w : waiting) w.work(*this, std::vector<std::int64_t>(w.ids.begin(), w.ids.end()));
}

void ProcedureContext::fail(const std::string& why) const {
    throw db::Error("Procedure " + procedure_ + ": " + why);
}

namespace {

std::string describe(const Procedure& p) {
    std::string out;
    for (std::size_t i = 0; i < p.params.size(); ++i) {
        out += std::string(out.empty() ? "" : ", ") + (p.params[i] == ArgType::Integer ? "integer" : "text");
        // The trailing parameters are the optional ones: with three parameters and optional set to
        // 1, only the third is marked.
        if (i + p.optional >= p.params.size()) out += " (optional)";
    }
    return out.empty() ? "none" : out;
}

std::string_view withoutBlanksAround(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    // find_last_not_of cannot return npos here, since a non-blank was found; for "  ab " the
    // result is ab.
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

void checkArguments(const Procedure& p, const std::vector<db::Value>& args) {
    const auto refuse = [&](const std::string& why) {
        throw db::Error("Procedure " + p.name + " expects arguments (" + describe(p) + "); " + why);
    };
    // The count must lie between params.size() - optional and params.size(): with three parameters
    // and one optional, two or three arguments pass.
    if (args.size() > p.params.size() || args.size() + p.optional < p.params.size())
        refuse(std::to_string(args.size()) + " given");
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string which = "argument " + std::to_string(i + 1);
        const bool isInt = args[i].type() == db::Type::Integer;
        if (isInt != (p.params[i] == ArgType::Integer)) refuse(which + " is of another type");
        if (isInt) continue;
        const std::string& text = args[i].text();
        if (!isUtf8(text)) refuse(which + " is not valid UTF-8 text");
        // Length is checked only for text with a positive limit in maxChars. Characters are
        // counted after trimming spaces at both ends, so padded input within the limit passes.
        const std::size_t limit = i < p.maxChars.size() ? p.maxChars[i] : 0;
        if (limit > 0 && characters(withoutBlanksAround(text)) > limit)
            refuse(which + " holds at most " + std::to_string(limit) + " characters, not " + echo(text));
    }
}

void ProcedureRegistry::add(Procedure p) {
    std::string key = db::foldCase(p.name);
    // insert_or_assign lets a later add of the same name, in any letter case, replace the earlier
    // procedure.
    byFoldedName_.insert_or_assign(std::move(key), std::move(p));
}

void ProcedureRegistry::remove(std::string_view name) {
    byFoldedName_.erase(db::foldCase(name));
}

const Procedure* ProcedureRegistry::find(std::string_view name) const {
    const auto it = byFoldedName_.find(db::foldCase(name));
    return it == byFoldedName_.end() ? nullptr : &it->second;
}

}  // namespace server
