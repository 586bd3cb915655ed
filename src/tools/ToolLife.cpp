// bovanel-db check, backup and restore: the server's health and its copies.
#include "server/ServerCheck.h"
#include "server/ServerCopy.h"
#include "server/ServerFile.h"
#include "tools/ToolCommands.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

namespace tool {
namespace {

std::filesystem::path pathOf(std::string_view arg) {
    return std::filesystem::path(std::string(arg));
}

server::CopyProgress copyProgress(const char* stage) {
    // With no terminal the callback stays empty, and callers test it before sending the final
    // "done".
    if (!isatty(STDERR_FILENO)) return {};
    // The lambda captures stage by pointer; the callers here pass string literals, which outlive
    // it.
    return [stage](std::size_t done, std::size_t total) { showProgress(stage, done, total); };
}

}  // namespace

int check(const std::vector<std::string_view>& args) {
    if (args.size() != 1) return usage();
    const std::filesystem::path folder = pathOf(args[0]);
    server::CheckProgress progress;
    if (isatty(STDERR_FILENO)) progress = showProgress;
    const std::vector<std::string> problems = server::checkServer(folder, kWait, progress);
    // Clears the progress line before the results go to the standard output.
    if (progress) showProgress("done", 1, 1);
    const std::string file = server::serverFile(folder).string();
    if (problems.empty()) {
        std::cout << file << ": whole; every check holds\n";
        return 0;
    }
    // Each problem gets its own line prefixed by the server file, followed by the count and how to
    // restore; exit 1.
    for (const std::string& p : problems) std::cout << file << ": " << p << "\n";
    std::cout << file << ": " << problems.size() << (problems.size() == 1 ? " problem" : " problems")
              << "; restore the server from a backup with bovanel-db restore BACKUP \"" << folder.string()
              << "\"\n";
    return 1;
}

int backup(const std::vector<std::string_view>& args) {
    if (args.size() != 2) return usage();
    const auto progress = copyProgress("copying");
    server::backupServer(pathOf(args[0]), pathOf(args[1]), kWait, progress);
    if (progress) showProgress("done", 1, 1);
    std::cout << "wrote " << pathOf(args[1]).string() << ", a backup of " << pathOf(args[0]).string() << "\n";
    return 0;
}

int restore(const std::vector<std::string_view>& args) {
    if (args.size() != 2) return usage();
    const auto progress = copyProgress("copying");
    // Restore waits server::kReplaceWait rather than kWait, since it replaces the server in place.
    server::restoreServer(pathOf(args[0]), pathOf(args[1]), server::kReplaceWait, progress);
    if (progress) showProgress("done", 1, 1);
    std::cout << "restored " << pathOf(args[1]).string() << " from " << pathOf(args[0]).string() << "\n";
    return 0;
}

}  // namespace tool
