/*
 * A test fixture and helpers over an embedded server kept in one temporary folder. The fixture
 * lazily opens the application's database objects and a raw SQLite connection to the server file.
 * It seeds rows with plain inserts through that raw connection, then drives stored procedures
 * through the utility database. Snapshots (rows, value, stamps, everything) turn state into text
 * for comparison. runTool runs the command-line tool as a child process and captures its exit code
 * and output.
 */
#include "ServerFixture.h"

#include "db/Error.h"
#include "server/Schema.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawn so the tool inherits this process's environment.
extern char** environ;

using server::DatabaseId;

namespace {

std::string connectString(const char* database) {
    return std::string("ODBC;DSN=BOVANEL_03;UID=;PWD=;Database=") + database + ";LoginTimeout=0";
}

// Reads the whole file into a string, used for the tool's captured stdout and stderr.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// driver is built from folder.path(), which relies on folder being declared before driver in the
// class; the databases are created before any accessor can open them.
ServerFixture::ServerFixture() : driver(folder.path()) {
    server::createDatabases(folder.path());
}

// Each accessor opens its database on first use and caches it, so later calls in a test share one
// open handle.
db::Database& ServerFixture::utility() {
    if (!utility_) utility_ = db::Database::open(driver, connectString("VESK_UTIL"));
    return *utility_;
}
db::Database& ServerFixture::source() {
    if (!source_) source_ = db::Database::open(driver, connectString("HALVERN"));
    return *source_;
}
db::Database& ServerFixture::ledger() {
    if (!ledger_) ledger_ = db::Database::open(driver, connectString("ARVELINE"));
    return *ledger_;
}
db::Connection& ServerFixture::utilityConnection() {
    if (!utilityConnection_) {
        utilityConnection_ = std::make_unique<db::Connection>(driver);
        // The string, the timeout and then open() are set in this order, and only the first time.
        utilityConnection_->setConnectionString("Driver={SQL Server};Database=VESK_UTIL;Server=x;UID=;PWD=;");
        utilityConnection_->setCommandTimeout(0);
        utilityConnection_->open();
    }
    return *utilityConnection_;
}

// Opened lazily like the others; the null check on get() marks whether it is open yet.
db::sqlite::Connection& ServerFixture::raw() {
    if (!raw_.get()) raw_ = server::openServerFile(server::serverFile(folder.path()));
    return raw_;
}

// Prepares the statement on the raw server file, binds params in order, and steps until done,
// discarding any rows.
void ServerFixture::exec(DatabaseId, const std::string& sql, const std::vector<db::Value>& params) {
    db::sqlite::Statement s = raw().prepare(sql);
    s.bindAll(params);
    while (s.step()) {
    }
}

void ServerFixture::addVendor(const std::string& id, const std::string& name) {
    // Seeding goes straight into tables, bypassing the procedures under test.
    exec(DatabaseId::Arveline, "INSERT INTO Vendor (VendId, Name) VALUES (?, ?)", {id, name});
}

void ServerFixture::addApVendor(const std::string& apId, const std::string& shortId, const std::string& name,
                                const db::Value& solomonId, const db::Value& source) {
    exec(DatabaseId::Utility,
         "INSERT INTO MasterVendor (AP_VendorID, AP_VendorShortID, AP_VendorName, Sol4_VendorID, MapSource) "
         "VALUES (?,?,?,?,?)",
         {apId, shortId, name, solomonId, source});
}

// The text amount is parsed and rescaled to the money scale before binding, so "60" and "60.00"
// store alike.
void ServerFixture::addTransaction(const Tran& t) {
    exec(DatabaseId::Arveline,
         "INSERT INTO PJTRAN (fiscalno, system_cd, batch_id, detail_num, project, vendor_num, tr_id02, "
         "amount, User1) "
         "VALUES (?,?,?,?,?,?,?,?,?)",
         {t.fiscal, t.system, t.batch, t.detail, t.project, t.vendor, t.invoice,
          db::Decimal::parse(t.amount).rescaled(db::Decimal::kMoneyScale), t.user1});
}

// The invoice is bound twice, as both Invoice and Clean_Invoice.
std::int64_t ServerFixture::addApRecord(const ApRecord& r) {
    exec(DatabaseId::Utility,
         "INSERT INTO APDist (Vendor, Project, Invoice, Clean_Invoice, SumAmount, PO, Item) VALUES "
         "(?,?,?,?,?,?,?)",
         {r.vendor, r.project, r.invoice, r.invoice,
          db::Decimal::parse(r.amount).rescaled(db::Decimal::kMoneyScale), r.po, r.item});
    // Read on the same raw connection right after the insert, this is the new row's rowid, which
    // callers pass to send().
    return sqlite3_last_insert_rowid(raw().get());
}

void ServerFixture::addSolomonInvoice(
    const std::string& vendor, const std::string& invoice, const std::string& period,
    const std::vector<std::pair<std::string, std::string>>& projectAmounts) {
    static int ref = 0;
    const std::string refNbr = "R" + std::to_string(++ref);
    exec(DatabaseId::Arveline, "INSERT INTO APDoc (RefNbr, VendId, InvcNbr, PerPost) VALUES (?,?,?,?)",
         {refNbr, vendor, invoice, period});
    int line = 0;
    for (const auto& [project, amount] : projectAmounts)
        exec(DatabaseId::Arveline,
             "INSERT INTO APTran (RefNbr, LineNbr, ProjectID, TranAmt) VALUES (?,?,?,?)",
             {refNbr, ++line, project, db::Decimal::parse(amount).rescaled(db::Decimal::kMoneyScale)});
}

std::int64_t ServerFixture::groupOf(const std::vector<Tran>& items, const std::string& apAmount,
                                    const std::string& po, const std::string& item) {
    // The count query keeps vendor AP1 from being inserted twice when a test builds several
    // groups.
    if (value(utility(), "SELECT COUNT(*) FROM MasterVendor WHERE AP_VendorID = 'AP1'") == "0") {
        addVendor("10001", "Atlas Glass");
        addApVendor("AP1", "10001", "Atlas Glass", "10001", "A");
    }
    for (const Tran& t : items) addTransaction(t);
    // Takes project and invoice from the first item, so items must not be empty.
    const std::int64_t id =
        addApRecord({"AP1", items.front().project, items.front().invoice, apAmount, po, item});
    send(id);
    return id;
}

void ServerFixture::send(std::int64_t recordId) {
    utility().execute("SPBV_SwitchGroupItems 4," + std::to_string(recordId) + ",'*'");
}

std::vector<std::string> ServerFixture::rows(db::Database& db, const std::string& sql) {
    const db::RecordSet rs = db.openRecordSet(sql);
    std::vector<std::string> out;
    for (std::size_t r = 0; r < rs.rowCount(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < rs.fieldCount(); ++c)
            line += (c ? "|" : "") + (rs.isNull(r, c) ? std::string("NULL") : rs.value(r, c).toString());
        out.push_back(line);
    }
    return out;
}

std::string ServerFixture::value(db::Database& db, const std::string& sql) {
    const auto r = rows(db, sql);
    // Throws on an empty result; with one column find returns npos and the whole line is kept.
    if (r.empty()) throw db::Error("no row: " + sql);
    return r.front().substr(0, r.front().find('|'));
}

std::map<std::string, std::string> ServerFixture::stamps() {
    std::map<std::string, std::string> out;
    // The key has the same form as Tran::locator(), and quote() gives NULL, '' and ' ' as
    // different texts.
    db::sqlite::Statement s = raw().prepare(
        "SELECT fiscalno || '|' || system_cd || '|' || batch_id || '|' || detail_num, "
        "quote(User1) FROM PJTRAN");
    while (s.step()) out[std::string(s.text(0))] = std::string(s.text(1));
    return out;
}

std::string ServerFixture::everything() {
    return dumpServer(folder.path());
}

void ServerFixture::expectRefused(const std::string& call, const std::string& why) {
    const std::string before = everything();
    // The procedure name is the text before the first space or comma, e.g. "SPBV_GroupStamp" from
    // "SPBV_GroupStamp 0,'202401'".
    const std::string procedure = call.substr(0, call.find_first_of(" ,"));
    try {
        // Only db::Error counts as a refusal; any other exception escapes the test.
        utility().execute(call);
        ADD_FAILURE() << "accepted: " << call;
    } catch (const db::Error& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(procedure), std::string::npos) << call << " -> " << text;
        EXPECT_NE(text.find(why), std::string::npos) << call << " -> " << text;
    }
    // Compares the whole server text before and after, so a refused call that still wrote anything
    // fails.
    EXPECT_EQ(everything(), before) << call;
}

std::string dumpServer(const std::filesystem::path& folder, const std::set<std::string>& masked) {
    std::string out;
    {
        // The inner block closes this connection before the text is returned.
        db::sqlite::Connection c = server::openServerFile(server::serverFile(folder));
        std::vector<std::string> tables;
        db::sqlite::Statement list =
            c.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (list.step()) tables.emplace_back(list.text(0));
        for (const std::string& table : tables) {
            db::sqlite::Statement s = c.prepare("SELECT * FROM \"" + table + "\"");
            std::vector<std::string> lines;
            while (s.step()) {
                std::string line;
                for (int col = 0; col < s.columnCount(); ++col) {
                    // A masked column shows only <null> or <set>, so values that differ from run
                    // to run still compare equal.
                    if (masked.count(sqlite3_column_name(s.get(), col)))
                        line += s.isNull(col) ? "<null>," : "<set>,";
                    else
                        line +=
                            (s.isNull(col) ? std::string("<null>") : "'" + std::string(s.text(col)) + "'") +
                            ",";
                }
                lines.push_back(line);
            }
            // Rows are sorted as text, so the dump does not depend on the order SQLite returns
            // them.
            std::sort(lines.begin(), lines.end());
            out += table + ":\n";
            for (const std::string& l : lines) out += "  " + l + "\n";
        }
    }
    return out;
}

ToolRun runTool(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
    // The static counter gives each run its own files, tool-1.out and tool-1.err and so on, so
    // earlier output is never overwritten.
    static int n = 0;
    const auto out = scratch / ("tool-" + std::to_string(++n) + ".out");
    const auto err = scratch / ("tool-" + std::to_string(n) + ".err");
    std::vector<std::string> all = {BOVANEL_DB_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, which must stay alive until posix_spawn has returned.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Redirects the child's stdout and stderr to the files, truncating any existing content.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A spawn failure returns exit code -1 with the reason in err.
    if (rc != 0) return {-1, "", "cannot start " + all[0]};
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal also reports exit code -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}
