#include "server/Functions.h"

#include "db/Error.h"

#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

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

long processId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<long>(getpid());
#endif
}

// Process id, start time and a random part: unique among the processes of all machines that
// share the folder, the same on every handle of this process, and new in a forked child.
std::string processClientId() {
    static std::mutex guard;
    static long pid = -1;
    static std::string id;
    const std::lock_guard lock(guard);
    if (pid != processId()) {
        pid = processId();
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        std::random_device random;
        id = std::to_string(pid) + "-" + std::to_string(micros) + "-" + std::to_string(random());
    }
    return id;
}

void clientId(sqlite3_context* ctx, int, sqlite3_value**) {
    const std::string id = processClientId();
    sqlite3_result_text(ctx, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
}

}  // namespace

void registerFunctions(sqlite3* db) {
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function_v2(db, "LEN", 1, flags, nullptr, len, nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_create_function_v2(db, "CLIENT_ID", 0, SQLITE_UTF8, nullptr, clientId, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        throw db::Error(sqlite3_errmsg(db));
}

}  // namespace server
