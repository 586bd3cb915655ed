/*
 * Gives types to the computed result columns of a statement that reads the schema's views.
 * computedTypes walks the lexed statement once. It collects every view whose name appears as a
 * bare word or a quoted name, and every name the statement defines itself as an alias. It returns
 * a lookup that is called with each result column's name. The lookup answers nothing for a name
 * the statement defines. Otherwise it answers the type of the first matching computed column among
 * the named views.
 */
#include "server/ResultTypes.h"

#include "db/Names.h"

#include <set>
#include <string>

namespace server {
namespace {

using Kind = Token::Kind;

// Words after which a name is read, not defined.
const std::set<std::string>& keywords() {
    static const std::set<std::string> words = {
        "all",       "and",    "as",       "asc",    "between", "by",     "case",      "collate",   "cross",
        "delete",    "desc",   "distinct", "else",   "escape",  "except", "exists",    "filter",    "from",
        "glob",      "group",  "having",   "if",     "in",      "inner",  "insert",    "intersect", "into",
        "is",        "join",   "left",     "like",   "limit",   "match",  "natural",   "not",       "null",
        "offset",    "on",     "or",       "order",  "outer",   "over",   "partition", "range",     "regexp",
        "returning", "right",  "rows",     "select", "set",     "then",   "top",       "union",     "update",
        "using",     "values", "when",     "where",  "window",  "with"};
    return words;
}

// A quoted name is compared by its unquoted value and a bare word by its source text, both
// case-folded, so "Total" and total match.
std::string nameOf(const Token& t) {
    return db::foldCase(t.kind == Kind::Name ? std::string(t.value) : std::string(t.source));
}

// Whether the name at tokens[i] is defined by the statement: after AS, or right after an
// expression (a literal, a closing parenthesis, a name, END).
bool isDefinedHere(const std::vector<Token>& tokens, std::size_t i) {
    // Walks back from i past blanks and comments and decides by the first token that carries
    // meaning. In "SUM(x) Total" a ")" comes first, so Total is defined. In "FROM Total" a keyword
    // comes first, so it is read. A name at the very start is read.
    std::size_t j = i;
    while (j-- > 0) {
        const Token& p = tokens[j];
        if (p.kind == Kind::Space || p.kind == Kind::Comment) continue;
        if (p.kind == Kind::Number || p.kind == Kind::Text || p.kind == Kind::Name) return true;
        // Of all punctuation only a closing parenthesis ends an expression; a comma or an operator
        // means the name is read.
        if (p.kind == Kind::Punct) return p.source == ")";
        const std::string word = db::foldCase(p.source);
        // A word that is no keyword (a column, END) ends an expression, so the name after it is an
        // alias.
        return word == "as" || !keywords().count(word);
    }
    return false;
}

}  // namespace

db::sqlite::ComputedType computedTypes(const std::vector<Token>& statement, const DatabaseSchema& schema) {
    std::vector<const ViewDef*> views;
    std::set<std::string> defined;
    for (std::size_t i = 0; i < statement.size(); ++i) {
        const Token& t = statement[i];
        if (t.kind != Kind::Word && t.kind != Kind::Name) continue;
        const std::string name = nameOf(t);
        for (const ViewDef& v : schema.views)
            if (db::foldCase(v.name) == name) views.push_back(&v);
        if (isDefinedHere(statement, i)) defined.insert(name);
    }
    // No view named means no computed types at all: the caller gets an empty lookup.
    if (views.empty()) return {};
    return [views, defined](std::string_view column) -> std::optional<db::Field> {
        const std::string folded = db::foldCase(column);
        // A name the statement defines hides a view column of the same name, even when the
        // statement also reads that view.
        if (defined.count(folded)) return std::nullopt;
        for (const ViewDef* v : views)
            for (const db::Field& f : v->computed)
                if (db::foldCase(f.name) == folded) return db::Field{std::string(column), f.type, f.scale};
        return std::nullopt;
    };
}

}  // namespace server
