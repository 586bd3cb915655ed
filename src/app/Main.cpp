#include "app/Main.h"

#include "common/Common.h"
#include "stamp/frmStamp.h"
#include "ui/Dialogs.h"
#include "ui/Formats.h"

#include <QApplication>

#include <exception>
#include <iostream>
#include <string>

namespace {

// The arguments joined by single blanks stand for the whole command line.
std::string commandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace

int Main(int argc, char** argv) {
    QApplication::setApplicationName("Bovanel");
    QApplication::setApplicationDisplayName("Bovanel");
    QLocale::setDefault(ui::displayLocale());
    try {
        if (!common::StartUp(commandLine(argc, argv), QApplication::applicationDirPath().toStdString()))
            return 1;
    } catch (const std::exception& e) {
        std::cerr << "bovanel: start-up failed: " << e.what() << std::endl;
        ui::inform(QString::fromUtf8(e.what()), "Bovanel");
        return 1;
    }
    frmStamp window;
    if (!window.Load()) return 1;
    window.show();
    return QApplication::exec();
}
