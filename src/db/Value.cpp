/*
 * Converts the value types to and from text and checks their ranges: decimals as int64 units with
 * a decimal scale, dates as day counts through std::chrono's civil calendar, and date-times as
 * microsecond counts built on those day counts. Decimal parsing throws db::Error, while
 * Date::parse and DateTime::parse return nullopt by catching the throws of fromYmd and fromParts.
 * DateTime::parse reuses Date::parse and then rebuilds through fromParts, so both forms pass the
 * same calendar and clock checks. Value's typed readers return only the alternative actually held
 * and throw otherwise.
 */
#include "db/Value.h"

#include "db/Error.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <limits>

namespace db {
namespace {

// kPow10[n] is 10^n for n from 0 to 18, the largest power that fits int64; it is indexed by a
// difference of two scales.
constexpr std::int64_t kPow10[] = {1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1000000,
                                   10000000,
                                   100000000,
                                   1000000000,
                                   10000000000,
                                   100000000000,
                                   1000000000000,
                                   10000000000000,
                                   100000000000000,
                                   1000000000000000,
                                   10000000000000000,
                                   100000000000000000,
                                   1000000000000000000};
constexpr std::uint8_t kMaxScale = 18;

// True only when the whole text is an int: "12x" fails on the end check, "+1" and " 1" fail in
// from_chars, but "-1" passes.
bool parseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Being noreturn lets each typed read end without a return after the call.
[[noreturn]] void wrongType(const char* wanted) {
    throw Error(std::string("value is not ") + wanted);
}

}  // namespace

// Digits on both sides of the point form one magnitude, and the fraction's length becomes the
// scale: "-12.50" gives magnitude 1250, units -1250, scale 2. Trailing zeros are kept. "5." and
// ".5" parse, but "", "-" and "." fail.
Decimal Decimal::parse(std::string_view text) {
    const std::string_view original = text;
    auto fail = [&]() -> Decimal { throw Error("invalid decimal value '" + std::string(original) + "'"); };
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const auto dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    // Fractions longer than 18 digits are refused, since no scale may exceed kMaxScale.
    if ((whole.empty() && fraction.empty()) || fraction.size() > kMaxScale) return fail();
    // The magnitude may reach 2^63 for the smallest negative value.
    const std::uint64_t limit = std::uint64_t{std::numeric_limits<std::int64_t>::max()} + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (std::string_view part : {whole, fraction}) {
        for (char c : part) {
            if (c < '0' || c > '9') return fail();
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // magnitude * 10 + digit stays within limit exactly when magnitude <= (limit - digit)
            // / 10, so the test runs before the multiplication can wrap.
            if (magnitude > (limit - digit) / 10) return fail();
            magnitude = magnitude * 10 + digit;
        }
    }
    // Unsigned negation wraps, and the cast back gives the negative value, including INT64_MIN for
    // a magnitude of 2^63.
    const auto units = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
    return {units, static_cast<std::uint8_t>(fraction.size())};
}

// Raising the scale multiplies after checking that the product fits; lowering it divides only when
// no digit drops. (15, 1) to scale 3 gives 1500; (1500, 3) to scale 1 gives 15; (1505, 3) to scale
// 1 throws.
Decimal Decimal::rescaled(std::uint8_t newScale) const {
    if (newScale > kMaxScale) throw Error("decimal scale out of range");
    if (newScale == scale) return *this;
    if (newScale > scale) {
        const std::int64_t factor = kPow10[newScale - scale];
        if (units > std::numeric_limits<std::int64_t>::max() / factor ||
            units < std::numeric_limits<std::int64_t>::min() / factor)
            throw Error("decimal value out of range");
        return {units * factor, newScale};
    }
    const std::int64_t factor = kPow10[scale - newScale];
    if (units % factor != 0) throw Error("decimal value loses digits at scale " + std::to_string(newScale));
    return {units / factor, newScale};
}

// Division truncates toward zero and the remainder keeps the sign of units, so each sign rounds
// away from zero. For units 125, scale 2, fewer 1: whole 12, rest 5 >= half 5, giving 13 (1.3).
// For -125: rest -5 <= -5, giving -13.
Decimal Decimal::roundedTo(std::uint8_t fewer) const {
    if (fewer >= scale) return rescaled(fewer);
    const std::int64_t factor = kPow10[scale - fewer];
    const std::int64_t half = factor / 2;
    const std::int64_t whole = units / factor;
    const std::int64_t rest = units % factor;
    return {whole + (rest >= half ? 1 : rest <= -half ? -1 : 0), fewer};
}

std::string Decimal::toString() const {
    const bool negative = units < 0;
    // Work in unsigned so that the smallest int64 prints too.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    std::string digits = std::to_string(magnitude);
    if (scale > 0) {
        // Zeros are padded so that one digit precedes the point: units 5, scale 3 becomes "0005",
        // then "0.005".
        if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
        digits.insert(digits.size() - scale, 1, '.');
    }
    return negative ? "-" + digits : digits;
}

// Values at different scales are compared at the larger scale, so (15, 1) equals (150, 2). A
// rescale that throws counts as unequal.
bool operator==(const Decimal& a, const Decimal& b) {
    if (a.scale == b.scale) return a.units == b.units;
    try {
        const std::uint8_t s = std::max(a.scale, b.scale);
        return a.rescaled(s).units == b.rescaled(s).units;
    } catch (const Error&) {
        return false;
    }
}

// ok() rejects days the calendar lacks, such as February 29 outside leap years. sys_days then
// counts days from 1970-01-01, so 1970-01-02 gives 1.
Date Date::fromYmd(int year, int month, int day) {
    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                             std::chrono::day{static_cast<unsigned>(day)}};
    if (!ymd.ok()) throw Error("invalid date");
    return {static_cast<std::int32_t>(sys_days{ymd}.time_since_epoch().count())};
}

// Only the exact ten-character "yyyy-mm-dd" shape is read. A date the calendar lacks becomes
// nullopt rather than an exception.
std::optional<Date> Date::parse(std::string_view s) {
    int y = 0, m = 0, d = 0;
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !parseInt(s.substr(0, 4), y) ||
        !parseInt(s.substr(5, 2), m) || !parseInt(s.substr(8, 2), d))
        return std::nullopt;
    try {
        return fromYmd(y, m, d);
    } catch (const Error&) {
        return std::nullopt;
    }
}

void Date::toYmd(int& year, int& month, int& day) const {
    using namespace std::chrono;
    // The reverse of fromYmd: the day count goes back through sys_days into the civil year, month
    // and day.
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    year = static_cast<int>(ymd.year());
    month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    day = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

std::string Date::toString() const {
    int y = 0, m = 0, d = 0;
    toYmd(y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

// Example: 1970-01-01 01:00:00 gives ((0 * 24 + 1) * 60 + 0) * 60,000,000 = 3,600,000,000
// microseconds.
DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int micro) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || micro < 0 ||
        micro > 999999)
        throw Error("invalid time");
    const std::int64_t days = Date::fromYmd(year, month, day).days;
    return {((days * 24 + hour) * 60 + minute) * 60'000'000LL + second * 1'000'000LL + micro};
}

std::optional<DateTime> DateTime::parse(std::string_view s) {
    const auto date = Date::parse(s.substr(0, 10));
    if (!date) return std::nullopt;
    // A bare date means midnight of that day.
    if (s.size() == 10) return DateTime{date->days * 86'400'000'000LL};
    int h = 0, mi = 0, se = 0, micro = 0;
    if (s.size() < 19 || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':' ||
        !parseInt(s.substr(11, 2), h) || !parseInt(s.substr(14, 2), mi) || !parseInt(s.substr(17, 2), se))
        return std::nullopt;
    if (s.size() > 19) {
        std::string_view frac = s.substr(20);
        // One to nine fraction digits are accepted; nine digits still fit an int.
        if (s[19] != '.' || frac.empty() || frac.size() > 9) return std::nullopt;
        int value = 0;
        // The value < 0 test rejects a sign that parseInt lets through, as in ".-5".
        if (!parseInt(frac, value) || value < 0) return std::nullopt;
        // Scale whatever precision came to microseconds.
        for (std::size_t n = frac.size(); n < 6; ++n) value *= 10;
        // ".5" scales up to 500000 and ".1234567" cuts down to 123456; extra digits are truncated,
        // not rounded.
        for (std::size_t n = frac.size(); n > 6; --n) value /= 10;
        micro = value;
    }
    int y = 0, m = 0, d = 0;
    // The date is split back into parts so that fromParts checks the clock fields and builds the
    // count.
    date->toYmd(y, m, d);
    try {
        return fromParts(y, m, d, h, mi, se, micro);
    } catch (const Error&) {
        return std::nullopt;
    }
}

Date DateTime::date() const {
    constexpr std::int64_t perDay = 86'400'000'000LL;
    std::int64_t d = micros / perDay;
    // Division truncates toward zero, so a negative count that is not at midnight steps back one
    // day: micros -1 gives 1969-12-31.
    if (micros % perDay < 0) --d;
    return {static_cast<std::int32_t>(d)};
}

std::string DateTime::toString() const {
    const Date d = date();
    // Because date() floors, rest is the count since that day's midnight and is never negative.
    std::int64_t rest = micros - std::int64_t{d.days} * 86'400'000'000LL;
    const int micro = static_cast<int>(rest % 1'000'000);
    rest /= 1'000'000;
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", d.toString().c_str(),
                          static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                          static_cast<int>(rest % 60));
    // The fraction follows the seconds, six digits wide, and only when it is nonzero.
    if (micro != 0) std::snprintf(buf + n, sizeof buf - n, ".%06d", micro);
    return buf;
}

std::int64_t Value::integer() const {
    if (auto* v = std::get_if<std::int64_t>(&v_)) return *v;
    wrongType("an integer");
}

Decimal Value::decimal() const {
    if (auto* v = std::get_if<Decimal>(&v_)) return *v;
    wrongType("a decimal");
}

double Value::real() const {
    if (auto* v = std::get_if<double>(&v_)) return *v;
    wrongType("a float");
}

const std::string& Value::text() const {
    if (auto* v = std::get_if<std::string>(&v_)) return *v;
    wrongType("a text");
}

Date Value::date() const {
    if (auto* v = std::get_if<Date>(&v_)) return *v;
    wrongType("a date");
}

DateTime Value::dateTime() const {
    if (auto* v = std::get_if<DateTime>(&v_)) return *v;
    wrongType("a date and time");
}

std::string Value::toString() const {
    struct Printer {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(const Decimal& v) const { return v.toString(); }
        std::string operator()(double v) const {
            char buf[32];
            // %.15g prints at most 15 significant digits and drops trailing zeros.
            std::snprintf(buf, sizeof buf, "%.15g", v);
            return buf;
        }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(Date v) const { return v.toString(); }
        std::string operator()(DateTime v) const { return v.toString(); }
    };
    return std::visit(Printer{}, v_);
}

}  // namespace db
