#include "db/Error.h"
#include "server/Dialect.h"

#include <gtest/gtest.h>

using server::DatabaseId;

TEST(Dialect, RewritesSqlServerNamesAndQuotes) {
    struct Case {
        const char* input;
        DatabaseId own;
        const char* expected;
    };
    const Case cases[] = {
        {"UPDATE arveline.dbo.PJTRAN SET User1 = '200101'", DatabaseId::Arveline,
         "UPDATE PJTRAN SET User1 = '200101'"},
        {"UPDATE arveline.dbo.PJTRAN SET User1 = '200101'", DatabaseId::Halvern,
         "UPDATE arveline.PJTRAN SET User1 = '200101'"},
        {"SELECT * FROM HALVERN..VW_BV_GETTRANS", DatabaseId::Utility,
         "SELECT * FROM HALVERN.VW_BV_GETTRANS"},
        {"SELECT * FROM dbo.VW_GroupStampReady ORDER BY [Sum Amount] DESC", DatabaseId::Utility,
         "SELECT * FROM VW_GroupStampReady ORDER BY \"Sum Amount\" DESC"},
        {"SELECT [a\"b], [x]]y] FROM t", DatabaseId::Utility, "SELECT \"a\"\"b\", \"x]y\" FROM t"},
        {"SELECT N'Zürich', 'it''s [not] a.dbo.name' FROM t", DatabaseId::Utility,
         "SELECT 'Zürich', 'it''s [not] a.dbo.name' FROM t"},
        {"SELECT t.amount, t.* FROM PJTRAN t WHERE LEN(Trim(t.User1)) = 0", DatabaseId::Arveline,
         "SELECT t.amount, t.* FROM PJTRAN t WHERE LEN(Trim(t.User1)) = 0"},
        {"SELECT 1.5 -- [kept] dbo.x\n", DatabaseId::Utility, "SELECT 1.5 -- [kept] dbo.x\n"},
        {"SELECT ISNULL (User1, '') FROM t WHERE User1 ISNULL", DatabaseId::Utility,
         "SELECT IFNULL (User1, '') FROM t WHERE User1 ISNULL"},
    };
    for (const Case& c : cases) EXPECT_EQ(server::translate(c.input, c.own), c.expected) << c.input;
}

TEST(Dialect, RefusesUnbalancedQuoting) {
    for (const char* bad : {"SELECT 'open", "SELECT [open", "SELECT 1 /* open"})
        EXPECT_THROW(server::translate(bad, DatabaseId::Utility), db::Error) << bad;
}

TEST(Dialect, UpdatesAndDeletesGiveUpTheValuesTheyCompare) {
    struct Case {
        const char* input;
        const char* expected;
        std::vector<db::Value> values;
    };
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
        EXPECT_EQ(server::translate(c.input, DatabaseId::Arveline, &values), c.expected) << c.input;
        EXPECT_EQ(values, c.values) << c.input;
    }
}
