/*
 * Recognizes a statement that calls a procedure, written as a bare name or after EXEC or EXECUTE,
 * and reads its name, optional database and arguments into a Call. readStatement tokenizes the
 * text; when tokenizing fails on text that does not start with a known statement word, it throws
 * again naming the procedure. parseCall skips spaces and comments, returns nullopt for ordinary
 * statements, and throws db::Error for a call it cannot read. Arguments are quoted texts, integers
 * with an optional sign, or ? markers whose positions are recorded.
 */
#include "server/CallParser.h"

#include "db/Error.h"
#include "db/Names.h"
#include "server/ClientText.h"

#include <charconv>
#include <set>

namespace server {
namespace {

using Kind = Token::Kind;

// Words that begin an ordinary statement. Text starting with one of them, compared after folding
// case, is not a call. exec and execute are not in the set.
const std::set<std::string>& statementWords() {
    static const std::set<std::string> words = {
        "alter",    "analyze",   "attach",  "begin",  "commit", "create",  "delete",  "detach",
        "drop",     "end",       "explain", "insert", "pragma", "reindex", "release", "replace",
        "rollback", "savepoint", "select",  "update", "vacuum", "values",  "with"};
    return words;
}

// The significant tokens of the text, and whether a comment stood among them.
struct Significant {
    std::vector<const Token*> tokens;
    bool comment = false;
};

// Keeps pointers into all, so all must outlive the result.
Significant significant(const std::vector<Token>& all) {
    Significant s;
    for (const Token& t : all) {
        if (t.kind == Kind::Comment) s.comment = true;
        if (t.kind != Kind::Space && t.kind != Kind::Comment) s.tokens.push_back(&t);
    }
    return s;
}

// Stops at whitespace, a quote, a parenthesis or a semicolon: "  exec('x')" gives "exec". Empty or
// blank text gives an empty view.
std::string_view firstWord(std::string_view sql) {
    const auto start = sql.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    const auto end = sql.find_first_of(" \t\r\n'(;", start);
    return sql.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool isName(const Token* t) {
    return t->kind == Kind::Word || t->kind == Kind::Name;
}

std::string nameOf(const Token& t) {
    // A Name token gives its value; any other token gives its source text as written.
    return t.kind == Kind::Name ? t.value : std::string(t.source);
}

bool isDot(const Token* t) {
    return t->kind == Kind::Punct && t->source == ".";
}

// A name as the user wrote it may be any length: a message quotes its start.
[[noreturn]] void fail(const std::string& procedure, const std::string& why) {
    throw db::Error("Procedure " + shortened(procedure) + ": " + why);
}

// Reads NAME, dbo.NAME, db.dbo.NAME or db..NAME from tk[i]; i ends after it.
void readName(const std::vector<const Token*>& tk, std::size_t& i, Call& call) {
    // Reads at most three parts. "db..p" becomes db, dbo and p. In "a.b.c.d" the ".d" is left
    // unread and then fails as an argument.
    std::vector<std::string> parts{nameOf(*tk[i++])};
    while (i + 1 < tk.size() && isDot(tk[i]) && parts.size() < 3) {
        if (isName(tk[i + 1])) {
            parts.push_back(nameOf(*tk[i + 1]));
            i += 2;
        } else if (isDot(tk[i + 1]) && parts.size() == 1 && i + 2 < tk.size() && isName(tk[i + 2])) {
            parts.push_back("dbo");
            parts.push_back(nameOf(*tk[i + 2]));
            i += 3;
        } else {
            break;
        }
    }
    call.name = parts.back();
    // A single part means dbo. With two or three parts, the part just before the name must fold to
    // dbo, so "x.p" fails.
    const bool schemaIsDbo = parts.size() == 1 || db::foldCase(parts[parts.size() - 2]) == "dbo";
    if (!schemaIsDbo) fail(call.name, "unknown schema " + echo(parts[parts.size() - 2]) + "; use dbo");
    // Only a three-part name sets the database.
    if (parts.size() == 3) call.database = parts[0];
}

}  // namespace

std::vector<Token> readStatement(std::string_view sql) {
    try {
        return tokenize(sql);
    } catch (const db::Error& e) {
        // Still a call when it begins like one; say which procedure the broken text meant.
        std::string_view word = firstWord(sql);
        // Empty text and ordinary statements get the tokenizer's own error unchanged.
        if (word.empty() || statementWords().count(db::foldCase(word))) throw;
        if (db::foldCase(word) == "exec" || db::foldCase(word) == "execute")
            word = firstWord(sql.substr(static_cast<std::size_t>(word.data() + word.size() - sql.data())));
        fail(shortened(word), e.what());
    }
}

std::optional<Call> parseCall(std::string_view sql) {
    return parseCall(readStatement(sql));
}

std::optional<Call> parseCall(const std::vector<Token>& all) {
    const Significant s = significant(all);
    auto tk = s.tokens;
    // Anything that does not start with a name, such as a parenthesis or a number, is not a call.
    if (tk.empty() || !isName(tk[0])) return std::nullopt;
    std::size_t i = 0;
    const std::string first = db::foldCase(tk[0]->source);
    if (tk[0]->kind == Kind::Word && statementWords().count(first)) return std::nullopt;
    if (tk[0]->kind == Kind::Word && (first == "exec" || first == "execute")) ++i;
    // "EXEC" alone, or EXEC followed by something that is not a name, has no procedure to call.
    if (i >= tk.size() || !isName(tk[i])) throw db::Error("EXEC needs the name of a procedure.");

    Call call;
    readName(tk, i, call);
    // Comments are rejected only after the name has been read, so the message can name the
    // procedure.
    if (s.comment) fail(call.name, "comments are not allowed in a procedure call");
    // A closing ';' ends the call; anything after it is a second statement.
    if (tk.back()->source == ";") tk.pop_back();

    // Set after each comma and cleared by each argument, so a trailing comma is still set when the
    // loop ends.
    bool expectArg = false;
    while (i < tk.size()) {
        const Token& t = *tk[i];
        if (t.kind == Kind::Punct && t.source == ";")
            fail(call.name, "a procedure call must stand alone; a second statement follows it");
        if (t.kind == Kind::Text) {
            call.args.emplace_back(t.value);
            ++i;
        } else if (t.kind == Kind::Punct && t.source == "?") {
            // A marker records its argument's index and holds an empty value in its place.
            call.markers.push_back(call.args.size());
            call.args.emplace_back();
            ++i;
        } else {
            bool negative = false;
            std::size_t at = i;
            // A sign counts only when a token follows it; a lone trailing "-" is itself parsed and
            // fails.
            if (t.kind == Kind::Punct && (t.source == "-" || t.source == "+") && at + 1 < tk.size()) {
                negative = t.source == "-";
                ++at;
            }
            const Token& n = *tk[at];
            std::int64_t v = 0;
            // from_chars must consume the whole token and fit it in int64. "1.5" stops after the 1
            // and fails, and a number beyond the int64 range fails with out-of-range.
            const auto [p, ec] = std::from_chars(n.source.data(), n.source.data() + n.source.size(), v);
            if (n.kind != Kind::Number || ec != std::errc() || p != n.source.data() + n.source.size())
                fail(call.name, "argument " + std::to_string(call.args.size() + 1) +
                                    " must be an integer or a quoted text, not " + echo(n.source));
            call.args.emplace_back(negative ? -v : v);
            i = at + 1;
        }
        expectArg = false;
        // After an argument only a comma or the end may follow; anything else fails, with its
        // argument count in the message.
        if (i < tk.size()) {
            if (tk[i]->source != ",") {
                if (tk[i]->source == ";")
                    fail(call.name, "a procedure call must stand alone; a second statement follows it");
                fail(call.name, "unexpected " + echo(tk[i]->source) + " after argument " +
                                    std::to_string(call.args.size()));
            }
            ++i;
            expectArg = true;
        }
    }
    if (expectArg) fail(call.name, "an argument is missing after the last comma");
    return call;
}

}  // namespace server
