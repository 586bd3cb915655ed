/*
 * Tests the in-memory snapshot. RecordSetBuilder takes a list of fields (name, type, scale) and
 * receives values by column index with append. endRow closes each row, and finish yields a
 * RecordSet that is read by row and by column index or field name. oneTextColumn builds a single
 * Text column of any length, with nulls at fixed rows, for the tests of text storage forms and
 * memory use. The last test counts page faults to show that a refilled snapshot reuses memory
 * freed by the one before.
 */
#include "db/Error.h"
#include "db/RecordSet.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <functional>
#include <string>

using db::Field;
using db::RecordSetBuilder;
using db::Type;
using db::Value;

namespace {

// Each row where r % 7 == 3 (3, 10, 17, …) is null, and the rest hold text(r), so callers can
// check rows against the same function and the same null rule.
db::RecordSet oneTextColumn(std::size_t rows, const std::function<std::string(std::size_t)>& text) {
    RecordSetBuilder b({{"T", Type::Text, 0}});
    for (std::size_t r = 0; r < rows; ++r) {
        if (r % 7 == 3)
            b.append(0, Value());
        else
            b.append(0, Value(text(r)));
        b.endRow();
    }
    return b.finish();
}

}  // namespace

// Row 0 holds one value of each type and row 1 holds nulls. At scale 4, 1234.5 is kept as 1234.5 ×
// 10^4 = 12345000 units and prints with four decimals.
TEST(RecordSet, HoldsEveryTypeWithNulls) {
    RecordSetBuilder b({{"Id", Type::Integer, 0},
                        {"Amount", Type::Decimal, 4},
                        {"Rate", Type::Float, 0},
                        {"Name", Type::Text, 0},
                        {"Day", Type::Date, 0},
                        {"At", Type::DateTime, 0}});
    b.append(0, Value(7));
    b.append(1, Value(db::Decimal::parse("1234.5")));
    b.append(2, Value(0.25));
    b.append(3, Value("O'Brien"));
    b.append(4, Value(db::Date::fromYmd(2001, 3, 7)));
    b.append(5, Value(*db::DateTime::parse("2001-03-07 10:00:00")));
    b.endRow();
    // A null is accepted in every column, whatever its type.
    for (std::size_t c = 0; c < 6; ++c) b.append(c, Value());
    b.endRow();
    const db::RecordSet rs = b.finish();

    ASSERT_EQ(rs.rowCount(), 2u);
    EXPECT_EQ(rs.integer(0, 0), 7);
    EXPECT_EQ(rs.decimal(0, 1).units, 12345000);
    // The lowercase "amount" finds the field "Amount" by name.
    EXPECT_EQ(rs.value(0, "amount").toString(), "1234.5000");
    EXPECT_EQ(rs.real(0, 2), 0.25);
    EXPECT_EQ(rs.text(0, 3), "O'Brien");
    EXPECT_EQ(rs.value(0, 4).toString(), "2001-03-07");
    EXPECT_EQ(rs.value(0, 5).toString(), "2001-03-07 10:00:00");
    for (std::size_t c = 0; c < 6; ++c) {
        EXPECT_FALSE(rs.isNull(0, c));
        EXPECT_TRUE(rs.isNull(1, c));
        EXPECT_TRUE(rs.value(1, c).isNull());
    }
}

TEST(RecordSet, FindsFieldsWithoutRegardToCase) {
    RecordSetBuilder b({{"RecordID", Type::Integer, 0}, {"Sum Amount", Type::Decimal, 4}});
    const db::RecordSet rs = b.finish();
    EXPECT_EQ(rs.fieldIndex("RECORDID"), 0u);
    EXPECT_EQ(rs.fieldIndex("sum amount"), 1u);
    // A name must match a whole field, so "Sum" does not find "Sum Amount". findField yields
    // nothing where fieldIndex throws db::Error.
    EXPECT_FALSE(rs.findField("Sum"));
    EXPECT_THROW(rs.fieldIndex("Missing"), db::Error);
}

TEST(RecordSet, RejectsValuesOfAnotherTypeOrLosingDigits) {
    RecordSetBuilder b({{"N", Type::Integer, 0}, {"M", Type::Decimal, 2}});
    // An Integer column refuses text even when it reads as a number, and a scale-2 column refuses
    // 1.005, which would lose its third decimal.
    EXPECT_THROW(b.append(0, Value("12")), db::Error);
    EXPECT_THROW(b.append(1, Value(db::Decimal::parse("1.005"))), db::Error);
}

TEST(RecordSet, CopiesShareTheRows) {
    const db::RecordSet a = oneTextColumn(10, [](std::size_t r) { return std::to_string(r); });
    const db::RecordSet b = a;
    // Equal data pointers show that a copied RecordSet shares the text storage of the original.
    EXPECT_EQ(a.text(4, 0).data(), b.text(4, 0).data());
}

// The text column changes its form as it fills; every form must give back every row.
TEST(TextColumn, KeepsEveryRowThroughEachStorageForm) {
    struct Case {
        const char* name;
        std::size_t rows;
        std::function<std::string(std::size_t)> text;
    };
    // Three distinct texts fit one-byte codes. r % 600 gives 600 distinct texts, more than 256,
    // and r % 70000 gives 70000, more than 65536. "distinct after repeats" gives 3000 equal rows
    // and then only new texts.
    const Case cases[] = {
        {"few distinct, 1-byte codes", 5000, [](std::size_t r) { return "CN" + std::to_string(r % 3); }},
        {"widens to 2-byte codes", 90000, [](std::size_t r) { return "V" + std::to_string(r % 600); }},
        {"widens to 4-byte codes", 300000, [](std::size_t r) { return "P" + std::to_string(r % 70000); }},
        {"mostly distinct, plain", 20000, [](std::size_t r) { return "Desc " + std::to_string(r); }},
        {"distinct after repeats", 6000,
         [](std::size_t r) { return r < 3000 ? std::string("same") : "u" + std::to_string(r); }},
        {"empty texts", 100, [](std::size_t) { return std::string(); }},
    };
    for (const Case& c : cases) {
        const db::RecordSet rs = oneTextColumn(c.rows, c.text);
        ASSERT_EQ(rs.rowCount(), c.rows) << c.name;
        for (std::size_t r = 0; r < c.rows; ++r) {
            if (r % 7 == 3) {
                ASSERT_TRUE(rs.isNull(r, 0)) << c.name << " row " << r;
            } else {
                ASSERT_FALSE(rs.isNull(r, 0)) << c.name << " row " << r;
                // Every non-null row is compared with the text that built it, so a wrong code or
                // offset in any storage form shows up.
                ASSERT_EQ(rs.text(r, 0), c.text(r)) << c.name << " row " << r;
            }
        }
    }
}

TEST(TextColumn, RepeatedValuesCostLessThanTheirBytes) {
    const db::RecordSet rs =
        oneTextColumn(100000, [](std::size_t r) { return "Vendor Name " + std::to_string(r % 200); });
    // Each text is at least 13 bytes ("Vendor Name 0"), so staying under 4 bytes a row is possible
    // only if the 200 repeated texts are stored once.
    EXPECT_LT(rs.memoryBytes(), 100000u * 4);
}

// A column codes its texts while the dictionary takes less room than the texts with an offset
// each, which decides even after early rows that all look distinct.
TEST(TextColumn, StaysCodedOnlyWhileThatIsSmaller) {
    struct Case {
        const char* name;
        std::function<std::string(std::size_t)> text;
        bool coded;
    };
    constexpr std::size_t rows = 200000;
    // In the first case, rows below 20000 give "PO" + r/2, so those rows bring 10000 new texts.
    // After that, r % 20000 repeats them, for 20000 distinct texts over 200000 rows.
    const Case cases[] = {
        {"one in ten distinct, most of the first rows new",
         [](std::size_t r) { return "PO" + std::to_string(r < 20000 ? r / 2 : r % 20000); }, true},
        {"every one distinct", [](std::size_t r) { return "200101|CN|" + std::to_string(r) + "|1"; }, false},
    };
    for (const Case& c : cases) {
        const db::RecordSet rs = oneTextColumn(rows, c.text);
        std::size_t textBytes = 0;
        // Null rows add no text bytes.
        for (std::size_t r = 0; r < rows; ++r) textBytes += r % 7 == 3 ? 0 : c.text(r).size();
        const std::size_t plain = textBytes + rows * 4;
        if (c.coded) {
            EXPECT_LT(rs.memoryBytes(), plain / 2) << c.name;
        } else {
            // The plain form may exceed the plain sum by one bit a row (rows / 8 bytes) plus three
            // 4096-byte pages.
            EXPECT_LE(rs.memoryBytes(), plain + rows / 8 + 3 * 4096) << c.name;
        }
        EXPECT_EQ(rs.text(rows - 1, 0), c.text(rows - 1)) << c.name;
    }
}

// A finished snapshot holds what its rows take, not the room its buffers grew to.
TEST(RecordSet, HoldsNoMoreThanItsRowsTake) {
    constexpr std::size_t rows = 300001;
    RecordSetBuilder b({{"N", Type::Integer, 0}, {"D", Type::Date, 0}});
    for (std::size_t r = 0; r < rows; ++r) {
        b.append(0, Value(static_cast<std::int64_t>(r)));
        b.append(1, Value(db::Date{static_cast<std::int32_t>(r)}));
        b.endRow();
    }
    const db::RecordSet rs = b.finish();
    // Eight bytes per integer and four per date, plus one 64-bit word per 64 rows for each column.
    // For 300001 rows that is 3600012 + 2 × 4688 × 8 = 3675020 bytes, and four pages of slack are
    // allowed.
    const std::size_t needed = rows * (8 + 4) + 2 * (rows / 64 + 1) * 8;
    EXPECT_LE(rs.memoryBytes(), needed + 4 * 4096);
    EXPECT_EQ(rs.integer(rows - 1, 0), static_cast<std::int64_t>(rows - 1));
}

// The memory of a snapshot that is gone serves the next: refreshing a list touches no fresh pages.
TEST(RecordSet, ARefreshReusesTheMemoryOfTheSnapshotBefore) {
    // ru_minflt counts minor page faults so far; a page newly taken from the system faults the
    // first time it is touched.
    const auto freshPages = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    };
    const auto fill = [] {
        RecordSetBuilder b({{"N", Type::Integer, 0}});
        // 2,000,000 integers of 8 bytes are 16,000,000 bytes, about 3906 pages.
        for (std::int64_t r = 0; r < 2'000'000; ++r) {
            b.append(0, Value(r));
            b.endRow();
        }
        return b.finish();
    };
    long first = 0, again = 0;
    {
        const long before = freshPages();
        const db::RecordSet rs = fill();
        first = freshPages() - before;
    }
    {
        const long before = freshPages();
        const db::RecordSet rs = fill();
        again = freshPages() - before;
    }
    // The first fill must fault at least 2000000 × 8 / 4096 / 2 = 1953 pages, which shows the
    // count sees the allocation. The refill must then fault under a quarter of that.
    EXPECT_GT(first, 2'000'000 * 8 / 4096 / 2);
    EXPECT_LT(again, first / 4) << "first " << first;
}
