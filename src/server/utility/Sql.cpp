/*
 * Builds SQL fragments shared by several utility objects, spliced in by concatenation, and helpers
 * that read a scalar count, check a mode or trim a text argument for procedures.
 */
#include "server/utility/Utility.h"

namespace server::utility {

std::string keyJoin(std::string_view t, std::string_view i) {
    const std::string a(t), b(i);
    return a + ".fiscalno = " + b + ".fiscalno AND " + a + ".system_cd = " + b + ".system_cd AND " + a +
           ".batch_id = " + b + ".batch_id AND " + a + ".detail_num = " + b + ".detail_num";
}

std::string stampLength(std::string_view t) {
    return "length(trim(IFNULL(" + std::string(t) + ".User1, '')))";
}

std::int64_t countOf(ProcedureContext& c, std::string_view sql, const std::vector<db::Value>& params) {
    const db::Value v = c.scalar(sql, params);
    // A null result, such as a MAX or SUM over no rows, counts as 0.
    return v.isNull() ? 0 : v.integer();
}

void requireMode(ProcedureContext& c, const db::Value& mode, std::initializer_list<int> known) {
    for (int m : known)
        if (mode.integer() == m) return;
    c.fail("unknown mode " + std::to_string(mode.integer()));
}

std::string trimmed(const db::Value& text) {
    if (text.isNull()) return {};
    const std::string& s = text.text();
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // Only spaces are stripped: for "  ab " first is 2 and the last non-space is at 3, giving
    // "ab".
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace server::utility
