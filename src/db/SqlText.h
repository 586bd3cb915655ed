#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace db {

// A text as an SQL string literal: in single quotes, each single quote doubled. Safe for SQL
// Server and SQLite alike, neither of which treats a backslash specially.
inline std::string quoteText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

// Whether the text, blanks around it aside, is only the name of a table or view: up to three
// parts joined by dots (database.schema.object), each a plain name (letters, digits, _, @, #, $;
// not led by a digit) or a [bracketed] name with ]] for a ] inside.
inline bool isObjectName(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    const auto plain = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '@' || c == '#' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
    };
    std::size_t i = 0;
    for (int part = 0; part < 3; ++part) {
        if (i < text.size() && text[i] == '[') {
            const std::size_t start = ++i;
            while (i < text.size() && (text[i] != ']' || text.substr(i, 2) == "]]"))
                i += text[i] == ']' ? 2 : 1;
            if (i >= text.size() || i == start) return false;
            ++i;
        } else {
            const std::size_t start = i;
            while (i < text.size() && plain(text[i])) ++i;
            if (i == start || (text[start] >= '0' && text[start] <= '9')) return false;
        }
        if (i == text.size()) return true;
        if (text[i] != '.') return false;
        ++i;
    }
    return false;
}

}  // namespace db
