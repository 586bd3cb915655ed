#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>

// Copies of the server, and files written beside it: each appears whole or not at all, and none
// is written where the server keeps its own.
namespace server {

// Told how far a copy has come.
using CopyProgress = std::function<void(std::size_t done, std::size_t total)>;

// Where OUT leads, through every link: a regular file or none yet, outside FOLDER and its
// subfolders, which this user may write. Refuses (std::runtime_error, naming OUT) a dangling link,
// anything else than a regular file, a place within FOLDER, and a file the user may not write.
std::filesystem::path outputFile(const std::filesystem::path& out, const std::filesystem::path& folder);

// Writes a file whole or not at all: WRITE fills a new file beside TARGET, which then takes
// TARGET's place, with the mode TARGET had. A failure leaves TARGET as it was.
void writeWhole(const std::filesystem::path& target,
                const std::function<void(const std::filesystem::path& written)>& write);

// A consistent copy of the server in FOLDER into FILE, as it stood when the copy began, while
// others go on working: it reads one snapshot, which holds up no writer.
void backupServer(const std::filesystem::path& folder, const std::filesystem::path& file,
                  std::chrono::milliseconds wait, const CopyProgress& progress = {});

// Puts the backup FILE in place of the server in FOLDER as init --force puts a new one: refused
// while another process keeps the server open, the former server kept whole until the backup
// replaces it in one step. FILE must be a server of a layout this version reads.
void restoreServer(const std::filesystem::path& file, const std::filesystem::path& folder,
                   std::chrono::milliseconds wait, const CopyProgress& progress = {});

}  // namespace server
