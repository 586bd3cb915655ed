#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace server {

// Tokens of the client's SQL, with SQL Server's quoting: 'text' ('' inside, N'…'), [name]
// (]] inside) and "name". Positions index the source text.
struct Token {
    enum class Kind { Space, Comment, Text, Name, Word, Number, Punct };
    Kind kind;
    std::string_view source;  // the token as written
    std::string value;        // Text: the string's content; Name: the unquoted name; else empty
};

// Throws db::Error on an unbalanced quote, bracket or comment.
std::vector<Token> tokenize(std::string_view sql);

}  // namespace server
