#pragma once

#include "db/odbc/OdbcApi.h"

#include <string>
#include <string_view>
#include <vector>

namespace db::odbc {

// UTF-16 code units as the wide ODBC calls take them, with a terminating NUL.
using WideText = std::vector<SQLWCHAR>;

// Throws db::Error on malformed UTF-8 rather than send a statement other than the one given.
WideText toWide(std::string_view utf8);

// Writes the UTF-8 form of `count` code units, at most kMaxUtf8PerUnit bytes each, and returns
// the bytes written; an unpaired surrogate becomes U+FFFD, so that a damaged value from the
// server never stops a whole read.
inline constexpr std::size_t kMaxUtf8PerUnit = 3;
std::size_t writeUtf8(char* out, const SQLWCHAR* units, std::size_t count);
void appendUtf8(std::string& out, const SQLWCHAR* units, std::size_t count);
std::string toUtf8(const SQLWCHAR* units, std::size_t count);

}  // namespace db::odbc
