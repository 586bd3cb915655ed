#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The three databases of the embedded server. They live together in one file of the server's
// folder, so that a procedure writing several of them commits them in one transaction.
enum class DatabaseId { Halvern, Arveline, Utility };

inline constexpr std::array<DatabaseId, 3> kAllDatabases = {DatabaseId::Halvern, DatabaseId::Arveline,
                                                            DatabaseId::Utility};

std::string_view nameOf(DatabaseId id);                          // "HALVERN", "ARVELINE", "VESK_UTIL"
std::optional<DatabaseId> databaseNamed(std::string_view name);  // without regard to case

// The file that holds the three databases.
std::filesystem::path serverFile(const std::filesystem::path& folder);
// The files of the former layout, one per database, which this version no longer opens.
std::filesystem::path formerFileOf(const std::filesystem::path& folder, DatabaseId id);

// "sqlite:FOLDER" names the embedded server kept in FOLDER.
inline constexpr std::string_view kServerPrefix = "sqlite:";
std::optional<std::filesystem::path> embeddedFolder(std::string_view serverName);

}  // namespace server
