/*
 * Checks server::translate by comparing whole output strings. The function turns statements
 * written for SQL Server into the embedded engine's dialect. Database and schema prefixes are
 * dropped and brackets become double quotes, while string literals and comments pass unchanged.
 * Unbalanced quoting or an unknown database throws db::Error. When given a vector, translate also
 * moves the literals compared in a single UPDATE or DELETE into it, leaving ? markers.
 */
#include "db/Error.h"
#include "server/Dialect.h"

#include <gtest/gtest.h>

TEST(Dialect, RewritesSqlServerNamesAndQuotes) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // Inside brackets ]] stands for one ], and a " must be doubled once the name is in double
    // quotes: [x]]y] gives "x]y". ISNULL becomes IFNULL only where it is called; the trailing
    // ISNULL operator stays.
    const Case cases[] = {
        // The three databases share one file: a database's name goes, whichever it is.
        {"UPDATE arveline.dbo.PJTRAN SET User1 = '200101'", "UPDATE PJTRAN SET User1 = '200101'"},
        {"SELECT * FROM HALVERN..VW_BV_GETTRANS", "SELECT * FROM VW_BV_GETTRANS"},
        {"SELECT d.VendId FROM ARVELINE.APDoc d", "SELECT d.VendId FROM APDoc d"},
        {"SELECT * FROM dbo.VW_GroupStampReady ORDER BY [Sum Amount] DESC",
         "SELECT * FROM VW_GroupStampReady ORDER BY \"Sum Amount\" DESC"},
        {"SELECT [a\"b], [x]]y] FROM t", "SELECT \"a\"\"b\", \"x]y\" FROM t"},
        {"SELECT N'Zürich', 'it''s [not] a.dbo.name' FROM t",
         "SELECT 'Zürich', 'it''s [not] a.dbo.name' FROM t"},
        {"SELECT t.amount, t.* FROM PJTRAN t WHERE LEN(Trim(t.User1)) = 0",
         "SELECT t.amount, t.* FROM PJTRAN t WHERE LEN(Trim(t.User1)) = 0"},
        {"SELECT 1.5 -- [kept] dbo.x\n", "SELECT 1.5 -- [kept] dbo.x\n"},
        {"SELECT ISNULL (User1, '') FROM t WHERE User1 ISNULL",
         "SELECT IFNULL (User1, '') FROM t WHERE User1 ISNULL"},
    };
    for (const Case& c : cases) EXPECT_EQ(server::translate(c.input), c.expected) << c.input;
}

TEST(Dialect, RefusesUnbalancedQuotingAndUnknownDatabases) {
    // Nowhere is not a known database, so its qualified name is refused rather than stripped.
    for (const char* bad :
         {"SELECT 'open", "SELECT [open", "SELECT 1 /* open", "SELECT * FROM Nowhere.dbo.PJTRAN"})
        EXPECT_THROW(server::translate(bad), db::Error) << bad;
}

TEST(Dialect, UpdatesAndDeletesGiveUpTheValuesTheyCompare) {
    struct Case {
        const char* input;
        const char* expected;
        std::vector<db::Value> values;
    };
    // Only string or unsigned integer literals that are compared become markers, in textual order.
    // In the DELETE, -3, 1.5 and the IN list stay literal, and 'ADJ''01' comes back unescaped as
    // ADJ'01.
    const Case cases[] = {
        {"UPDATE arveline.dbo.PJTRAN SET User1 = '200612' WHERE FISCALNO = '200103' AND BATCH_ID = 'ADJ''01' "
         "AND DETAIL_NUM = 12",
         "UPDATE PJTRAN SET User1 = ? WHERE FISCALNO = ? AND BATCH_ID = ? AND DETAIL_NUM = ?",
         {"200612", "200103", "ADJ'01", 12}},
        {"DELETE FROM t WHERE a >= 5 AND b <> N'x' AND c = -3 AND d = 1.5 AND e IN (1, 2)",
         "DELETE FROM t WHERE a >= ? AND b <> ? AND c = -3 AND d = 1.5 AND e IN (1, 2)",
         {5, "x"}},
        // Values stay literals outside a single UPDATE or DELETE.
        {"SELECT * FROM t WHERE a = 'x'", "SELECT * FROM t WHERE a = 'x'", {}},
        {"UPDATE t SET a = 1; UPDATE t SET b = 2", "UPDATE t SET a = 1; UPDATE t SET b = 2", {}},
    };
    for (const Case& c : cases) {
        std::vector<db::Value> values;
        EXPECT_EQ(server::translate(c.input, &values), c.expected) << c.input;
        EXPECT_EQ(values, c.values) << c.input;
    }
}
