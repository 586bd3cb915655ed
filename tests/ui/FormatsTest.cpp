/*
 * Checks how values become display text through named patterns and locales. A parameterised table
 * runs ui::formatValue over money, integer, float, text, null and date values for each pattern, in
 * US form unless a case names Germany. Further tests check four more things: a formatted amount
 * formats back to itself, and the organisation's locale rather than the desktop default decides
 * how amounts look. An unknown pattern name throws, and formatCell on a typed column agrees with
 * formatValue on the same value. Last, exactAmountText and cellAmount keep every decimal an amount
 * holds.
 */
#include "ui/Formats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

using db::Decimal;
using db::Value;
using ui::Pattern;

namespace {

const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGermany(QLocale::German, QLocale::Germany);
// The 64-bit extremes serve both as plain integers and as raw money amounts, to test the ends of
// each range.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Rescales to the money scale so the value has the form a money column holds. The exact tests
// below show that scale as four places, since money 1234.5 reads back as Decimal::money(12345000).
Value money(const char* text) {
    return Decimal::parse(text).rescaled(Decimal::kMoneyScale);
}

// One table row. name becomes the generated test's name, so each must be unique and usable in a
// test name; locale defaults to US.
struct Case {
    const char* name;
    Value value;
    const char* pattern;
    QString expected;
    QLocale locale = kUs;
};

// Lets googletest print a failing parameter by its name instead of as a dump of the struct's
// bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class Formats : public ::testing::TestWithParam<Case> {};

TEST_P(Formats, ShowsTheValueByItsPattern) {
    const Case& c = GetParam();
    // The pattern is looked up by its text, so a case whose name patternNamed refuses fails with
    // an exception rather than a mismatch.
    EXPECT_EQ(ui::formatValue(c.value, ui::patternNamed(QString::fromUtf8(c.pattern)), c.locale), c.expected);
}

// Rounding is half away from zero: 1234.005 shows $1,234.01 and -1234.005 shows -$1,234.01. A
// value that rounds to zero loses its sign, so -0.004 shows $.00. # digits drop a leading zero, so
// 0.5 shows $.50 and ###,### shows zero as nothing, while #,##0 shows 0. Money at the 64-bit edge
// is kMax ten-thousandths, which rounds to $922,337,203,685,477.58. Text that is not a number
// shows unchanged, and null shows empty.
INSTANTIATE_TEST_SUITE_P(
    Patterns, Formats,
    ::testing::Values(
        Case{"cents", money("1234.5"), "$#,###,###,###.00", "$1,234.50"},
        Case{"cents_below_one", money("0.5"), "$#,###,###,###.00", "$.50"},
        Case{"cents_zero", money("0"), "$#,###,###,###.00", "$.00"},
        Case{"cents_negative", money("-1234.5"), "$#,###,###,###.00", "-$1,234.50"},
        Case{"cents_round_half_up", Decimal::parse("1234.005"), "$#,###,###,###.00", "$1,234.01"},
        Case{"cents_round_half_negative", Decimal::parse("-1234.005"), "$#,###,###,###.00", "-$1,234.01"},
        Case{"cents_round_down", Decimal::parse("1234.0049"), "$#,###,###,###.00", "$1,234.00"},
        Case{"cents_round_to_whole", Decimal::parse("0.995"), "$#,###,###,###.00", "$1.00"},
        Case{"cents_negative_rounds_to_zero", Decimal::parse("-0.004"), "$#,###,###,###.00", "$.00"},
        Case{"cents_largest_money", Decimal::money(kMax), "$#,###,###,###.00", "$922,337,203,685,477.58"},
        Case{"cents_smallest_money", Decimal::money(kMin), "$#,###,###,###.00", "-$922,337,203,685,477.58"},
        Case{"cents_largest_integer", Value(kMax), "$#,###,###,###.00", "$9,223,372,036,854,775,807.00"},
        Case{"cents_float", Value(0.125), "$#,###,###,###.00", "$.13"},
        Case{"cents_number_text", Value("1234.5"), "$#,###,###,###.00", "$1,234.50"},
        Case{"cents_other_text", Value("n/a"), "$#,###,###,###.00", "n/a"},
        Case{"cents_null", Value(), "$#,###,###,###.00", ""},
        Case{"cents_german_separators", money("1234.5"), "$#,###,###,###.00", "$1.234,50", kGermany},
        Case{"optional_cents", money("1234.5"), "$#,###,###,###.##", "$1,234.5"},
        Case{"optional_cents_whole", money("1234"), "$#,###,###,###.##", "$1,234."},
        Case{"optional_cents_zero", money("0"), "$#,###,###,###.##", "$."},
        Case{"optional_cents_small", money("0.05"), "$#,###,###,###.##", "$.05"},
        Case{"optional_cents_total", money("1234567.5"), "$#,###,###,###.##", "$1,234,567.5"},
        Case{"optional_cents_round_up", money("1234.996"), "$#,###,###,###.##", "$1,235."},
        Case{"optional_cents_negative", money("-0.5"), "$#,###,###,###.##", "-$.5"},
        Case{"whole", Value(1234), "###,###,###", "1,234"}, Case{"whole_zero", Value(0), "###,###,###", ""},
        Case{"whole_round_half_up", money("1234.5"), "###,###,###", "1,235"},
        Case{"whole_round_half_negative", money("-1234.5"), "###,###,###", "-1,235"},
        Case{"whole_rounds_to_zero", money("-0.4"), "###,###,###", ""},
        Case{"whole_carries", money("999.5"), "###,###,###", "1,000"},
        Case{"whole_largest", Value(kMax), "###,###,###", "9,223,372,036,854,775,807"},
        Case{"whole_smallest", Value(kMin), "###,###,###", "-9,223,372,036,854,775,808"},
        Case{"whole_largest_money", Decimal::money(kMax), "###,###,###", "922,337,203,685,478"},
        Case{"currency", money("1234.5"), "Currency", "$1,234.50"},
        Case{"currency_zero", money("0"), "Currency", "$0.00"},
        Case{"currency_negative", money("-1234.5"), "Currency", "-$1,234.50"},
        Case{"currency_round", money("0.005"), "Currency", "$0.01"},
        Case{"currency_largest", Decimal::money(kMax), "Currency", "$922,337,203,685,477.58"},
        Case{"currency_name_case", Value(7), "currency", "$7.00"},
        Case{"currency_germany", money("-1234.5"), "Currency", QString::fromUtf8("-1.234,50\u00a0€"),
             kGermany},
        Case{"count", Value(1808), "#,##0", "1,808"}, Case{"count_zero", Value(0), "#,##0", "0"},
        Case{"count_negative", Value(-1234567), "#,##0", "-1,234,567"},
        Case{"count_smallest", Value(kMin), "#,##0", "-9,223,372,036,854,775,808"},
        Case{"count_keeps_decimals", money("1234.5"), "#,##0", "1,234.5"},
        Case{"count_text", Value("12000"), "#,##0", "12,000"},
        Case{"count_german", Value(1808), "#,##0", "1.808", kGermany},
        Case{"date", db::Date::fromYmd(2001, 3, 7), "mm/dd/yyyy", "03/07/2001"},
        Case{"date_of_date_time", *db::DateTime::parse("2001-03-07 10:00:00"), "mm/dd/yyyy", "03/07/2001"},
        Case{"date_text", Value("2001-03-07"), "mm/dd/yyyy", "03/07/2001"},
        Case{"date_early_year", db::Date::fromYmd(999, 1, 2), "mm/dd/yyyy", "01/02/0999"},
        Case{"date_null", Value(), "mm/dd/yyyy", ""}, Case{"general_money", money("1234.5"), "", "1234.5"},
        Case{"general_whole_money", money("-20"), "", "-20"},
        Case{"general_text", Value("O'Brien"), "", "O'Brien"},
        Case{"general_date", db::Date::fromYmd(2001, 12, 31), "", "12/31/2001"},
        Case{"general_date_time", *db::DateTime::parse("2001-03-07 10:05:09"), "", "03/07/2001 10:05:09"}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Formatting the text of a formatted amount must give the same text. So the amount parser has to
// read back every form these patterns produce, in either locale: $1,234.50 read as text formats
// again to $1,234.50, and $1.234,50 does so in Germany.
TEST(FormatsText, AFormattedAmountFormatsToItself) {
    for (const char* pattern : {"Currency", "$#,###,###,###.00", "$#,###,###,###.##", "###,###,###"}) {
        for (const char* amount : {"1234567.5", "-1234.5", "0.5", "0", "1234"}) {
            for (const QLocale& locale : {kUs, kGermany}) {
                const Pattern p = ui::patternNamed(QString::fromUtf8(pattern));
                const QString once = ui::formatValue(money(amount), p, locale);
                // Passed as a text value rather than an amount, so formatValue has to parse it.
                EXPECT_EQ(ui::formatValue(Value(once.toStdString()), p, locale), once)
                    << pattern << " " << amount << " " << locale.name().toStdString();
            }
        }
    }
}

// Every user sees the organisation's amounts alike, whatever the desktop's locale: dollars, unless
// the server's settings name another locale.
TEST(FormatsText, AmountsShowInTheOrganisationsFormatWhateverTheDesktopsLocale) {
    // The default locale is process-wide, so it is saved here and restored after the loop. An
    // EXPECT failure does not stop the test, so the restore is still reached.
    const QLocale before;
    for (const QLocale& desktop : {kGermany, QLocale(QLocale::Japanese, QLocale::Japan), QLocale::c(), kUs}) {
        // Sets each desktop locale in turn; the currency text from organisationLocale must not
        // change with it.
        QLocale::setDefault(desktop);
        EXPECT_EQ(ui::formatValue(money("2842113.09"), Pattern::Currency, ui::organisationLocale()),
                  "$2,842,113.09")
            << desktop.name().toStdString();
        // A name that is no locale falls back to US English.
        EXPECT_EQ(ui::organisationLocale("not a locale").name(), "en_US");
    }
    QLocale::setDefault(before);
    // A named locale is used as it is, so en_GB gives the pound sign.
    EXPECT_EQ(ui::formatValue(money("-1234.5"), Pattern::Currency, ui::organisationLocale("en_GB")),
              "-£1,234.50");
    EXPECT_EQ(ui::organisationLocale("de_DE"), kGermany);
}

TEST(FormatsText, UnknownPatternNameIsRefused) {
    // #.000 is not one of the known pattern names, so patternNamed throws instead of returning a
    // pattern.
    EXPECT_THROW(ui::patternNamed(u"#.000"), std::invalid_argument);
}

// Row 0 holds one value of each column type and row 1 holds only nulls. For every pattern, a cell
// must read as its value would format, and a null cell as an empty string.
TEST(FormatsCell, ReadsTheTypedColumnAsTheValueWouldShow) {
    db::RecordSetBuilder b({{"I", db::Type::Integer, 0},
                            {"M", db::Type::Decimal, 4},
                            {"F", db::Type::Float, 0},
                            {"T", db::Type::Text, 0},
                            {"D", db::Type::Date, 0},
                            {"DT", db::Type::DateTime, 0}});
    const Value row[] = {Value(-1234),
                         money("1234.5"),
                         Value(0.125),
                         Value("2001-03-07"),
                         db::Date::fromYmd(2001, 3, 7),
                         *db::DateTime::parse("2001-03-07 10:00:00")};
    for (std::size_t c = 0; c < std::size(row); ++c) b.append(c, row[c]);
    b.endRow();
    for (std::size_t c = 0; c < std::size(row); ++c) b.append(c, Value());
    b.endRow();
    const db::RecordSet records = b.finish();

    for (Pattern p : {Pattern::General, Pattern::Currency, Pattern::DollarsCents,
                      Pattern::DollarsOptionalCents, Pattern::WholeNumber, Pattern::Date}) {
        for (std::size_t c = 0; c < records.fieldCount(); ++c) {
            EXPECT_EQ(ui::formatCell(records, 0, c, p, kUs), ui::formatValue(row[c], p, kUs)) << c;
            EXPECT_EQ(ui::formatCell(records, 1, c, p, kUs), QString()) << c;
        }
    }
}

// exactAmountText shows every significant decimal an amount holds, beyond what the pattern shows.
// 1234.5000 keeps two places as $1,234.50, while 1234.5025 shows all four. Trailing zeros past the
// cents are dropped, so -0.0050 shows -$.005. The whole-number pattern still rounds, turning
// 1234.5678 into 1,235.
TEST(FormatsExact, AnAmountShowsEveryDecimalItHasBeyondTheCents) {
    struct Exact {
        const char* amount;
        const char* pattern;
        QString expected;
        QLocale locale = kUs;
    };
    const Exact cases[] = {
        {"1234.5000", "$#,###,###,###.00", "$1,234.50"},
        {"1234.5025", "$#,###,###,###.00", "$1,234.5025"},
        {"-0.0050", "$#,###,###,###.00", "-$.005"},
        {"0.0000", "$#,###,###,###.00", "$.00"},
        {"1234.5", "$#,###,###,###.##", "$1,234.5"},
        {"1234.125", "$#,###,###,###.##", "$1,234.125"},
        {"-1234.125", "Currency", "-$1,234.125"},
        {"1234.125", "Currency", QString::fromUtf8("1.234,125\u00a0€"), kGermany},
        {"922337203685477.5807", "Currency", "$922,337,203,685,477.5807"},
        {"1234.5678", "###,###,###", "1,235"},
    };
    for (const Exact& c : cases)
        EXPECT_EQ(ui::exactAmountText(Decimal::parse(c.amount),
                                      ui::patternNamed(QString::fromUtf8(c.pattern)), c.locale),
                  c.expected)
            << c.amount << " " << c.pattern;
}

// cellAmount reads a cell as an exact decimal. An integer reads at scale 0, and money reads as
// stored. A float reads as money, so 0.125 gives 1250 ten-thousandths. Text reads as shown amount
// text, so ($1,234.50) in parentheses reads as -1234.50. A date, a null, text that is no amount
// and a float as large as 1e300 all give no value.
TEST(FormatsExact, ACellReadsAsTheAmountItShows) {
    db::RecordSetBuilder b({{"I", db::Type::Integer, 0},
                            {"M", db::Type::Decimal, 4},
                            {"F", db::Type::Float, 0},
                            {"T", db::Type::Text, 0},
                            {"D", db::Type::Date, 0}});
    const Value row[] = {Value(-1234), money("1234.5"), Value(0.125), Value("($1,234.50)"),
                         db::Date::fromYmd(2001, 3, 7)};
    for (std::size_t c = 0; c < std::size(row); ++c) b.append(c, row[c]);
    b.endRow();
    b.append(0, Value());
    b.append(1, Value());
    // Far beyond the 64-bit money range, so it must give no value.
    b.append(2, Value(1e300));
    b.append(3, Value("n/a"));
    b.append(4, Value());
    b.endRow();
    const db::RecordSet records = b.finish();

    const std::optional<Decimal> first[] = {Decimal{-1234, 0}, Decimal::money(12345000), Decimal::money(1250),
                                            Decimal::parse("-1234.50"), std::nullopt};
    for (std::size_t c = 0; c < records.fieldCount(); ++c) {
        EXPECT_EQ(ui::cellAmount(records, 0, c, kUs), first[c]) << c;
        EXPECT_EQ(ui::cellAmount(records, 1, c, kUs), std::nullopt) << c;
    }
}

}  // namespace
