#pragma once

#include "stamp/frmStamp.h"

#include <filesystem>
#include <memory>

namespace bench {

// The main window started on an embedded server as the application starts it, shown, and closed
// with the databases at the end.
struct MainWindow {
    explicit MainWindow(std::filesystem::path serverFolder);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    std::filesystem::path folder;
    std::unique_ptr<frmStamp> window;
};

}  // namespace bench
