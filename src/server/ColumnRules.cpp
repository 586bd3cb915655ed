/*
 * Makes SQLite columns keep the limits of their declared SQL Server types, reading each type from
 * the declaration's text. withColumnRules splits a CREATE TABLE into items, then appends to each
 * column the collation if it holds text, a length CHECK for CHAR(n) and VARCHAR(n), and a range
 * CHECK for MONEY and DECIMAL(p,s). typeViolation builds the matching condition for finding values
 * that already break a type. createRoundingTriggers adds, for every table the schema lists,
 * triggers that round MONEY and DECIMAL values to their scale after each insert or update.
 * exactOf, built on typeNamed, serves all three.
 */
#include "server/ColumnRules.h"

#include "db/Names.h"
#include "server/Collation.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace server {
namespace {

// The items of a CREATE TABLE's column list: columns and table constraints, split at the commas
// outside parentheses. The text before and after the list stays as it is.
struct TableText {
    std::string head, tail;
    std::vector<std::string> items;
};

// Cuts at the first '(' and the last ')'. 'CREATE TABLE t (a INT, b DECIMAL(15, 2), PRIMARY KEY
// (a))' gives the head 'CREATE TABLE t (', the tail ')' and three items; the comma inside
// DECIMAL(15, 2) stays because it is at depth 1.
TableText split(std::string_view ddl) {
    TableText t;
    const auto open = ddl.find('(');
    const auto close = ddl.rfind(')');
    t.head = std::string(ddl.substr(0, open + 1));
    t.tail = std::string(ddl.substr(close));
    int depth = 0;
    std::string item;
    for (char c : ddl.substr(open + 1, close - open - 1)) {
        if (c == ',' && depth == 0) {
            t.items.push_back(item);
            item.clear();
            continue;
        }
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        item += c;
    }
    t.items.push_back(item);
    return t;
}

std::string firstWord(const std::string& item) {
    const auto start = item.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return {};
    // Ends at a blank or a '(', so 'UNIQUE(a)' gives 'UNIQUE'.
    return item.substr(start, item.find_first_of(" \t\r\n(", start) - start);
}

bool isTableConstraint(const std::string& word) {
    static const std::set<std::string> words = {"primary", "unique", "check", "foreign", "constraint"};
    return words.count(db::foldCase(word)) > 0;
}

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The numbers in parentheses after the first of the type names that stands as a word in a column's
// declaration ("CHAR (30)", "decimal(15, 2)"): empty when the name has none, nothing when no name
// is there.
std::optional<std::vector<int>> typeNamed(std::string_view declared,
                                          std::initializer_list<std::string_view> names) {
    const std::string d = db::foldCase(declared);
    const auto skipBlanks = [&](std::size_t at) {
        while (at < d.size() && (d[at] == ' ' || d[at] == '\t' || d[at] == '\r' || d[at] == '\n')) ++at;
        return at;
    };
    for (std::size_t i = 0; i < d.size(); ++i) {
        // A name must start a word and end one, so 'char' inside 'varchar' or 'nchar' is passed
        // over.
        if (i > 0 && isWordChar(d[i - 1])) continue;
        for (std::string_view name : names) {
            std::size_t at = i + name.size();
            if (d.compare(i, name.size(), name) != 0 || (at < d.size() && isWordChar(d[at]))) continue;
            std::vector<int> numbers;
            at = skipBlanks(at);
            // A name with no '(' after it gives an empty list, as does VARCHAR(MAX), whose '(' is
            // followed by no digit.
            if (at >= d.size() || d[at] != '(') return numbers;
            for (at = skipBlanks(at + 1); at < d.size() && d[at] >= '0' && d[at] <= '9';) {
                int n = 0;
                // A number stops growing once it reaches 1000, so VARCHAR(8000) still reads 8000.
                for (; at < d.size() && d[at] >= '0' && d[at] <= '9' && n < 1000; ++at)
                    n = n * 10 + (d[at] - '0');
                numbers.push_back(n);
                at = skipBlanks(at);
                if (at < d.size() && d[at] == ',') at = skipBlanks(at + 1);
            }
            return numbers;
        }
    }
    return std::nullopt;
}

// The characters a CHAR(n) or VARCHAR(n) column holds; 0 for any other.
int textLength(std::string_view declared) {
    const auto type = typeNamed(declared, {"char", "varchar"});
    return type && !type->empty() ? type->front() : 0;
}

// A MONEY or DECIMAL(p,s) column: its scale, and the digits before the point it holds exactly.
struct Exact {
    int scale = -1;  // -1: not such a column
    int whole = 0;
};

// Doubles hold 15 significant digits exactly; money keeps its four places up to 10^11.
Exact exactOf(std::string_view declared) {
    // MONEY gets scale 4 with 11 whole digits, 4 + 11 = 15. DECIMAL(p,s) has p capped at 15 and p
    // - s whole digits, so DECIMAL(15, 2) gives 13 and DECIMAL(20, 4) gives 11. A bare DECIMAL has
    // no numbers and so no limit.
    if (typeNamed(declared, {"money"})) return {4, 11};
    const auto decimal = typeNamed(declared, {"decimal", "numeric"});
    if (!decimal || decimal->empty()) return {};
    const int precision = std::min((*decimal)[0], 15);
    const int scale = decimal->size() > 1 ? (*decimal)[1] : 0;
    return {scale, std::max(precision - scale, 0)};
}

// The column's declared type: the words after its name up to its first constraint.
std::string declaredType(const std::string& item) {
    static const std::set<std::string> constraints = {"constraint", "primary",   "not",     "null",
                                                      "unique",     "check",     "default", "collate",
                                                      "references", "generated", "as"};
    std::string type;
    // Skips the column's name, then gathers words, and inside parentheses every non-blank
    // character, until it meets a constraint word or a character that is neither. Blanks are
    // dropped, so ' b DECIMAL(15, 2) NOT NULL' gives 'DECIMAL(15,2)'.
    std::size_t at = item.find_first_not_of(" \t\r\n");
    at = item.find_first_of(" \t\r\n(", at);
    int depth = 0;
    while (at < item.size()) {
        const std::size_t start = item.find_first_not_of(" \t\r\n", at);
        if (start == std::string::npos) break;
        std::size_t end = start;
        if (item[start] == '(' || depth > 0) {
            depth += item[start] == '(' ? 1 : item[start] == ')' ? -1 : 0;
            end = start + 1;
        } else {
            while (end < item.size() && isWordChar(item[end])) ++end;
            if (end == start || constraints.count(db::foldCase(item.substr(start, end - start)))) break;
        }
        type += item.substr(start, end - start);
        at = end;
    }
    return type;
}

// SQLite's rule of text affinity, which the text columns of SQL Server's types all have.
bool holdsText(const std::string& item) {
    // CHAR, CLOB or TEXT anywhere in the type, in any case, so VARCHAR and NVARCHAR count.
    const std::string type = db::foldCase(declaredType(item));
    return type.find("char") != std::string::npos || type.find("clob") != std::string::npos ||
           type.find("text") != std::string::npos;
}

std::string quoted(const std::string& name) {
    return "\"" + name + "\"";
}

}  // namespace

std::string withColumnRules(std::string_view createTable) {
    TableText t = split(createTable);
    for (std::string& item : t.items) {
        const std::string column = firstWord(item);
        if (column.empty() || isTableConstraint(column)) continue;
        if (holdsText(item)) item += std::string(" COLLATE ") + kCollation;
        // 'name VARCHAR(30)' gains CONSTRAINT "name holds at most 30 characters" CHECK
        // (length(name) <= 30), so a failing check names the limit.
        if (const int length = textLength(item); length > 0) {
            const std::string n = std::to_string(length);
            item += " CONSTRAINT " + quoted(column + " holds at most " + n + " characters") +
                    " CHECK (length(" + column + ") <= " + n + ")";
        }
        if (const Exact exact = exactOf(item); exact.scale >= 0) {
            // The limit is 10 to the power of the whole digits, so DECIMAL(15, 2) gives
            // 10000000000000; the CHECK also rejects text and blob values.
            const std::string limit = "1" + std::string(static_cast<std::size_t>(exact.whole), '0');
            item += " CONSTRAINT " + quoted(column + " holds a number below " + limit) + " CHECK (typeof(" +
                    column + ") IN ('integer', 'real', 'null') AND abs(" + column + ") < " + limit + ")";
        }
    }
    std::string out = t.head;
    // Items rejoin with bare commas, because each kept its own blanks.
    for (std::size_t i = 0; i < t.items.size(); ++i) out += (i ? "," : "") + t.items[i];
    return out + t.tail;
}

// True for a value the column's type cannot hold, and empty for a type without limits. For
// DECIMAL(5, 2) it tests typeof, abs("p") >= 1000, and round("p", 2) <> "p"; the last catches
// places beyond the scale, which withColumnRules' CHECK does not test.
std::string typeViolation(const std::string& column, std::string_view declared) {
    const std::string c = quoted(column);
    if (const int length = textLength(declared); length > 0)
        return "length(" + c + ") > " + std::to_string(length);
    const Exact exact = exactOf(declared);
    if (exact.scale < 0) return {};
    const std::string limit = "1" + std::string(static_cast<std::size_t>(exact.whole), '0');
    return "typeof(" + c + ") NOT IN ('integer', 'real', 'null') OR abs(" + c + ") >= " + limit +
           " OR round(" + c + ", " + std::to_string(exact.scale) + ") <> " + c;
}

void createRoundingTriggers(db::sqlite::Connection& c) {
    std::vector<std::pair<std::string, bool>> tables;  // name, WITHOUT ROWID
    {
        // All table names are read before any trigger is created, and the listing's statement ends
        // with its block, so sqlite_schema is not being read while it changes.
        db::sqlite::Statement list = c.prepare(
            "SELECT name, instr(upper(sql), 'WITHOUT ROWID') > 0 FROM sqlite_schema "
            "WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name");
        while (list.step()) tables.emplace_back(std::string(list.text(0)), list.integer(1) != 0);
    }
    for (const auto& [table, withoutRowid] : tables) {
        std::vector<std::string> keys, set, off, columns;
        db::sqlite::Statement info = c.prepare("SELECT name, type, pk FROM pragma_table_info(?1)");
        info.bind(1, table);
        while (info.step()) {
            const std::string name(info.text(0));
            // Key columns (pk > 0) make the WHERE for a WITHOUT ROWID table, which has no rowid to
            // find the new row by.
            if (info.integer(2) > 0) keys.push_back(name + " = NEW." + name);
            const int scale = exactOf(info.text(1)).scale;
            if (scale < 0) continue;
            const std::string rounded = "round(" + name + ", " + std::to_string(scale) + ")";
            columns.push_back(name);
            set.push_back(name + " = " + rounded);
            // The WHEN lets a trigger act only on a real value with more places than its scale, so
            // integers, NULLs and values already rounded cause no UPDATE.
            off.push_back("(typeof(NEW." + name + ") = 'real' AND NEW." + name + " <> round(NEW." + name +
                          ", " + std::to_string(scale) + "))");
        }
        if (set.empty()) continue;
        const auto join = [](const std::vector<std::string>& parts, const char* by) {
            std::string out;
            for (const std::string& p : parts) out += (out.empty() ? "" : by) + p;
            return out;
        };
        const std::string which = withoutRowid ? join(keys, " AND ") : "rowid = NEW.rowid";
        const std::string body = " WHEN " + join(off, " OR ") + " BEGIN UPDATE " + table + " SET " +
                                 join(set, ", ") + " WHERE " + which + "; END";
        c.exec("CREATE TRIGGER " + quoted(table + " rounds inserted amounts") + " AFTER INSERT ON " + table +
               body);
        // The update trigger watches only the rounded columns, so changing any other column fires
        // nothing. For orders(amount DECIMAL(10, 2)), the body sets amount = round(amount, 2)
        // WHERE rowid = NEW.rowid.
        c.exec("CREATE TRIGGER " + quoted(table + " rounds updated amounts") + " AFTER UPDATE OF " +
               join(columns, ", ") + " ON " + table + body);
    }
}

}  // namespace server
