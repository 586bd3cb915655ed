#pragma once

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

}  // namespace db
