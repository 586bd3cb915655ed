/*
 * Checks a server file whole and turns every problem found into one line of text. The file is
 * opened read-write inside one read transaction. The check gathers the file's shape and header
 * problems, then SQLite's quick and integrity checks, and then runs a list of rules. Each rule is
 * a statement whose rows, one text each, are problems. Rules come from the stamp log, from batches
 * and group state, and from one per column whose declared type sets a bound. Progress is reported
 * under the stage "integrity" and then "invariants". The rules run only when the quick check found
 * nothing.
 */
#include "server/ServerCheck.h"

#include "db/Error.h"
#include "db/SqlText.h"
#include "db/sqlite/Sqlite.h"
#include "server/Collation.h"
#include "server/ColumnRules.h"
#include "server/Functions.h"
#include "server/Names.h"
#include "server/ServerFile.h"
#include "server/ServerInspection.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace server {
namespace {

using db::sqlite::Connection;
using db::sqlite::Statement;

// A rule and the statement whose rows, one text each, break it.
struct Rule {
    // Names the rule in the one problem line given when its statement cannot be prepared or read.
    const char* what;
    // Every row this statement returns is one problem line, already worded.
    std::string rows;
};

// A stamp counts as a period once blanks are removed and it is longer than four characters.
constexpr const char* kKey =
    "t.fiscalno = i.fiscalno AND t.system_cd = i.system_cd AND t.batch_id = i.batch_id AND "
    "t.detail_num = i.detail_num";

std::vector<Rule> stampLogRules() {
    // A stamping's count must match both its logged items and the span of its range: FirstItem 10
    // and LastItem 14 need 5 transactions. A period must be six digits, a year 1980–2100 and a
    // month 01–12, so '202413' fails. Mode 0 may replace only blank stamps and mode 1 only stamps
    // longer than four characters once trimmed; any other mode is reported. Restored is set
    // exactly when RolledBackAt is, and lies between 0 and Transactions.
    return {
        {"a stamping counts other transactions than it logs",
         "SELECT 'stamping ' || s.StampID || ' counts ' || s.Transactions || ' transactions and logs ' || "
         "COUNT(i.ItemID) FROM StampLog s LEFT JOIN StampLogItem i ON i.StampID = s.StampID GROUP BY "
         "s.StampID "
         "HAVING s.Transactions <> COUNT(i.ItemID) OR s.Transactions <> s.LastItem - s.FirstItem + 1"},
        {"an item stands outside its stamping's range",
         "SELECT 'item ' || i.ItemID || ' of stamping ' || i.StampID || ' lies outside its range' "
         "FROM StampLogItem i LEFT JOIN StampLog s ON s.StampID = i.StampID "
         "WHERE s.StampID IS NULL OR i.ItemID NOT BETWEEN s.FirstItem AND s.LastItem"},
        {"a stamping's period is none",
         "SELECT 'stamping ' || StampID || ' gave the period ' || quote(Period) || ', which is none' FROM "
         "StampLog "
         "WHERE NOT (Period GLOB '[0-9][0-9][0-9][0-9][0-9][0-9]' AND substr(Period, 1, 4) BETWEEN '1980' "
         "AND "
         "'2100' AND substr(Period, 5, 2) BETWEEN '01' AND '12')"},
        {"a stamping replaced what its mode does not stamp",
         "SELECT 'stamping ' || s.StampID || ' of mode ' || s.Mode || ' replaced ' || quote(i.PrevUser1) || "
         "' of transaction ' || i.fiscalno || '|' || i.system_cd || '|' || i.batch_id || '|' || i.detail_num "
         "FROM StampLog s JOIN StampLogItem i ON i.StampID = s.StampID "
         "WHERE (s.Mode = 0 AND length(trim(IFNULL(i.PrevUser1, ''))) > 0) "
         "OR (s.Mode = 1 AND length(trim(IFNULL(i.PrevUser1, ''))) <= 4) OR s.Mode NOT IN (0, 1)"},
        {"a rollback restored more than its stamping held",
         "SELECT 'stamping ' || StampID || ' was rolled back restoring ' || IFNULL(Restored, 'nothing') || "
         "' of its ' || Transactions || ' transactions' FROM StampLog "
         "WHERE (RolledBackAt IS NULL) <> (Restored IS NULL) OR Restored > Transactions OR Restored < 0"},
    };
}

// Totals are compared after rounding the difference to four decimals, so differences below that
// place do not count. The third rule reuses the group-state statement unchanged.
std::vector<Rule> batchRules() {
    return {
        {"a batch's lines do not add up to it",
         "SELECT 'batch ' || b.Batch_Id || ' counts ' || b.Details || ' lines of ' || b.Total || ' and holds "
         "' "
         "|| IFNULL(d.Lines, 0) || ' of ' || IFNULL(d.Amount, 0) FROM AutoBatch b "
         "LEFT JOIN (SELECT Batch_Id, COUNT(*) AS Lines, SUM(Amount) AS Amount FROM AutoBatchDetail "
         "GROUP BY Batch_Id) d ON d.Batch_Id = b.Batch_Id "
         "WHERE b.Details <> IFNULL(d.Lines, 0) OR round(b.Total - IFNULL(d.Amount, 0), 4) <> 0"},
        {"something names a batch there is not",
         "SELECT 'line ' || LineNbr || ' names batch ' || Batch_Id || ', which there is not' "
         "FROM AutoBatchDetail WHERE Batch_Id NOT IN (SELECT Batch_Id FROM AutoBatch) "
         "UNION ALL SELECT 'AP record ' || RecordID || ' names batch ' || Batch_Id || ', which there is not' "
         "FROM APDist WHERE Batch_Id IS NOT NULL AND Batch_Id NOT IN (SELECT Batch_Id FROM AutoBatch) "
         "UNION ALL SELECT 'journal record ' || ExcelRow || ' names batch ' || Batch_Id || ', which there is "
         "not' "
         "FROM GLJRecord WHERE Batch_Id IS NOT NULL AND Batch_Id NOT IN (SELECT Batch_Id FROM AutoBatch)"},
        {"a record's mark, group and batch disagree", groupStateRules()},
    };
}

// Each column of each table within its declared type.
std::vector<Rule> columnRules(Connection& c) {
    std::vector<std::string> tables;
    {
        Statement list = c.prepare(
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT GLOB 'sqlite_*' ORDER BY name");
        while (list.step()) tables.emplace_back(list.text(0));
    }
    std::vector<Rule> rules;
    for (const std::string& table : tables) {
        Statement info = c.prepare("SELECT name, type FROM pragma_table_info(?1)");
        info.bind(1, table);
        while (info.step()) {
            const std::string column(info.text(0));
            const std::string broken = typeViolation(column, info.text(1));
            if (broken.empty()) continue;
            // HAVING COUNT(*) > 0 makes the rule return no row when no value breaks it, so a clean
            // column adds no problem.
            rules.push_back(
                {"a value beyond its column's type", "SELECT '" + table + "." + column +
                                                         " holds ' || COUNT(*) || ' values beyond its type " +
                                                         std::string(info.text(1)) + "' FROM \"" + table +
                                                         "\" WHERE " + broken + " HAVING COUNT(*) > 0"});
        }
    }
    return rules;
}

void report(const CheckProgress& progress, std::string_view stage, std::size_t done, std::size_t total) {
    // Progress is optional: an empty callback is simply skipped.
    if (progress) progress(stage, done, total);
}

// The rows of a PRAGMA that are not "ok", each once.
void pragmaProblems(Connection& c, const std::string& pragma, std::vector<std::string>& problems) {
    try {
        Statement s = c.prepare(pragma);
        while (s.step()) {
            const std::string row(s.text(0));
            // The search keeps a line once, even when the quick check and a table's own check both
            // report it.
            if (row != "ok" && std::find(problems.begin(), problems.end(), row) == problems.end())
                problems.push_back(row);
        }
    } catch (const db::Error& e) {
        problems.push_back("its integrity cannot be checked (" + std::string(e.what()) + ")");
    }
}

// SQLite's integrity check of every page, in parts that show how far it has come: the quick check
// walks every tree and accounts for every page; each table's own check then compares its indexes
// with its rows. A table weighs as many rows as its statistics give it. Without a readable schema
// the whole check runs at once, to say what is wrong.
void integrityProblems(Connection& c, const CheckProgress& progress, std::vector<std::string>& problems) {
    // Every table starts with weight 1, so a table without statistics still counts one step.
    std::vector<std::pair<std::string, std::size_t>> tables;
    try {
        Statement list = c.prepare(
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT GLOB 'sqlite_*' ORDER BY name");
        while (list.step()) tables.emplace_back(std::string(list.text(0)), 1);
    } catch (const db::Error&) {
        // Without a readable table list there is only one step: 0 of 1 before the whole check and
        // 1 of 1 after it.
        report(progress, "integrity", 0, 1);
        pragmaProblems(c, "PRAGMA integrity_check", problems);
        report(progress, "integrity", 1, 1);
        return;
    }
    try {
        // The first number of sqlite_stat1's stat is a row estimate. CAST keeps that leading
        // integer, and MAX takes the largest over a table's indexes.
        Statement rows = c.prepare("SELECT tbl, MAX(CAST(stat AS INTEGER)) FROM sqlite_stat1 GROUP BY tbl");
        // Tables with no statistics row keep their weight of 1.
        while (rows.step())
            for (auto& table : tables)
                if (table.first == rows.text(0)) table.second += static_cast<std::size_t>(rows.integer(1));
    } catch (const db::Error&) {
        // No statistics: every table weighs the same.
    }
    std::size_t total = 0;
    for (const auto& table : tables) total += table.second;
    // The quick check takes about a quarter of the whole.
    const std::size_t walk = std::max<std::size_t>(total / 3, 1);
    report(progress, "integrity", 0, walk + total);
    pragmaProblems(c, "PRAGMA quick_check", problems);
    std::size_t done = walk;
    for (const auto& [name, weight] : tables) {
        // Reported before each table, so done counts the weight of the tables already finished.
        report(progress, "integrity", done, walk + total);
        // The table name is passed as a quoted SQL text, so any name is taken as written.
        pragmaProblems(c, "PRAGMA integrity_check(" + db::quoteText(name) + ")", problems);
        done += weight;
    }
    report(progress, "integrity", walk + total, walk + total);
}

}  // namespace

// items counts, for each record, its visible group items and how many of their transactions carry
// a stamp longer than four characters once trimmed. state joins each AP record with its group's
// status, those counts and its batch's status. Full needs at least one visible item, with all of
// them stamped. The four branches report, in turn: a batched record with unstamped transactions; a
// mark without an open, fully stamped PO group of matching kind (E with an item, P without); a
// closed group with no batch that is not a fully stamped check request; and a group whose closure
// disagrees with its batch, or either of them missing. ORDER BY 1 sorts the whole union.
std::string groupStateRules() {
    return std::string(R"(
WITH items AS (
  SELECT i.RecordID, COUNT(*) AS Visible, SUM(length(trim(IFNULL(t.User1, ''))) > 4) AS Stamped
    FROM GroupItem i JOIN PJTRAN t ON )") +
           kKey + R"(
   WHERE i.Hidden = 0 GROUP BY i.RecordID),
state AS (
  SELECT a.RecordID, a.PO, a.Item, a.Mark, a.Batch_Id, g.Status AS GroupStatus, b.Status AS BatchStatus,
         IFNULL(x.Visible, 0) AS Visible, IFNULL(x.Stamped, 0) AS Stamped,
         IFNULL(x.Visible, 0) > 0 AND x.Stamped = x.Visible AS Full
    FROM APDist a
    LEFT JOIN StampGroup g ON g.RecordID = a.RecordID
    LEFT JOIN items x ON x.RecordID = a.RecordID
    LEFT JOIN AutoBatch b ON b.Batch_Id = a.Batch_Id)
SELECT RecordID || ': batched, with ' || (Visible - Stamped) || ' unstamped transactions' FROM state
 WHERE Batch_Id IS NOT NULL AND Stamped < Visible
UNION ALL
SELECT RecordID || ': marked ' || Mark || ' without a fully stamped open PO group of that kind' FROM state
 WHERE Batch_Id IS NULL AND Mark <> ''
   AND NOT (GroupStatus = 'O' AND PO <> '' AND Full AND Mark = CASE WHEN Item <> '' THEN 'E' ELSE 'P' END)
UNION ALL
SELECT RecordID || ': group closed without a batch, but not a fully stamped check request' FROM state
 WHERE Batch_Id IS NULL AND GroupStatus = 'C' AND NOT (PO = '' AND Full)
UNION ALL
SELECT RecordID || ': group ' || IFNULL(GroupStatus, 'missing') || ' under batch ' || Batch_Id || ' ' ||
       IFNULL(BatchStatus, 'missing') FROM state
 WHERE Batch_Id IS NOT NULL AND (BatchStatus IS NULL OR GroupStatus IS NULL
                                 OR (GroupStatus = 'C') <> (BatchStatus = 'C'))
 ORDER BY 1)";
}

std::vector<std::string> checkServer(const std::filesystem::path& folder, std::chrono::milliseconds wait,
                                     const CheckProgress& progress) {
    const auto file = serverFile(folder);
    std::vector<std::string> problems;
    // Without a regular file nothing else is checked, and this is the only problem.
    if (!std::filesystem::is_regular_file(file))
        return {file.string() + " is no file: there is no server to check"};
    // Damage to the shape is recorded, but the check goes on to say as much as it can.
    if (const auto damage = shapeDamage(file)) problems.push_back(*damage);
    Connection c;
    try {
        c = Connection::openWithFlags(file.string(), SQLITE_OPEN_READWRITE);
        // A negative wait, or one too large for an int, becomes INT_MAX milliseconds. For example,
        // -1 ms waits INT_MAX.
        sqlite3_busy_timeout(
            c.get(), wait.count() < 0 || wait.count() > INT_MAX ? INT_MAX : static_cast<int>(wait.count()));
        // The collation and the functions are registered before any statement, as the schema and
        // the rules may use them.
        registerCollation(c.get());
        registerFunctions(c.get());
        // Every check reads one snapshot while clerks go on working; closing ends it.
        c.exec("BEGIN");
        const auto header = readHeader(file);
        // The former layout is also accepted as a known one. A header that cannot be read adds no
        // problem here.
        if (header && header->applicationId != kApplicationId)
            problems.push_back("its header does not name it a Bovanel server");
        if (header && header->layout != kLayoutVersion && header->layout != kFormerLayoutVersion)
            problems.push_back("its header gives the layout " + std::to_string(header->layout) + ", not " +
                               std::to_string(kLayoutVersion));
    } catch (const db::Error& e) {
        // An open that fails returns what was found so far, plus this one line.
        problems.push_back(std::string("it cannot be opened (") + e.what() + ")");
        return problems;
    }
    const std::vector<std::string> quick = quickProblems(c);
    problems.insert(problems.end(), quick.begin(), quick.end());
    integrityProblems(c, progress, problems);
    // When the quick check found problems, the rules are not run on the file. Its integrity
    // results are still gathered.
    if (!quick.empty()) return problems;
    std::vector<Rule> rules = stampLogRules();
    for (Rule& r : batchRules()) rules.push_back(std::move(r));
    for (Rule& r : columnRules(c)) rules.push_back(std::move(r));
    for (std::size_t i = 0; i < rules.size(); ++i) {
        report(progress, "invariants", i, rules.size());
        // A rule that cannot be prepared or read adds one line naming it, keeps any rows it
        // already gave, and the other rules still run.
        try {
            Statement s = c.prepare(rules[i].rows);
            while (s.step()) problems.push_back(std::string(s.text(0)));
        } catch (const db::Error& e) {
            problems.push_back(std::string(rules[i].what) + ": cannot be read (" + e.what() + ")");
        }
    }
    report(progress, "invariants", rules.size(), rules.size());
    return problems;
}

}  // namespace server
