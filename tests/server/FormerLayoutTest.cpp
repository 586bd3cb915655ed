// A server of the former layout, whose text compared by its characters' codes, keeps working: one
// who may write it converts it as it opens, losing nothing; one who may only read it, or a server
// that cannot be converted, reads it as it stands.
#include "ServerFixture.h"

#include "server/Collation.h"
#include "server/DemoData.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

namespace {

using server::DatabaseId;

// The server in FOLDER as the former layout made it: its text columns compare by character code
// (COLLATE RTRIM), its indexes in that order, its layout version 2.
void makeFormerLayout(const std::filesystem::path& folder) {
    const auto file = server::serverFile(folder);
    {
        db::sqlite::Connection c = server::openServerFile(file);
        c.exec("PRAGMA writable_schema=ON");
        c.exec(std::string("UPDATE sqlite_schema SET sql = replace(sql, 'COLLATE ") + server::kCollation +
               "', 'COLLATE RTRIM')");
        c.exec("PRAGMA user_version=" + std::to_string(server::kFormerLayoutVersion));
    }
    db::sqlite::Connection c = server::openServerFile(file);
    c.exec("REINDEX; PRAGMA wal_checkpoint(TRUNCATE)");
}

// The server's rows; the planner's statistics, which converting makes again, aside.
std::string rowsOf(const std::filesystem::path& folder) {
    const std::string dump = dumpServer(folder);
    return dump.substr(0, dump.find("sqlite_stat1:"));
}

int layoutOf(const std::filesystem::path& folder) {
    db::sqlite::Connection c = server::openServerFile(server::serverFile(folder));
    db::sqlite::Statement s = c.prepare("PRAGMA user_version");
    return s.step() ? static_cast<int>(s.integer(0)) : -1;
}

std::vector<std::string> transactionRows(const std::filesystem::path& folder) {
    db::sqlite::Connection c = server::openServerFile(server::serverFile(folder));
    db::sqlite::Statement s = c.prepare(
        "SELECT rowid || '|' || fiscalno || '|' || batch_id || '|' || detail_num FROM PJTRAN ORDER BY rowid");
    std::vector<std::string> out;
    while (s.step()) out.emplace_back(s.text(0));
    return out;
}

std::int64_t lowerCaseMatches(server::EmbeddedSession& source) {
    return source
        .query("SELECT COUNT(*) FROM VW_BV_GETTRANS WHERE GLOBALPO = lower(GLOBALPO) AND GLOBALPO <> ''")
        .integer(0, 0);
}

}  // namespace

TEST(FormerLayout, IsConvertedAtItsFirstOpeningForWritingAndLosesNothing) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    server::createDemoServer(folder, {3000, 20011});
    makeFormerLayout(folder);
    const std::string before = rowsOf(folder);
    const std::vector<std::string> rows = transactionRows(folder);

    // Looking does not convert it; its text compares as it always did.
    const server::OpenedServer looked = server::openServer(
        folder, std::chrono::seconds(5), server::SchemaCheck::AtOpen, server::FormerLayout::Leave);
    EXPECT_THAT(looked.formerLayoutBecause, testing::HasSubstr("converted when it is next opened"));
    const ToolRun status = runTool({"status", folder.string()}, scratch.path());
    EXPECT_EQ(status.exitCode, 0) << status.err;
    EXPECT_THAT(status.out, testing::HasSubstr("open for reading and writing; of the former layout"));
    EXPECT_EQ(layoutOf(folder), server::kFormerLayoutVersion);
    {
        server::EmbeddedSession ledger(folder, DatabaseId::Arveline, std::chrono::seconds(5),
                                       server::SchemaCheck::AtOpen);
        (void)ledger;
    }
    EXPECT_EQ(layoutOf(folder), server::kLayoutVersion);
    EXPECT_EQ(rowsOf(folder), before);
    EXPECT_EQ(transactionRows(folder), rows) << "the rowids, which the groups' items remember, are kept";
    server::EmbeddedSession source(folder, DatabaseId::Halvern);
    EXPECT_GT(lowerCaseMatches(source), 0) << "a search typed in lower case finds the upper-case keys";
    db::sqlite::Connection c = server::openServerFile(server::serverFile(folder));
    db::sqlite::Statement check = c.prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.step());
    EXPECT_EQ(check.text(0), "ok");
}

// Two keys that differ only in letter case cannot stay keys of the new layout: the conversion
// changes nothing, and the server is read as it stands, saying why.
TEST(FormerLayout, ThatCannotBeConvertedIsReadAsItStands) {
    TempFolder scratch;
    const auto folder = scratch.path() / "demo";
    server::createDemoServer(folder, {2000, 20011});
    makeFormerLayout(folder);
    {
        db::sqlite::Connection c = server::openServerFile(server::serverFile(folder));
        c.exec("INSERT INTO ServerSetting (Name, Value) VALUES ('Key', 'a'), ('KEY', 'b')");
    }
    const std::string before = dumpServer(folder);
    const server::OpenedServer opened = server::openServer(folder, std::chrono::seconds(5));
    EXPECT_THAT(opened.formerLayoutBecause, testing::HasSubstr("could not be converted"));
    EXPECT_THAT(opened.formerLayoutBecause, testing::HasSubstr("ServerSetting.Name"));
    EXPECT_EQ(layoutOf(folder), server::kFormerLayoutVersion);
    EXPECT_EQ(dumpServer(folder), before);
    server::EmbeddedSession utility(folder, DatabaseId::Utility);
    EXPECT_EQ(utility.query("SELECT COUNT(*) FROM ServerSetting WHERE Name = 'KEY'").integer(0, 0), 1);
    EXPECT_EQ(utility.execute("UPDATE ServerSetting SET Value = 'c' WHERE Name = 'Key'"), 1);
}
