#pragma once

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// A fresh folder under the test's own home (or the system's temporary folder), removed at the end.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        const char* home = std::getenv("BOVANEL_TEST_HOME");
        const std::filesystem::path base = home ? home : std::filesystem::temp_directory_path().string();
        path_ = base / ("tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
