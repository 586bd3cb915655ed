/*
 * Tests the value types. Decimal keeps an int64 count of units and a scale (digits after the
 * point), so "1234.50" is 123450 at scale 2. Date counts days from 1970-01-01. DateTime parses and
 * prints with an optional fraction. Value refuses a typed read of null or of another type.
 */
#include "db/Error.h"
#include "db/Value.h"

#include <gtest/gtest.h>

#include <limits>

using db::Date;
using db::DateTime;
using db::Decimal;

TEST(Decimal, ParsesAndPrintsExactly) {
    struct Case {
        const char* text;
        std::int64_t units;
        int scale;
        const char* printed;
    };
    // The int64 limits at scale 4 parse and print back exactly; "+7" and ".25" are accepted, and
    // the printed text gains a leading 0 or drops the "+".
    const Case cases[] = {
        {"1234.50", 123450, 2, "1234.50"},
        {"-0.5", -5, 1, "-0.5"},
        {".25", 25, 2, "0.25"},
        {"+7", 7, 0, "7"},
        {"922337203685477.5807", std::numeric_limits<std::int64_t>::max(), 4, "922337203685477.5807"},
        {"-922337203685477.5808", std::numeric_limits<std::int64_t>::min(), 4, "-922337203685477.5808"},
    };
    for (const Case& c : cases) {
        const Decimal d = Decimal::parse(c.text);
        EXPECT_EQ(d.units, c.units) << c.text;
        EXPECT_EQ(d.scale, c.scale) << c.text;
        EXPECT_EQ(d.toString(), c.printed) << c.text;
    }
}

TEST(Decimal, RejectsWhatIsNoNumber) {
    // 9223372036854775808 is one above the int64 maximum, so overflow throws rather than wrapping.
    for (const char* bad : {"", "-", ".", "1.2.3", "1e5", "12a", "1,000", "9223372036854775808"})
        EXPECT_THROW(Decimal::parse(bad), db::Error) << bad;
}

TEST(Decimal, RescalesWithoutLosingDigits) {
    EXPECT_EQ(Decimal::parse("1234.5").rescaled(4).units, 12345000);
    EXPECT_EQ(Decimal::parse("12.3400").rescaled(2).units, 1234);
    EXPECT_THROW(Decimal::parse("12.345").rescaled(2), db::Error);
    // 922337203685477 × 10^5 exceeds the int64 maximum, so rescaling throws instead of
    // overflowing.
    EXPECT_THROW(Decimal::parse("922337203685477").rescaled(5), db::Error);
    // Equality compares values, not scales, so 1.5 equals 1.5000.
    EXPECT_EQ(Decimal::parse("1.5"), Decimal::parse("1.5000"));
    EXPECT_FALSE(Decimal::parse("1.5") == Decimal::parse("1.05"));
}

TEST(Date, RoundTripsCalendarDates) {
    for (const char* text : {"1970-01-01", "2001-03-07", "2000-02-29", "1899-12-30", "2100-12-31"}) {
        const auto d = Date::parse(text);
        ASSERT_TRUE(d) << text;
        EXPECT_EQ(d->toString(), text);
    }
    // Days count from 1970-01-01, so January 2 is day 1.
    EXPECT_EQ(Date::fromYmd(1970, 1, 2).days, 1);
    // 2001 has no February 29, and months and days must have two digits.
    EXPECT_FALSE(Date::parse("2001-02-29"));
    EXPECT_FALSE(Date::parse("2001-3-7"));
}

TEST(DateTime, ParsesFractionsAndPrintsThem) {
    const auto t = DateTime::parse("2003-11-05 14:07:09.25");
    ASSERT_TRUE(t);
    // A fraction prints with six digits, and whole seconds print with none.
    EXPECT_EQ(t->toString(), "2003-11-05 14:07:09.250000");
    EXPECT_EQ(t->date(), Date::fromYmd(2003, 11, 5));
    // One second before 1970 must still fall on 1969-12-31, not on the day rounded toward zero.
    EXPECT_EQ(DateTime::parse("1969-12-31 23:59:59")->date(), Date::fromYmd(1969, 12, 31));
    EXPECT_EQ(DateTime::parse("2003-11-05")->toString(), "2003-11-05 00:00:00");
    EXPECT_FALSE(DateTime::parse("2003-11-05 25:00:00"));
}

TEST(Value, TypedReadsRefuseNullAndOtherTypes) {
    const db::Value null;
    EXPECT_TRUE(null.isNull());
    EXPECT_THROW(null.integer(), db::Error);
    EXPECT_THROW(db::Value("12").integer(), db::Error);
    EXPECT_EQ(db::Value(std::int64_t{12}).integer(), 12);
    // money takes units at scale 4, so 5000 prints as 0.5000.
    EXPECT_EQ(db::Value(Decimal::money(5000)).toString(), "0.5000");
    EXPECT_EQ(null.toString(), "");
}
