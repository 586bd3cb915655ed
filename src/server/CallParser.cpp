#include "server/CallParser.h"

#include "db/Error.h"
#include "db/RecordSet.h"
#include "server/Lexer.h"

#include <charconv>
#include <set>

namespace server {
namespace {

using Kind = Token::Kind;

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

Significant significant(const std::vector<Token>& all) {
    Significant s;
    for (const Token& t : all) {
        if (t.kind == Kind::Comment) s.comment = true;
        if (t.kind != Kind::Space && t.kind != Kind::Comment) s.tokens.push_back(&t);
    }
    return s;
}

std::string_view firstWord(std::string_view sql) {
    const auto start = sql.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    const auto end = sql.find_first_of(" \t\r\n'(;", start);
    return sql.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string nameOf(const Token& t) {
    return t.kind == Kind::Name ? t.value : std::string(t.source);
}

[[noreturn]] void fail(const std::string& procedure, const std::string& why) {
    throw db::Error("Procedure " + procedure + ": " + why);
}

}  // namespace

std::optional<Call> parseCall(std::string_view sql) {
    // Most statements say at once that they are SQL; only the rest need reading whole.
    std::string_view word = firstWord(sql);
    if (statementWords().count(db::foldCase(word))) return std::nullopt;
    std::vector<Token> all;
    try {
        all = tokenize(sql);
    } catch (const db::Error& e) {
        // Still a call when it begins like one; say which procedure the broken text meant.
        if (word.empty()) throw;
        if (db::foldCase(word) == "exec" || db::foldCase(word) == "execute")
            word = firstWord(sql.substr(static_cast<std::size_t>(word.data() + word.size() - sql.data())));
        fail(std::string(word), e.what());
    }
    const Significant s = significant(all);
    const auto& tk = s.tokens;
    if (tk.empty() || (tk[0]->kind != Kind::Word && tk[0]->kind != Kind::Name)) return std::nullopt;
    std::size_t i = 0;
    const std::string first = db::foldCase(tk[0]->source);
    if (tk[0]->kind == Kind::Word && statementWords().count(first)) return std::nullopt;
    if (tk[0]->kind == Kind::Word && (first == "exec" || first == "execute")) ++i;
    if (i >= tk.size() || (tk[i]->kind != Kind::Word && tk[i]->kind != Kind::Name))
        throw db::Error("EXEC needs the name of a procedure.");

    Call call;
    call.name = nameOf(*tk[i++]);
    // dbo.NAME names the same procedure.
    if (i + 1 < tk.size() && tk[i]->source == "." && db::foldCase(call.name) == "dbo" &&
        (tk[i + 1]->kind == Kind::Word || tk[i + 1]->kind == Kind::Name)) {
        call.name = nameOf(*tk[i + 1]);
        i += 2;
    }
    if (s.comment) fail(call.name, "comments are not allowed in a procedure call");

    bool expectArg = false;
    while (i < tk.size()) {
        const Token& t = *tk[i];
        if (t.kind == Kind::Text) {
            call.args.emplace_back(t.value);
            ++i;
        } else if (t.kind == Kind::Punct && t.source == "?") {
            call.markers.push_back(call.args.size());
            call.args.emplace_back();
            ++i;
        } else {
            bool negative = false;
            std::size_t at = i;
            if (t.kind == Kind::Punct && (t.source == "-" || t.source == "+") && at + 1 < tk.size()) {
                negative = t.source == "-";
                ++at;
            }
            const Token& n = *tk[at];
            std::int64_t v = 0;
            const auto [p, ec] = std::from_chars(n.source.data(), n.source.data() + n.source.size(), v);
            if (n.kind != Kind::Number || ec != std::errc() || p != n.source.data() + n.source.size())
                fail(call.name, "argument " + std::to_string(call.args.size() + 1) +
                                    " must be an integer or a quoted text, not '" + std::string(n.source) +
                                    "'");
            call.args.emplace_back(negative ? -v : v);
            i = at + 1;
        }
        expectArg = false;
        if (i < tk.size()) {
            if (tk[i]->source != ",") {
                if (tk[i]->source == ";")
                    fail(call.name, "a procedure call must stand alone; no second statement");
                fail(call.name, "unexpected '" + std::string(tk[i]->source) + "' after argument " +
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
