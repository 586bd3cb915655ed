#pragma once

#include "db/Value.h"
#include "server/Lexer.h"

#include <string>
#include <string_view>
#include <vector>

namespace server {

// Rewrites the client's SQL Server text into SQLite's: [names] become "names", N'…' becomes
// '…', db.dbo.object, db..object and db.object name the object alone (the three databases share
// one file; an unknown database is an error), dbo.object drops the schema. Everything else
// passes unchanged.
//
// With `values`, a single UPDATE or DELETE also gives up the texts and whole numbers it compares
// or assigns: each becomes a ? and its value is appended, so that statements differing only in
// their values share one prepared statement. Other statements keep their literals.
std::string translate(const std::vector<Token>& tokens, std::vector<db::Value>* values = nullptr);
std::string translate(std::string_view sql, std::vector<db::Value>* values = nullptr);

}  // namespace server
