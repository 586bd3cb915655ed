/*
 * Checks the "yyyymm" period rules. IsValidPeriod accepts exactly six ASCII digits between 198001
 * and 210012, with a month from 01 to 12. TrimBlanks removes spaces only, and ReportInvalidPeriod
 * shows one Ok box.
 */
#include "common/Period.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

TEST(Period, AcceptsSixDigitsWithinTheBounds) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Each false case breaks a single rule: a bound, a month of 00 or 13, the length, a sign, an
    // exponent, a separator, full-width digits or a trailing blank.
    const Case cases[] = {
        {"198001", true},        {"210012", true},  {"200307", true},  {"197912", false},  {"210101", false},
        {"200300", false},       {"200313", false}, {"20031", false},  {"2003071", false}, {"", false},
        {"2003.1", false},       {"+20031", false}, {"2e+031", false}, {"2,0031", false},  {"$20031", false},
        {"２００３０７", false}, {"20030 ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::IsValidPeriod(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(Period, TrimsBlanksOnly) {
    EXPECT_EQ(common::TrimBlanks("  200301 "), "200301");
    // A tab is not a blank, so it stays.
    EXPECT_EQ(common::TrimBlanks("\t200301"), "\t200301");
    EXPECT_EQ(common::TrimBlanks("   "), "");
}

TEST(Period, RefusalBoxNamesTheFormat) {
    ScriptedDialogs dialogs;
    common::ReportInvalidPeriod();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].prompt, QString("Global Period Stamp Invalid\rRequired format = yyyymm"));
    EXPECT_EQ(dialogs.boxes[0].title, "Period Stamp Entry Error");
    EXPECT_EQ(dialogs.boxes[0].buttons, ui::Buttons::Ok);
}
