#include "server/Functions.h"

#include "db/Error.h"

#include <string_view>

namespace server {
namespace {

// LEN: characters without the trailing blanks.
void len(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::string_view s{p, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))};
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    sqlite3_int64 chars = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++chars;
    sqlite3_result_int64(ctx, chars);
}

}  // namespace

void registerFunctions(sqlite3* db) {
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function_v2(db, "LEN", 1, flags, nullptr, len, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw db::Error(sqlite3_errmsg(db));
}

}  // namespace server
