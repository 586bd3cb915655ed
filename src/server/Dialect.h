#pragma once

#include "db/Value.h"
#include "server/Names.h"

#include <string>
#include <string_view>
#include <vector>

namespace server {

// Rewrites the client's SQL Server text into SQLite's: [names] become "names", N'…' becomes
// '…', db.dbo.object names the attached database (or nothing for the handle's own), dbo.object
// drops the schema. Everything else passes unchanged.
//
// With `values`, a single UPDATE or DELETE also gives up the texts and whole numbers it compares
// or assigns: each becomes a ? and its value is appended, so that statements differing only in
// their values share one prepared statement. Other statements keep their literals.
std::string translate(std::string_view sql, DatabaseId own, std::vector<db::Value>* values = nullptr);

}  // namespace server
