#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace db {

// ODBC connect strings: KEY=value pairs separated by ';'. A value holding ';', '=' or a brace
// is written in braces with '}' doubled, so that it cannot add or change an attribute.
std::string quoteAttribute(std::string_view value);

using Attributes = std::vector<std::pair<std::string, std::string>>;
Attributes parseAttributes(std::string_view connect);

// The value of KEY (matched without regard to letter case), if present.
std::optional<std::string> findAttribute(std::string_view connect, std::string_view key);

}  // namespace db
