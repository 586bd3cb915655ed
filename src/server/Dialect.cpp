#include "server/Dialect.h"

#include "db/RecordSet.h"
#include "server/Lexer.h"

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
            return t.source.front() == '\'' ? std::string(t.source) : std::string(t.source.substr(1));
        default: return std::string(t.source);
    }
}

std::string plainName(const Token& t) {
    return t.kind == Kind::Name ? t.value : std::string(t.source);
}

// SQL Server's ISNULL(a, b) is SQLite's IFNULL; SQLite reads a bare ISNULL as an operator.
bool isIsNullCall(const std::vector<Token>& tokens, std::size_t i) {
    if (tokens[i].kind != Kind::Word || db::foldCase(tokens[i].source) != "isnull") return false;
    for (std::size_t j = i + 1; j < tokens.size(); ++j)
        if (tokens[j].kind != Kind::Space && tokens[j].kind != Kind::Comment) return tokens[j].source == "(";
    return false;
}

}  // namespace

std::string translate(std::string_view sql, DatabaseId own) {
    const std::vector<Token> tokens = tokenize(sql);
    std::string out;
    out.reserve(sql.size() + 16);
    for (std::size_t i = 0; i < tokens.size();) {
        if (isIsNullCall(tokens, i)) {
            out += "IFNULL";
            ++i;
            continue;
        }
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
        const auto isDbo = [](const Token* t) { return !t || db::foldCase(plainName(*t)) == "dbo"; };
        if (parts.size() == 3 && isDbo(parts[1])) {
            const auto database = databaseNamed(plainName(*parts[0]));
            if (database != own) out += render(*parts[0]) + ".";
            out += render(*parts[2]);
        } else if (parts.size() == 2 && parts[1] && isDbo(parts[0])) {
            out += render(*parts[1]);
        } else {
            // Not a schema-qualified name: keep it, dots and all.
            for (std::size_t k = i; k < j; ++k) out += render(tokens[k]);
        }
        i = j;
    }
    return out;
}

}  // namespace server
