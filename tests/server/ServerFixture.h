#pragma once

#include "db/Database.h"
#include "db/Value.h"
#include "db/sqlite/Sqlite.h"
#include "server/EmbeddedServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// A project transaction of the accounting system; amounts are texts such as "12.50".
struct Tran {
    std::string fiscal, system, batch;
    int detail;
    std::string project, vendor, invoice, amount;
    db::Value user1;

    std::string locator() const { return fiscal + "|" + system + "|" + batch + "|" + std::to_string(detail); }
};

// An AP distribution record; vendor is the AP vendor's id.
struct ApRecord {
    std::string vendor, project, invoice, amount;
    std::string po = "";
    std::string item = "";
};

// A small embedded server for one test: the three databases, the few rows the behaviour needs,
// and the application's own entry to them (db::Database and db::Connection over the embedded
// driver).
class ServerFixture : public ::testing::Test {
protected:
    ServerFixture();

    db::Database& utility();  // UtilityDb: pass-through statements and snapshots
    db::Database& source();   // SourceDb
    db::Database& ledger();   // LedgerDb
    db::Connection& utilityConnection();

    void addVendor(const std::string& id, const std::string& name);
    void addApVendor(const std::string& apId, const std::string& shortId, const std::string& name,
                     const db::Value& solomonId = {}, const db::Value& source = {});
    void addTransaction(const Tran& t);
    std::int64_t addApRecord(const ApRecord& r);
    void addSolomonInvoice(const std::string& vendor, const std::string& invoice, const std::string& period,
                           const std::vector<std::pair<std::string, std::string>>& projectAmounts);
    void exec(server::DatabaseId id, const std::string& sql, const std::vector<db::Value>& params = {});

    // An AP vendor "AP1" paid as Solomon vendor "10001", and a group of record `id` made the way a
    // clerk makes one: the record sent to group stamping.
    std::int64_t groupOf(const std::vector<Tran>& items, const std::string& apAmount,
                         const std::string& po = "", const std::string& item = "");
    void send(std::int64_t recordId);

    // The rows of a statement, each row's values joined by '|' (NULL for null).
    std::vector<std::string> rows(db::Database& db, const std::string& sql);
    std::string value(db::Database& db, const std::string& sql);
    // quote(User1) of each transaction by locator: tells null, empty and blank apart.
    std::map<std::string, std::string> stamps();
    // Every row of every table of the three databases: what "changes nothing" compares.
    std::string everything();
    // The call fails with a text that names its procedure and says `why`, and changes nothing.
    void expectRefused(const std::string& call, const std::string& why);

    TempFolder folder;
    server::EmbeddedDriver driver;

private:
    db::sqlite::Connection& raw();

    db::sqlite::Connection raw_;
    std::unique_ptr<db::Database> utility_, source_, ledger_;
    std::unique_ptr<db::Connection> utilityConnection_;
};

// Every row of every table of the server in FOLDER, as text; of the masked columns only whether
// they hold a value.
std::string dumpServer(const std::filesystem::path& folder, const std::set<std::string>& masked = {});

// Runs bovanel-db with the arguments; its exit code and what it printed.
struct ToolRun {
    int exitCode;
    std::string out, err;
};
ToolRun runTool(const std::vector<std::string>& args, const std::filesystem::path& scratch);
