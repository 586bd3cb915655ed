/*
 * Rewrites a lexer token stream into SQLite text in one left-to-right pass. Each token is rendered
 * by its kind. A bare ISNULL call becomes IFNULL, and a dotted name loses its database or dbo
 * qualifier. In a single UPDATE or DELETE, any text or whole-number literal that follows a
 * comparison sign becomes a ? marker, and its value is appended to the caller's list.
 */
#include "server/Dialect.h"

#include "db/Error.h"
#include "db/Names.h"
#include "server/ClientText.h"
#include "server/Lexer.h"
#include "server/Names.h"

#include <optional>
#include <vector>

namespace server {
namespace {

using Kind = Token::Kind;

bool isNamePart(const Token& t) {
    return t.kind == Kind::Word || t.kind == Kind::Name;
}
bool isDot(const Token& t) {
    return t.kind == Kind::Punct && t.source == ".";
}

// Each embedded double quote is doubled, so a"b comes out as "a""b".
std::string quoteName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + '"';
}

std::string render(const Token& t) {
    switch (t.kind) {
        case Kind::Name: return quoteName(t.value);
        case Kind::Text:
            // A text whose source does not start with a quote loses its first character, so N'abc'
            // is written as 'abc'.
            return t.source.front() == '\'' ? std::string(t.source) : std::string(t.source.substr(1));
        default: return std::string(t.source);
    }
}

std::string plainName(const Token& t) {
    // Quoted or bracketed names give the lexer's unquoted value; words give their source as
    // written.
    return t.kind == Kind::Name ? t.value : std::string(t.source);
}

// SQL Server's ISNULL(a, b) is SQLite's IFNULL; SQLite reads a bare ISNULL as an operator.
bool isIsNullCall(const std::vector<Token>& tokens, std::size_t i) {
    if (tokens[i].kind != Kind::Word || db::foldCase(tokens[i].source) != "isnull") return false;
    // Spaces and comments are skipped, so the result holds only when the next significant token is
    // "(".
    for (std::size_t j = i + 1; j < tokens.size(); ++j)
        if (tokens[j].kind != Kind::Space && tokens[j].kind != Kind::Comment) return tokens[j].source == "(";
    return false;
}

// The significant token before position i, if any.
const Token* previousSignificant(const std::vector<Token>& tokens, std::size_t i) {
    // The post-decrement in the test walks back from i-1 down to 0 without the unsigned index
    // wrapping.
    while (i-- > 0)
        if (tokens[i].kind != Kind::Space && tokens[i].kind != Kind::Comment) return &tokens[i];
    return nullptr;
}

bool isComparison(const Token* t) {
    // A null pointer, meaning there is no earlier significant token, is never a comparison.
    return t && t->kind == Kind::Punct &&
           (t->source == "=" || t->source == "<" || t->source == ">" || t->source == "!");
}

bool isSingleUpdateOrDelete(const std::vector<Token>& tokens) {
    const Token* first = nullptr;
    for (const Token& t : tokens) {
        if (t.kind == Kind::Space || t.kind == Kind::Comment) continue;
        if (!first) first = &t;
        // Any ";", even a trailing one, counts as a second statement and turns extraction off.
        if (t.kind == Kind::Punct && t.source == ";") return false;
    }
    if (!first || first->kind != Kind::Word) return false;
    const std::string word = db::foldCase(first->source);
    return word == "update" || word == "delete";
}

// A literal that may stand as a bound value instead: a text, or a whole number.
std::optional<db::Value> literalValue(const Token& t) {
    if (t.kind == Kind::Text) return db::Value(t.value);
    // Only unsigned digit strings of at most 18 digits qualify. That keeps them below the int64
    // limit, so stoll cannot overflow. Signs, decimals and exponents keep their literal.
    if (t.kind != Kind::Number || t.source.find_first_not_of("0123456789") != std::string_view::npos ||
        t.source.size() > 18)
        return std::nullopt;
    return db::Value(std::int64_t{std::stoll(std::string(t.source))});
}

}  // namespace

std::string translate(std::string_view sql, std::vector<db::Value>* values) {
    return translate(tokenize(sql), values);
}

std::string translate(const std::vector<Token>& tokens, std::vector<db::Value>* values) {
    // A null list disables extraction, so every other kind of statement keeps its literals.
    if (values && !isSingleUpdateOrDelete(tokens)) values = nullptr;
    std::string out;
    // The reserve is the summed source length plus a little slack for the quotes that quoteName
    // adds.
    std::size_t size = 16;
    for (const Token& t : tokens) size += t.source.size();
    out.reserve(size);
    for (std::size_t i = 0; i < tokens.size();) {
        if (isIsNullCall(tokens, i)) {
            out += "IFNULL";
            ++i;
            continue;
        }
        // For example, UPDATE t SET a = 5 WHERE b = 'x' becomes UPDATE t SET a = ? WHERE b = ?,
        // with the values 5 and 'x' appended in that order.
        if (values && isComparison(previousSignificant(tokens, i))) {
            if (auto v = literalValue(tokens[i])) {
                values->push_back(std::move(*v));
                out += '?';
                ++i;
                continue;
            }
        }
        // A name right after a dot that no dotted name here consumed, such as one following ")",
        // is rendered as it stands rather than starting a new qualified name.
        if (!isNamePart(tokens[i]) || (i > 0 && isDot(tokens[i - 1]))) {
            out += render(tokens[i++]);
            continue;
        }
        // A dotted name: parts separated by single dots; an empty part stands for the schema.
        std::vector<const Token*> parts{&tokens[i]};
        std::size_t j = i + 1;
        while (j < tokens.size() && isDot(tokens[j])) {
            if (j + 1 < tokens.size() && isNamePart(tokens[j + 1])) {
                parts.push_back(&tokens[j + 1]);
                j += 2;
            } else if (j + 1 < tokens.size() && isDot(tokens[j + 1]) && parts.size() == 1) {
                parts.push_back(nullptr);
                j += 1;
            } else {
                break;
            }
        }
        // The three databases share one file, so a database's name only has to be a known one.
        const auto isDbo = [](const Token* t) { return !t || db::foldCase(plainName(*t)) == "dbo"; };
        // For example, x.dbo.t and x..t both become t, but only when x is a known database;
        // otherwise the statement fails.
        if (parts.size() == 3 && isDbo(parts[1])) {
            if (!databaseNamed(plainName(*parts[0])))
                throw db::Error("Database " + echo(plainName(*parts[0])) +
                                " does not exist. Make sure that the name is entered correctly.");
            out += render(*parts[2]);
        } else if (parts.size() == 2 && parts[1] &&
                   (isDbo(parts[0]) || databaseNamed(plainName(*parts[0])))) {
            out += render(*parts[1]);
        } else {
            // Not a schema-qualified name: keep it, dots and all.
            for (std::size_t k = i; k < j; ++k) out += render(tokens[k]);
        }
        // All tokens consumed as name parts and dots are skipped together.
        i = j;
    }
    return out;
}

}  // namespace server
