#pragma once

#include "server/Names.h"

#include <string>
#include <string_view>

namespace server {

// Rewrites the client's SQL Server text into SQLite's: [names] become "names", N'…' becomes
// '…', db.dbo.object names the attached database (or nothing for the handle's own), dbo.object
// drops the schema. Everything else passes unchanged.
std::string translate(std::string_view sql, DatabaseId own);

}  // namespace server
