#pragma once

#include <string>
#include <string_view>

namespace db {

// Names of fields, connect string attributes and SQL objects match without regard to letter
// case, as SQL Server's do: compare them folded.
std::string foldCase(std::string_view name);

}  // namespace db
