/*
 * Opens the application's databases on the given server folder, loads and shows the stamp window,
 * and then lets pending events run so that the window has been laid out before any measuring.
 */
#include "MainWindow.h"

#include "common/Common.h"

#include <QApplication>

#include <stdexcept>

namespace bench {

MainWindow::MainWindow(std::filesystem::path serverFolder) : folder(std::move(serverFolder)) {
    // The server folder is passed as both the database source and the work folder.
    if (!common::StartUp("sqlite:" + folder.string(), folder.string()))
        throw std::runtime_error("start-up failed");
    window = std::make_unique<frmStamp>();
    if (!window->Load()) throw std::runtime_error("the window did not load");
    window->show();
    QApplication::processEvents();
}

MainWindow::~MainWindow() {
    // The window is destroyed first, while the databases it reads from are still open.
    window.reset();
    common::CloseDatabases();
    common::globals().UtilityConnection.reset();
}

}  // namespace bench
