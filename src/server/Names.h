#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The three databases of the embedded server, each one file in the server's folder.
enum class DatabaseId { Halvern, Arveline, Utility };

inline constexpr std::array<DatabaseId, 3> kAllDatabases = {DatabaseId::Halvern, DatabaseId::Arveline,
                                                            DatabaseId::Utility};

std::string_view nameOf(DatabaseId id);                          // "HALVERN", "ARVELINE", "VESK_UTIL"
std::optional<DatabaseId> databaseNamed(std::string_view name);  // without regard to case
std::filesystem::path fileOf(const std::filesystem::path& folder, DatabaseId id);

// "sqlite:FOLDER" names the embedded server kept in FOLDER.
inline constexpr std::string_view kServerPrefix = "sqlite:";
std::optional<std::filesystem::path> embeddedFolder(std::string_view serverName);

}  // namespace server
