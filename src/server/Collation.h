#pragma once

#include <sqlite3.h>

#include <string_view>

namespace server {

// SQL Server's default collation, which the server's text columns and views compare with: letter
// case ignored for every letter Unicode knows, accents kept apart, trailing blanks ignored, letters
// in dictionary order (Łódź beside Lodz, not after Z), and the blank and ASCII's punctuation before
// the digits in the order of their codes. It stands on ICU's root collation at secondary
// strength, so tailored.
inline constexpr const char* kCollation = "SQL_Latin1_General_CP1_CI_AS";

// Below 0, 0 or above 0 as `a` sorts before, with or after `b`.
int compareText(std::string_view a, std::string_view b);

// Registers the collation under its name, and LIKE as SQL Server reads it (%, _, [set], [^set],
// [a-z], an ESCAPE character), matching characters as the collation does.
void registerCollation(sqlite3* db);

}  // namespace server
