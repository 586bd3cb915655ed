/*
 * Tests the conversion between UTF-8 and SQLWCHAR units. toWide returns WideText ending in a NUL
 * unit and throws db::Error on malformed UTF-8. toUtf8 takes a pointer and a unit count and puts a
 * replacement character for any unpaired surrogate.
 */
#include "db/Error.h"
#include "db/odbc/Utf16.h"

#include <gtest/gtest.h>

#include <vector>

using db::odbc::toUtf8;
using db::odbc::toWide;

namespace {

// Turns a brace list into a vector of units so it can sit inside a case initializer.
std::vector<SQLWCHAR> units(std::initializer_list<SQLWCHAR> list) {
    return list;
}

// toWide's result must end in a NUL unit; stripping it lets the result compare equal to a case's
// units.
std::vector<SQLWCHAR> withoutNul(db::odbc::WideText w) {
    EXPECT_EQ(w.back(), 0);
    w.pop_back();
    return w;
}

}  // namespace

TEST(Utf16, EncodesEachLengthOfUtf8) {
    struct Case {
        const char* label;
        const char* utf8;
        std::vector<SQLWCHAR> utf16;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"ASCII with a quote", "O'B", units({'O', '\'', 'B'})},
        {"two bytes", "ü", units({0x00FC})},
        {"three bytes", "–東", units({0x2013, 0x6771})},
        {"four bytes, a surrogate pair", "😀", units({0xD83D, 0xDE00})},
        {"pair between others", "a😀b", units({'a', 0xD83D, 0xDE00, 'b'})},
        {"highest code point", "\xF4\x8F\xBF\xBF", units({0xDBFF, 0xDFFF})},
    };
    for (const Case& c : cases) {
        // Each case is checked both ways, so the encoder and the decoder must agree on every
        // length of sequence.
        EXPECT_EQ(withoutNul(toWide(c.utf8)), c.utf16) << c.label;
        EXPECT_EQ(toUtf8(c.utf16.data(), c.utf16.size()), c.utf8) << c.label;
    }
}

TEST(Utf16, RefusesMalformedUtf8) {
    for (const char* bad :
         {"\x80", "a\xC3", "\xC0\xAF", "\xE2\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"})
        EXPECT_THROW(toWide(bad), db::Error) << testing::PrintToString(bad);
}

TEST(Utf16, ReplacesUnpairedSurrogates) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* label;
        std::vector<SQLWCHAR> utf16;
        std::string utf8;
    };
    // Each lone surrogate becomes one replacement character, and the units around it are kept.
    const Case cases[] = {
        {"high at the end", units({'a', 0xD83D}), "a" + replacement},
        {"high before a letter", units({0xD83D, 'x'}), replacement + "x"},
        {"low alone", units({0xDE00, 'b'}), replacement + "b"},
    };
    for (const Case& c : cases) EXPECT_EQ(toUtf8(c.utf16.data(), c.utf16.size()), c.utf8) << c.label;
}
