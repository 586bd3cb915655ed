/*
 * Splits client SQL into tokens that cover every byte of the input. Each pass consumes at least
 * one character and stores exactly that span as source, so joining the sources gives back the
 * text. The branches are tested in order, so the N'…' and -- checks win over the word and
 * punctuation cases. Quoted runs go through readQuoted, which also builds the unescaped value.
 */
#include "server/Lexer.h"

#include "db/Error.h"

namespace server {
namespace {

// @ and # start a word, so @x stays one token; bytes from 0x80 up do too, so UTF-8 letters pass.
bool isWordStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@' || c == '#' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// $ may continue a word but not start one.
bool isWordChar(char c) {
    return isWordStart(c) || isDigit(c) || c == '$';
}
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Reads a quoted run starting at s[i] == open up to its closing quote; a doubled close is one
// character of the content.
std::size_t readQuoted(std::string_view s, std::size_t i, char close, std::string& value, const char* what) {
    // Example: for 'it''s' the doubled quote adds one quote to value and skips ahead, and the
    // result is it's with the returned index just past the closing quote.
    for (++i; i < s.size(); ++i) {
        if (s[i] == close) {
            if (i + 1 < s.size() && s[i + 1] == close) {
                value += close;
                ++i;
                continue;
            }
            return i + 1;
        }
        value += s[i];
    }
    throw db::Error(std::string("Unclosed ") + what + " in the statement.");
}

}  // namespace

std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t start = i;
        const char c = s[i];
        Token t{Token::Kind::Punct, {}, {}};
        if (isSpace(c)) {
            while (i < s.size() && isSpace(s[i])) ++i;
            t.kind = Token::Kind::Space;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') ++i;
            t.kind = Token::Kind::Comment;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            const std::size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos) throw db::Error("Missing end comment mark '*/'.");
            i = end + 2;
            t.kind = Token::Kind::Comment;
        } else if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < s.size() && s[i + 1] == '\'')) {
            i = readQuoted(s, c == '\'' ? i : i + 1, '\'', t.value, "quotation mark");
            t.kind = Token::Kind::Text;
        } else if (c == '[') {
            i = readQuoted(s, i, ']', t.value, "bracket");
            t.kind = Token::Kind::Name;
        } else if (c == '"') {
            i = readQuoted(s, i, '"', t.value, "quoted name");
            t.kind = Token::Kind::Name;
        } else if (isWordStart(c)) {
            while (i < s.size() && isWordChar(s[i])) ++i;
            t.kind = Token::Kind::Word;
        } else if (isDigit(c) || (c == '.' && i + 1 < s.size() && isDigit(s[i + 1]))) {
            while (i < s.size() && (isDigit(s[i]) || s[i] == '.')) ++i;
            // An exponent with an optional sign follows the digits, so 1.5e-3 is one Number token.
            if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
                ++i;
                if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
                while (i < s.size() && isDigit(s[i])) ++i;
            }
            t.kind = Token::Kind::Number;
        } else {
            // Any other character, such as a comma or an operator, becomes a one-character Punct
            // token, so <= yields two tokens.
            ++i;
        }
        t.source = s.substr(start, i - start);
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace server
