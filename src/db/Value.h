#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace db {

enum class Type : std::uint8_t { Null, Integer, Decimal, Float, Text, Date, DateTime };

// Exact decimal: units / 10^scale. Money travels as scale 4, as on SQL Server.
struct Decimal {
    std::int64_t units = 0;
    std::uint8_t scale = 0;

    static constexpr std::uint8_t kMoneyScale = 4;

    // Accepts an optional sign, digits and an optional fraction; throws db::Error otherwise.
    static Decimal parse(std::string_view text);
    static Decimal money(std::int64_t tenThousandths) { return {tenThousandths, kMoneyScale}; }

    Decimal rescaled(std::uint8_t newScale) const;  // exact, or throws on overflow or lost digits
    Decimal roundedTo(std::uint8_t fewer) const;    // half away from zero, as SQL Server rounds
    std::string toString() const;                   // "-1234.50" for units -123450, scale 2

    friend bool operator==(const Decimal& a, const Decimal& b);
};

// Calendar date as days since 1970-01-01.
struct Date {
    std::int32_t days = 0;

    static Date fromYmd(int year, int month, int day);
    static std::optional<Date> parse(std::string_view isoText);  // "yyyy-mm-dd"
    void toYmd(int& year, int& month, int& day) const;
    std::string toString() const;  // "yyyy-mm-dd"

    friend bool operator==(Date, Date) = default;
};

// Date and time as microseconds since 1970-01-01 00:00:00.
struct DateTime {
    std::int64_t micros = 0;

    static DateTime fromParts(int year, int month, int day, int hour, int minute, int second, int micro = 0);
    static std::optional<DateTime> parse(std::string_view isoText);  // "yyyy-mm-dd[ hh:mm:ss[.ffffff]]"
    Date date() const;
    std::string toString() const;  // "yyyy-mm-dd hh:mm:ss[.ffffff]"

    friend bool operator==(DateTime, DateTime) = default;
};

class Value {
public:
    Value() = default;
    Value(std::int64_t v) : v_(v) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(Decimal v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(Date v) : v_(v) {}
    Value(DateTime v) : v_(v) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return v_.index() == 0; }

    // Typed reads throw db::Error on null or on another type; no silent conversions.
    std::int64_t integer() const;
    Decimal decimal() const;
    double real() const;
    const std::string& text() const;
    Date date() const;
    DateTime dateTime() const;

    // The value's text form as the server would print it; empty for null.
    std::string toString() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, std::int64_t, Decimal, double, std::string, Date, DateTime> v_;
};

}  // namespace db
