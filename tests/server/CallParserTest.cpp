/*
 * Tests server::parseCall, which turns a stored-procedure call written as SQL text into a database
 * qualifier, a procedure name and literal arguments, and lists each "?" position as a marker. Text
 * that is not such a call yields no call and is left to SQL, while a malformed call throws
 * db::Error naming the procedure.
 */
#include "db/Error.h"
#include "server/CallParser.h"

#include <gtest/gtest.h>

using db::Value;

TEST(CallParser, ReadsLiteralArguments) {
    struct Case {
        const char* text;
        const char* database;
        const char* name;
        std::vector<Value> args;
    };
    // Accepted: EXEC or execute, an empty or dbo schema, brackets, N-prefixed strings, doubled
    // quotes, one trailing semicolon and surrounding blanks. The database qualifier keeps its
    // case.
    const Case cases[] = {
        {"SPBV_SwitchGroupItems 3,0,''", "", "SPBV_SwitchGroupItems", {3, 0, ""}},
        {"SPBV_GroupStamp 2", "", "SPBV_GroupStamp", {2}},
        {"  SPBV_GroupStampBlock  ", "", "SPBV_GroupStampBlock", {}},
        {"EXEC SPBV_GroupStamp 0, '200301'", "", "SPBV_GroupStamp", {0, "200301"}},
        {"execute dbo.[SPBV_X] -5 , N'O''Brien; DROP TABLE x --'",
         "",
         "SPBV_X",
         {-5, "O'Brien; DROP TABLE x --"}},
        {"SPBV_SwitchGroupItems 2,17,'200101|CN|ADJ''01|4'",
         "",
         "SPBV_SwitchGroupItems",
         {2, 17, "200101|CN|ADJ'01|4"}},
        {"SPBV_GroupStamp 2;", "", "SPBV_GroupStamp", {2}},
        {"SPBV_GroupStampBlock ; ", "", "SPBV_GroupStampBlock", {}},
        {"VESK_UTIL.dbo.SPBV_GroupStamp 0,'202401';", "VESK_UTIL", "SPBV_GroupStamp", {0, "202401"}},
        {"EXEC [vesk_util]..SPBV_GroupStampBlock", "vesk_util", "SPBV_GroupStampBlock", {}},
    };
    for (const Case& c : cases) {
        const auto call = server::parseCall(c.text);
        ASSERT_TRUE(call) << c.text;
        EXPECT_EQ(call->database, c.database) << c.text;
        EXPECT_EQ(call->name, c.name) << c.text;
        EXPECT_EQ(call->args, c.args) << c.text;
        EXPECT_TRUE(call->markers.empty()) << c.text;
    }
}

TEST(CallParser, MarksTheArgumentsToBeBound) {
    const auto call = server::parseCall("EXEC SPBV_SetGLJCodeStatus ?, 1, ?");
    ASSERT_TRUE(call);
    // Each "?" leaves a null Value in its place and its index in markers, here 0 and 2; two marks
    // with no comma between them throw.
    EXPECT_EQ(call->args, (std::vector<Value>{Value(), 1, Value()}));
    EXPECT_EQ(call->markers, (std::vector<std::size_t>{0, 2}));
    EXPECT_THROW(server::parseCall("SPBV_SetGLJCodeStatus ??"), db::Error);
}

TEST(CallParser, LeavesOtherStatementsToSql) {
    // Other statements, a leading comment, and empty or blank text give no call rather than an
    // error.
    for (const char* sql : {"SELECT * FROM VW_BV_GETTRANS", "update PJTRAN set User1 = ''",
                            "-- note\nSELECT 1", "WITH x AS (SELECT 1) SELECT * FROM x", "", "   "})
        EXPECT_FALSE(server::parseCall(sql)) << sql;
}

TEST(CallParser, RefusesAnythingButLiteralsAndNamesTheProcedure) {
    // Refused: trailing statements or comments, inline comments, unclosed strings, missing or
    // extra separators, non-integer or overflowing numbers, subqueries, bare words, a doubled
    // semicolon and a schema other than dbo.
    const char* bad[] = {
        "SPBV_SwitchGroupItems 3,0,''; DELETE FROM InvoiceChoice",
        "SPBV_SwitchGroupItems 3,0,'' -- hidden",
        "SPBV_SwitchGroupItems 3,0,/* x */''",
        "SPBV_SwitchGroupItems 3,0,'open",
        "SPBV_SwitchGroupItems 3,0,",
        "SPBV_SwitchGroupItems 3 0",
        "SPBV_SwitchGroupItems 1.5,0,''",
        "SPBV_SwitchGroupItems 3,(SELECT 1),''",
        "SPBV_SwitchGroupItems 3,x,''",
        "EXEC SPBV_SwitchGroupItems 99999999999999999999,0,''",
        "SPBV_SwitchGroupItems 3,0,'';;",
        "SPBV_SwitchGroupItems 3,0,''; SELECT 1",
        "SPBV_SwitchGroupItems; 3,0,''",
        "VESK_UTIL.guest.SPBV_SwitchGroupItems 3,0,''",
    };
    for (const char* text : bad) {
        try {
            server::parseCall(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const db::Error& e) {
            // Every message must name the procedure, so the caller can tell which call was
            // refused.
            EXPECT_NE(std::string(e.what()).find("SPBV_SwitchGroupItems"), std::string::npos)
                << text << " -> " << e.what();
        }
    }
}
