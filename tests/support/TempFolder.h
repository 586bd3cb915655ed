#pragma once

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// A fresh folder under the test's own home (or the system's temporary folder), removed at the end.
class TempFolder {
public:
    TempFolder() : TempFolder(testHome()) {}
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    // One that every user can reach, for a test that switches to another user: the test's home
    // may lie in a clone under a folder that only its owner may enter.
    static TempFolder reachableByAll() {
        for (const std::filesystem::path& base :
             {std::filesystem::temp_directory_path(), std::filesystem::path("/tmp")})
            if (everyoneMayEnter(base)) return TempFolder(base, 0755);
        return TempFolder(std::filesystem::path("/tmp"), 0755);
    }

    const std::filesystem::path& path() const { return path_; }

private:
    explicit TempFolder(const std::filesystem::path& base, mode_t mode = 0) {
        static std::atomic<int> counter{0};
        path_ = base / ("tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        if (mode != 0) ::chmod(path_.c_str(), mode);
    }

    static std::filesystem::path testHome() {
        const char* home = std::getenv("BOVANEL_TEST_HOME");
        return home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
    }

    static bool everyoneMayEnter(const std::filesystem::path& folder) {
        for (std::filesystem::path p = std::filesystem::absolute(folder);; p = p.parent_path()) {
            struct stat st {};
            if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
            if (p == p.root_path()) return true;
        }
    }

    std::filesystem::path path_;
};
