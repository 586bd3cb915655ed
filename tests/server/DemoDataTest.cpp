/*
 * Builds demo servers and checks three things: the same options give the same data, the
 * transaction list reaches each edge case the windows must handle, and every demo batch id is
 * distinct and fits its column. Each test builds its own folders, so no state is shared between
 * them.
 */
#include "server/DemoData.h"
#include "server/EmbeddedServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using server::DatabaseId;

namespace {

// Gives "" when the query has no rows; in the count lambda below that empty string makes std::stoi
// throw.
std::string firstValue(server::EmbeddedSession& s, const std::string& sql) {
    const db::RecordSet rs = s.query(sql);
    return rs.rowCount() ? rs.value(0, 0).toString() : "";
}

}  // namespace

TEST(DemoData, IsTheSameForTheSameSeed) {
    TempFolder a, b;
    // The first option sets the PJTRAN row count, as the 3000 check below confirms.
    server::createDemoServer(a.path(), {3000, 7});
    server::createDemoServer(b.path(), {3000, 7});
    // Sums the row count, the total amount and the total text length into one string. ISNULL turns
    // a NULL User1 into '~' so that row's concatenation is not NULL and its length still counts.
    const char* digest =
        "SELECT COUNT(*) || '/' || SUM(amount) || '/' || SUM(LENGTH(tr_comment || ISNULL(User1, '~') || "
        "tr_id02)) "
        "FROM PJTRAN";
    server::EmbeddedSession la(a.path(), DatabaseId::Arveline), lb(b.path(), DatabaseId::Arveline);
    EXPECT_EQ(firstValue(la, digest), firstValue(lb, digest));
    EXPECT_EQ(firstValue(la, "SELECT COUNT(*) FROM PJTRAN"), "3000");
}

TEST(DemoData, ReachesTheEdgeCasesOfTheTransactionList) {
    TempFolder f;
    server::createDemoServer(f.path(), {6000, 20011});
    server::EmbeddedSession s(f.path(), DatabaseId::Halvern);
    const auto count = [&](const std::string& where) {
        return std::stoi(firstValue(s, "SELECT COUNT(*) FROM VW_BV_GETTRANS WHERE " + where));
    };
    for (const char* type : {"CN", "PA", "AP"})
        EXPECT_GT(count(std::string("SYSTEM_CD = '") + type + "'"), 0) << type;
    EXPECT_GT(count("PERIODSTAMP IS NULL"), 0);
    // An empty PERIODSTAMP is told apart from one made only of blanks: LENGTH counts trailing
    // blanks, while LEN ignores them, as SQL Server's does.
    EXPECT_GT(count("PERIODSTAMP = '' AND LENGTH(PERIODSTAMP) = 0"), 0);
    EXPECT_GT(count("LENGTH(PERIODSTAMP) > 0 AND LEN(PERIODSTAMP) = 0"), 0);
    EXPECT_GT(count("LEN(PERIODSTAMP) = 6"), 0);
    // The SQL literal '''' is a single apostrophe, so each column must hold some text with a quote
    // in it.
    for (const char* quoted : {"VENDORNAME", "DESCRIPTION", "INVOICENO", "BATCH_ID"})
        EXPECT_GT(count(std::string("INSTR(") + quoted + ", '''') > 0"), 0) << quoted;
    for (const char* key : {"GLOBALPO", "INVOICENO", "TRSTATUS", "CIPNO"})
        EXPECT_GT(count(std::string(key) + " = ''"), 0) << key;
    EXPECT_GT(count("AMOUNT < 0"), 0);
    EXPECT_GT(count("FISCALNO < '2005'"), 0);
    EXPECT_GT(count("FISCALNO > '2020'"), 0);
}

// Every batch a demo of the largest size can number has its own id, which fits PJTRAN.batch_id:
// ids that read back as their numbers cannot repeat.
TEST(DemoData, BatchIdsAreDistinctOverTheWholeRange) {
    // Plain ids must read back in decimal and adjustment ids in base 36 after the "ADJ'" prefix.
    // For example, 1001 reads back as 27·36+29 in base 36. Equal read-backs mean equal batches, so
    // no id repeats.
    for (const bool adjustment : {false, true}) {
        for (std::size_t batch = 1001; batch <= 1000 + server::kMaxDemoRows; ++batch) {
            const std::string id = server::demoBatchId(batch, adjustment);
            ASSERT_LE(id.size(), 10u) << batch;
            // The apostrophe appears only in adjustment ids, so only those test quoting.
            ASSERT_EQ(id.find('\'') != std::string::npos, adjustment) << id;
            const std::string digits = adjustment ? id.substr(4) : id;
            ASSERT_EQ(id.substr(0, id.size() - digits.size()), adjustment ? "ADJ'" : "") << id;
            char* end = nullptr;
            ASSERT_EQ(std::strtoull(digits.c_str(), &end, adjustment ? 36 : 10), batch) << id;
            // strtoull must stop at the end of the text; otherwise trailing characters would pass
            // unseen.
            ASSERT_EQ(*end, '\0') << id;
        }
    }
}
