/*
 * Checks isObjectName: it accepts a table or view name of up to three dot-separated parts, plain
 * or bracketed with "]]" inside, with surrounding spaces. It refuses statements, trailing text,
 * empty or unclosed parts, four parts and a leading digit.
 */
#include "db/SqlText.h"

#include <gtest/gtest.h>

TEST(SqlText, TellsABareTableOrViewNameFromAStatement) {
    for (const char* name :
         {"VW_GetBatchStatus", "  VW_GetBatchStatus ", "[VW_GetBatchStatus]", "[Created On]", "[odd]]name]",
          "dbo.VW_GetBatchStatus", "VESK_UTIL.dbo.VW_GetBatchStatus", "[VESK_UTIL].[dbo].[VW_GetBatchStatus]",
          "#scratch", "Zürich"})
        EXPECT_TRUE(db::isObjectName(name)) << name;
    for (const char* statement :
         {"", "   ", "SELECT * FROM VW_GetBatchStatus", "SPBV_ReSyncAPDist 1", "VW_X WHERE 1 = 1", "a.b.c.d",
          "VW_X;", "[unclosed", "[]", "dbo.", ".VW_X", "1VW", "VW_X --", "VW_X\tY", "[a]b"})
        EXPECT_FALSE(db::isObjectName(statement)) << statement;
}
