#pragma once

#include "db/Error.h"

#include <QString>

#include <optional>
#include <string_view>

// The server objects Bovanel adds beyond the customer's server contract (the report objects) ship
// as a T-SQL script for an administrator. A window that needs one the server lacks says so, and
// where the script is.
namespace ui {

// The script: installed with the package, else beside the executable (a build).
QString serverObjectsScript();

// The text saying that the server lacks OBJECT and where its script is, when the failure says
// the server has no such object; nothing for any other failure.
std::optional<QString> missingObjectText(const db::Error& e, std::string_view object);

}  // namespace ui
