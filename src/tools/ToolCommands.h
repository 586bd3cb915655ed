#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>
#include <vector>

// The commands of bovanel-db, one file each besides its main; each returns the exit code.
namespace tool {

// How long a command waits for other processes' locks and writers before it gives up.
inline constexpr std::chrono::seconds kWait{30};

// The usage on the standard error; returns 2.
int usage();
// The usage on the standard output; returns 0.
int help();
// On a terminal, one line that says how far a stage has come.
void showProgress(std::string_view stage, std::size_t done, std::size_t total);

int printReport(const std::vector<std::string_view>& args);
int check(const std::vector<std::string_view>& args);
int backup(const std::vector<std::string_view>& args);
int restore(const std::vector<std::string_view>& args);

}  // namespace tool
