#include "server/Functions.h"

#include "db/Error.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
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

// SUM, exact for money. SQLite adds doubles, so 0.1 + 0.2 would not equal 0.3 as on SQL Server.
// Integers and values at four places at most (every money value) add up exactly in
// ten-thousandths, and the total comes back as the integer, or the double nearest to the exact
// total. Should a value have more places (a float column), the sum is one of doubles, as
// SQLite's own.
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;

// Kept in memory SQLite aligns for 8 bytes only: the 128-bit totals are held as two halves.
// They cannot overflow: each step adds less than 2^64.
struct Sum {
    std::int64_t count = 0;           // non-null values in the frame
    std::int64_t reals = 0;           // of which doubles
    std::int64_t loose = 0;           // of which with more than four places, or past the exact range
    std::uint64_t integers[2] = {};   // the total of the integers
    std::uint64_t realUnits[2] = {};  // the total of the doubles in ten-thousandths
    double approx = 0;                // the total of everything as doubles, for loose values
};

Wide load(const std::uint64_t (&halves)[2]) {
    return static_cast<Wide>((static_cast<UWide>(halves[1]) << 64) | halves[0]);
}

void add(std::uint64_t (&halves)[2], Wide value) {
    const UWide total = static_cast<UWide>(load(halves)) + static_cast<UWide>(value);
    halves[0] = static_cast<std::uint64_t>(total);
    halves[1] = static_cast<std::uint64_t>(total >> 64);
}

constexpr double kUnitsPerOne = 10000.0;

// sign is 1 as a value enters the frame, -1 as it leaves it.
void addTo(Sum& sum, sqlite3_value* v, int sign) {
    const int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_NULL) return;
    sum.count += sign;
    if (type == SQLITE_INTEGER) {
        const std::int64_t i = sqlite3_value_int64(v);
        sum.approx += static_cast<double>(i) * sign;
        add(sum.integers, Wide{i} * sign);
        return;
    }
    const double d = sqlite3_value_double(v);
    sum.reals += sign;
    sum.approx += d * sign;
    const double scaled = d * kUnitsPerOne;
    if (std::fabs(scaled) < 9.0e15) {
        const auto u = std::llround(scaled);
        if (static_cast<double>(u) / kUnitsPerOne == d) {
            add(sum.realUnits, Wide{u} * sign);
            return;
        }
    }
    sum.loose += sign;
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (auto* sum = static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)))) addTo(*sum, argv[0], 1);
}

void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (auto* sum = static_cast<Sum*>(sqlite3_aggregate_context(ctx, sizeof(Sum)))) addTo(*sum, argv[0], -1);
}

// The double nearest to units / 10000.
double nearest(Wide units) {
    constexpr Wide kExactInDouble = Wide{1} << 53;
    if (units > -kExactInDouble && units < kExactInDouble) return static_cast<double>(units) / kUnitsPerOne;
    // Too many digits for one exact division: let the decimal text round.
    const bool negative = units < 0;
    auto magnitude = negative ? UWide{0} - static_cast<UWide>(units) : static_cast<UWide>(units);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    digits.insert(digits.size() - 4, 1, '.');
    return std::strtod(((negative ? "-" : "") + digits).c_str(), nullptr);
}

void sumValue(sqlite3_context* ctx) {
    const auto* sum = static_cast<Sum*>(sqlite3_aggregate_context(ctx, 0));
    if (!sum || sum->count == 0) return sqlite3_result_null(ctx);
    const Wide integers = load(sum->integers);
    const bool fits = integers >= std::numeric_limits<std::int64_t>::min() &&
                      integers <= std::numeric_limits<std::int64_t>::max();
    if (sum->reals == 0) {
        if (!fits) return sqlite3_result_error(ctx, "integer overflow", -1);
        return sqlite3_result_int64(ctx, static_cast<std::int64_t>(integers));
    }
    if (sum->loose > 0 || !fits) return sqlite3_result_double(ctx, sum->approx);
    sqlite3_result_double(ctx, nearest(integers * 10000 + load(sum->realUnits)));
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
    if (sqlite3_create_window_function(db, "SUM", 1, flags, nullptr, sumStep, sumValue, sumValue, sumInverse,
                                       nullptr) != SQLITE_OK)
        throw db::Error(sqlite3_errmsg(db));
}

}  // namespace server
