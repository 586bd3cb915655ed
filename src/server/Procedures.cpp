#include "server/Procedures.h"

#include "db/Error.h"

namespace server {

long long ProcedureContext::run(std::string_view sql, const std::vector<db::Value>& params) {
    connection_.prepare(sql).run(params);
    return connection_.changes();
}

db::RecordSet ProcedureContext::query(std::string_view sql, const std::vector<db::Value>& params) {
    db::sqlite::Statement s = connection_.prepare(sql);
    s.bindAll(params);
    return db::sqlite::readRecordSet(s);
}

db::Value ProcedureContext::scalar(std::string_view sql, const std::vector<db::Value>& params) {
    const db::RecordSet rs = query(sql, params);
    if (rs.rowCount() == 0 || rs.fieldCount() == 0) return {};
    return rs.value(0, 0);
}

void ProcedureContext::fail(const std::string& why) const {
    throw db::Error("Procedure " + procedure_ + ": " + why);
}

void ProcedureRegistry::add(Procedure p) {
    std::string key = db::foldCase(p.name);
    byFoldedName_.insert_or_assign(std::move(key), std::move(p));
}

const Procedure* ProcedureRegistry::find(std::string_view name) const {
    const auto it = byFoldedName_.find(db::foldCase(name));
    return it == byFoldedName_.end() ? nullptr : &it->second;
}

}  // namespace server
