/*
 * Turns database values and record-set cells into display text under the named patterns, and reads
 * amounts back out of text. formatValue and formatCell dispatch on the value's type, or on the
 * column's declared type, to the text helpers, and every numeric pattern meets in decimalText,
 * which works on an exact db::Decimal of integer units and a scale. Integers become Decimals of
 * scale 0, doubles reach ten-thousandths through realAmount only below a bound, and text is read
 * by parsedAmount. rounded splits a Decimal into whole and fraction in unsigned arithmetic, and
 * grouped and fractionDigits lay out the digits with the locale's separators.
 */
#include "ui/Formats.h"

#include "db/Error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace ui {
namespace {

// Holds 10^0 through 10^18, indexed by a scale or a count of decimals. rounded reads the scale
// with at(), so a scale above 18 throws std::out_of_range.
constexpr std::array<std::uint64_t, 19> kPow10 = [] {
    std::array<std::uint64_t, 19> p{};
    std::uint64_t v = 1;
    for (auto& x : p) {
        x = v;
        v *= 10;
    }
    return p;
}();

// Below this bound a double's amount is exact to the ten-thousandth.
constexpr double kExactDoubleBound = 9e14;

// The sign is kept apart from the magnitude, so negative numbers can round half away from zero
// like positive ones.
struct Amount {
    bool negative = false;
    std::uint64_t whole = 0;
    std::uint64_t fraction = 0;  // in units of 10^-decimals
};

// Half away from zero. Works on the magnitude in unsigned arithmetic, so the smallest int64 rounds too.
Amount rounded(db::Decimal d, std::uint8_t decimals) {
    const std::uint64_t magnitude =
        d.units < 0 ? 0 - static_cast<std::uint64_t>(d.units) : static_cast<std::uint64_t>(d.units);
    const std::uint64_t unit = kPow10.at(d.scale);
    Amount a;
    a.whole = magnitude / unit;
    const std::uint64_t rest = magnitude % unit;
    // Same or fewer stored decimals: pad by scaling. Example: units 12345 at scale 2 (123.45) with
    // 4 decimals gives whole 123, rest 45, fraction 45 * 100 = 4500.
    if (d.scale <= decimals) {
        a.fraction = rest * kPow10[decimals - d.scale];
    } else {
        const std::uint64_t step = kPow10[d.scale - decimals];
        // Example: units 123456 at scale 3 (123.456) with 2 decimals: unit 1000, whole 123, rest
        // 456, step 10, so 45 plus one because 6 * 2 >= 10, giving fraction 46.
        a.fraction = rest / step + ((rest % step) * 2 >= step ? 1 : 0);
        // Rounding can carry into the whole part: 0.995 at 2 decimals gives 99 + 1 = 100 = 10^2,
        // so the fraction becomes 0 and the whole becomes 1.
        if (a.fraction == kPow10[decimals]) {
            a.fraction = 0;
            ++a.whole;
        }
    }
    // The sign is kept only if something nonzero is left, so -0.001 at two decimals shows no minus
    // sign.
    a.negative = d.units < 0 && (a.whole != 0 || a.fraction != 0);
    return a;
}

// Puts a separator before each group of three digits counted from the right: for 1234567 (7
// digits) it goes before index 1 and index 4, giving 1,234,567.
QString grouped(std::uint64_t whole, const QString& separator) {
    const QString digits = QString::number(whole);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

QString fractionDigits(std::uint64_t fraction, std::uint8_t decimals) {
    // Left-pads with zeros to the full width, so fraction 5 at two decimals is "05", not "5".
    return QStringLiteral("%1").arg(fraction, decimals, 10, QLatin1Char('0'));
}

// Trailing zeros are trimmed only when a point is present, so "1200" keeps its zeros while
// "12.500" becomes "12.5" and "12.000" becomes "12".
QString generalDecimal(db::Decimal d) {
    QString text = QString::fromStdString(d.toString());
    if (text.contains(u'.')) {
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    return text;
}

// The locale places the symbol; a one-digit probe shows where the number goes. A negative amount
// reads as everywhere else, with the minus sign before it, never in parentheses.
QString currencyText(const Amount& a, std::uint8_t decimals, const QLocale& locale) {
    const QString number = grouped(a.whole, locale.groupSeparator()) + locale.decimalPoint() +
                           fractionDigits(a.fraction, decimals);
    // The probe formats 7 with the locale's own symbol and no decimals. The 7 is then replaced by
    // the full number, so the symbol's side and spacing come from the locale, e.g. "$7" becomes
    // "$1,234.50".
    QString text = locale.toCurrencyString(7.0, QString(), 0);
    const QString seven = locale.toString(7);
    text.replace(text.indexOf(seven), seven.size(), number);
    return a.negative ? locale.negativeSign() + text : text;
}

// A number with its whole part grouped and the decimals it has.
QString countDecimal(db::Decimal d, const QLocale& locale) {
    // Starts from the untrimmed-decimals text, so nothing is rounded. Example: -1234.50 gives
    // "-1234.5", the sign is stripped, "1234" is grouped to "1,234", ".5" follows, and the result
    // is "-1,234.5".
    QString text = generalDecimal(d);
    const bool negative = text.startsWith(u'-');
    if (negative) text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    const QString whole =
        grouped(text.left(point < 0 ? text.size() : point).toULongLong(), locale.groupSeparator());
    const QString fraction = point < 0 ? QString() : locale.decimalPoint() + text.mid(point + 1);
    return (negative ? locale.negativeSign() : QString()) + whole + fraction;
}

// The money patterns show `decimals` decimals: two, or more for an exact total.
QString decimalText(db::Decimal d, Pattern pattern, const QLocale& locale, std::uint8_t decimals = 2) {
    const QString point = locale.decimalPoint();
    switch (pattern) {
        case Pattern::General:
        case Pattern::Date: return generalDecimal(d);
        case Pattern::Currency: return currencyText(rounded(d, decimals), decimals, locale);
        case Pattern::DollarsCents:
        case Pattern::DollarsOptionalCents: {
            const Amount a = rounded(d, decimals);
            // No digit stands before the point when the whole part is zero.
            const QString whole = a.whole == 0 ? QString() : grouped(a.whole, locale.groupSeparator());
            QString cents = fractionDigits(a.fraction, decimals);
            if (pattern == Pattern::DollarsOptionalCents) {
                while (cents.endsWith(u'0')) cents.chop(1);
            }
            return (a.negative ? locale.negativeSign() : QString()) + u'$' + whole + point + cents;
        }
        case Pattern::Count: return countDecimal(d, locale);
        case Pattern::WholeNumber: {
            // Rounds to zero decimals: 1234.5 is units 12345 at scale 1, rest 5, step 10, fraction
            // 1 == 10^0, so the whole becomes 1235. Likewise 0.4 rounds to 0 and shows empty.
            const Amount a = rounded(d, 0);
            if (a.whole == 0) return {};
            return (a.negative ? locale.negativeSign() : QString()) +
                   grouped(a.whole, locale.groupSeparator());
        }
    }
    // Reached only for a Pattern value outside the enumerators.
    return {};
}

bool isNumeric(Pattern pattern) {
    return pattern != Pattern::General && pattern != Pattern::Date;
}

// A double's amount to the ten-thousandth, where that is exact.
std::optional<db::Decimal> realAmount(double v) {
    // Also keeps v * 1e4 below 9e18, inside int64's range. Non-finite or larger values give none,
    // and realText then falls back to 15 significant digits.
    if (!std::isfinite(v) || std::fabs(v) >= kExactDoubleBound) return std::nullopt;
    // Example: 12.345 becomes units 123450 at scale 4.
    return db::Decimal{std::llround(v * 1e4), 4};
}

QString dateText(db::Date date) {
    int y = 0, m = 0, d = 0;
    date.toYmd(y, m, d);
    return QStringLiteral("%1/%2/%3")
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(y, 4, 10, QLatin1Char('0'));
}

QString dateTimeText(db::DateTime at, Pattern pattern) {
    const db::Date date = at.date();
    const QString day = dateText(date);
    // What remains after removing the date's whole days is the time of day in microseconds.
    const std::int64_t micros = at.micros - std::int64_t{date.days} * 86'400'000'000LL;
    // A time of exactly midnight shows only its date, like a Date value.
    if (pattern == Pattern::Date || micros == 0) return day;
    // Fractions of a second are dropped. Example: 45,296,000,000 micros is 45296 seconds, shown as
    // 12:34:56.
    const std::int64_t seconds = micros / 1'000'000;
    return day + QStringLiteral(" %1:%2:%3")
                     .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                     .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString integerText(std::int64_t v, Pattern pattern, const QLocale& locale) {
    // Outside the numeric patterns an integer shows as plain digits, ungrouped.
    return isNumeric(pattern) ? decimalText({v, 0}, pattern, locale) : QString::number(v);
}

QString realText(double v, Pattern pattern, const QLocale& locale) {
    const auto amount = isNumeric(pattern) ? realAmount(v) : std::nullopt;
    return amount ? decimalText(*amount, pattern, locale) : QString::number(v, 'g', 15);
}

// Reads an amount as the numeric patterns write it in this locale, or as plain digits.
std::optional<db::Decimal> parsedAmount(QString text, const QLocale& locale) {
    text = text.trimmed();
    // Accounting-style brackets mean negative: "(1,234.50)" is read as -1234.50. The size check
    // needs at least one character inside.
    const bool bracketed = text.size() > 2 && text.startsWith(u'(') && text.endsWith(u')');
    if (bracketed) text = text.mid(1, text.size() - 2);
    // Symbols and separators are removed wherever they occur, not only in their usual places.
    for (const QString& noise : {locale.currencySymbol(), QStringLiteral("$"), locale.groupSeparator()})
        if (!noise.isEmpty()) text.remove(noise);
    text.removeIf([](QChar c) { return c.isSpace(); });
    // The group separator is removed before the decimal point is mapped, which matters where they
    // are '.' and ','. Example: "1.234,50" becomes "1234,50" and then "1234.50".
    text.replace(locale.decimalPoint(), QStringLiteral("."));
    if (bracketed) text.prepend(u'-');
    // Only db::Error is turned into none; any other exception propagates.
    try {
        return db::Decimal::parse(text.toStdString());
    } catch (const db::Error&) {
        return std::nullopt;
    }
}

QString textText(const QString& text, Pattern pattern, const QLocale& locale) {
    if (pattern == Pattern::Date) {
        // Under the date pattern, text that parses as a date and time shows only its date;
        // otherwise it shows as it is.
        const auto at = db::DateTime::parse(text.trimmed().toStdString());
        return at ? dateText(at->date()) : text;
    }
    if (!isNumeric(pattern)) return text;
    const auto amount = parsedAmount(text, locale);
    return amount ? decimalText(*amount, pattern, locale) : text;
}

}  // namespace

// Linear, case-insensitive search of the table; the empty name is General.
Pattern patternNamed(QStringView name) {
    struct Named {
        const char16_t* name;
        Pattern pattern;
    };
    static constexpr Named kNames[] = {
        {u"", Pattern::General},
        {u"Currency", Pattern::Currency},
        {u"$#,###,###,###.00", Pattern::DollarsCents},
        {u"$#,###,###,###.##", Pattern::DollarsOptionalCents},
        {u"###,###,###", Pattern::WholeNumber},
        {u"#,##0", Pattern::Count},
        {u"mm/dd/yyyy", Pattern::Date},
    };
    for (const Named& n : kNames)
        if (name.compare(QStringView(n.name), Qt::CaseInsensitive) == 0) return n.pattern;
    throw std::invalid_argument("unknown display format '" + name.toString().toStdString() + "'");
}

// A Date value shows as mm/dd/yyyy under every pattern; a DateTime drops its time only under Date.
QString formatValue(const db::Value& value, Pattern pattern, const QLocale& locale) {
    switch (value.type()) {
        case db::Type::Null: return {};
        case db::Type::Integer: return integerText(value.integer(), pattern, locale);
        case db::Type::Decimal: return decimalText(value.decimal(), pattern, locale);
        case db::Type::Float: return realText(value.real(), pattern, locale);
        case db::Type::Text: return textText(QString::fromStdString(value.text()), pattern, locale);
        case db::Type::Date: return dateText(value.date());
        case db::Type::DateTime: return dateTimeText(value.dateTime(), pattern);
    }
    return {};
}

// Null is checked before the dispatch, which then follows the column's declared type; a Null-typed
// column is read as text.
QString formatCell(const db::RecordSet& records, std::size_t row, std::size_t col, Pattern pattern,
                   const QLocale& locale) {
    if (records.isNull(row, col)) return {};
    switch (records.field(col).type) {
        case db::Type::Integer: return integerText(records.integer(row, col), pattern, locale);
        case db::Type::Decimal: return decimalText(records.decimal(row, col), pattern, locale);
        case db::Type::Float: return realText(records.real(row, col), pattern, locale);
        case db::Type::Date: return dateText(records.date(row, col));
        case db::Type::DateTime: return dateTimeText(records.dateTime(row, col), pattern);
        case db::Type::Text:
        case db::Type::Null: {
            const std::string_view text = records.text(row, col);
            return textText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), pattern,
                            locale);
        }
    }
    return {};
}

bool isAmount(Pattern pattern) {
    return pattern == Pattern::Currency || pattern == Pattern::DollarsCents ||
           pattern == Pattern::DollarsOptionalCents;
}

// needed counts the decimals left after dropping trailing zeros, with a floor of two. Example:
// 1234.502500 (units 1234502500, scale 6) drops two zeros, so it shows with 4 decimals as
// $1,234.5025.
QString exactAmountText(db::Decimal amount, Pattern pattern, const QLocale& locale) {
    if (!isAmount(pattern)) return formatValue(amount, pattern, locale);
    std::uint8_t needed = amount.scale;
    for (std::int64_t units = amount.units; needed > 0 && units % 10 == 0; units /= 10) --needed;
    return decimalText(amount, pattern, locale, std::max<std::uint8_t>(needed, 2));
}

std::optional<db::Decimal> cellAmount(const db::RecordSet& records, std::size_t row, std::size_t col,
                                      const QLocale& locale) {
    // Text columns are parsed whatever the column's pattern.
    if (records.isNull(row, col)) return std::nullopt;
    switch (records.field(col).type) {
        case db::Type::Integer: return db::Decimal{records.integer(row, col), 0};
        case db::Type::Decimal: return records.decimal(row, col);
        case db::Type::Float: return realAmount(records.real(row, col));
        case db::Type::Text: {
            const std::string_view text = records.text(row, col);
            return parsedAmount(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), locale);
        }
        case db::Type::Date:
        case db::Type::DateTime:
        case db::Type::Null: return std::nullopt;
    }
    return std::nullopt;
}

QString countText(qint64 count, const QLocale& locale) {
    return decimalText({count, 0}, Pattern::Count, locale);
}

// An empty name, or one QLocale does not know, falls back to United States English.
QLocale organisationLocale(const std::string& named) {
    if (!named.empty()) {
        const QLocale locale(QString::fromStdString(named));
        // QLocale takes what it does not know for the C locale, which knows no currency.
        if (locale.language() != QLocale::C) return locale;
    }
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

}  // namespace ui
