/*
 * Checks how connect-string attribute values are quoted, parsed back and looked up. quoteAttribute
 * wraps a value in braces only when it holds characters that could end or split an attribute.
 * parseAttributes must then recover each value exactly, and findAttribute must match keys in any
 * case.
 */
#include "db/ConnectString.h"
#include "db/Error.h"

#include <gtest/gtest.h>

TEST(ConnectString, QuotesOnlyValuesThatCouldChangeAttributes) {
    EXPECT_EQ(db::quoteAttribute("SERVER01"), "SERVER01");
    EXPECT_EQ(db::quoteAttribute(""), "");
    EXPECT_EQ(db::quoteAttribute("my server"), "my server");
    EXPECT_EQ(db::quoteAttribute("pa;ss"), "{pa;ss}");
    EXPECT_EQ(db::quoteAttribute("a=b"), "{a=b}");
    // Inside braces a closing brace is doubled, so "x}y{" becomes "{x}}y{}"; an opening brace
    // needs no escape.
    EXPECT_EQ(db::quoteAttribute("x}y{"), "{x}}y{}");
}

TEST(ConnectString, QuotedValuesParseBackIntact) {
    // ";PWD=evil" must stay inside UID's value rather than add a fourth attribute that overrides
    // the password.
    for (const char* value : {"pa;ss", "a=b", "x}y{", "}}", ";PWD=evil", "plain"}) {
        const std::string s = "UID=" + db::quoteAttribute(value) + ";PWD=secret;Database=HALVERN";
        const db::Attributes attrs = db::parseAttributes(s);
        ASSERT_EQ(attrs.size(), 3u) << value;
        EXPECT_EQ(attrs[0].second, value);
        EXPECT_EQ(attrs[1].second, "secret");
        EXPECT_EQ(attrs[2].second, "HALVERN");
    }
}

TEST(ConnectString, FindsAttributesOfEngineAndDriverStrings) {
    const std::string dao = "ODBC;DSN=BOVANEL_01;UID=;PWD=;Database=HALVERN;LoginTimeout=0";
    EXPECT_EQ(db::findAttribute(dao, "database"), "HALVERN");
    EXPECT_EQ(db::findAttribute(dao, "UID"), "");
    EXPECT_EQ(db::findAttribute(dao, "Server"), std::nullopt);
    EXPECT_EQ(db::findAttribute("Driver={SQL Server};Database=VESK_UTIL", "DRIVER"), "SQL Server");
    EXPECT_THROW(db::parseAttributes("PWD={open"), db::Error);
}
