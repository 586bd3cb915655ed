/*
 * Runs the program's start. Main sets the application's names, locale and palette. It then opens
 * the server named by the whole command line while it builds the main window, and finally loads
 * the window, shows it and enters the event loop. answerInformationOption answers help or version
 * when either is the entire trimmed command line. NoDisplayGuard installs a message handler that
 * holds back Qt's messages and turns a fatal one into a single line and exit code 1; when the
 * guard goes, it replays the held messages to the former handler.
 */
#include "app/Main.h"

#include "common/Common.h"
#include "common/StartingUp.h"
#include "stamp/frmStamp.h"
#include "ui/Dialogs.h"
#include "ui/Formats.h"
#include "ui/PreparedLook.h"
#include "ui/WindowLook.h"

#include <QApplication>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The arguments joined by single blanks stand for the whole command line.
std::string commandLine(int argc, char** argv) {
    // argv[0] is left out, so {"bovanel", "My", "Server"} gives "My Server".
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

constexpr const char* kHelp =
    "Usage: bovanel SERVER\n"
    "       bovanel sqlite:FOLDER\n"
    "Prepares project and accounts-payable data for the accounting system Solomon.\n"
    "\n"
    "SERVER is the SQL Server's name: the whole command line, without the blanks around it.\n"
    "sqlite:FOLDER opens the embedded server kept in FOLDER (see bovanel-db --help).\n"
    "The user name and password come from the environment variables BovanelID and BovanelPWD.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n";

// Kept so the guard's destructor can put it back and hand it the held messages.
QtMessageHandler formerHandler = nullptr;

// What the toolkit says while it starts, held back: without a display only our one line shows.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
// Filled only while sayNoDisplay is installed, and emptied when the guard goes.
std::vector<HeldMessage> heldMessages;

// Qt aborts when no platform plugin can start, as happens without a display.
void sayNoDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        // The category is copied into a std::string so the held message does not depend on the
        // context's pointer after this call returns.
        heldMessages.push_back({type, context.category ? context.category : "", message});
        return;
    }
    std::cerr << "bovanel: no display to open its windows on: start it in a desktop session, or under a "
                 "virtual X server with: xvfb-run -a bovanel SERVER"
              << std::endl;
    // _Exit ends the process at once, so Qt's abort never runs and static destructors are skipped.
    std::_Exit(1);
}

}  // namespace

NoDisplayGuard::NoDisplayGuard() {
    formerHandler = qInstallMessageHandler(sayNoDisplay);
}

NoDisplayGuard::~NoDisplayGuard() {
    qInstallMessageHandler(formerHandler);
    for (const HeldMessage& m : heldMessages) {
        // The rebuilt context carries only the category; the file, line and function of the
        // original message are not kept.
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.c_str());
        if (formerHandler)
            formerHandler(m.type, context, m.text);
        else
            qt_message_output(m.type, context, m.text);
    }
    heldMessages.clear();
}

std::optional<int> answerInformationOption(int argc, char** argv) {
    // Trimmed, so " --help " matches. The whole line must match, so "--help extra" is taken as a
    // server name.
    const std::string line = QString::fromLocal8Bit(commandLine(argc, argv)).trimmed().toStdString();
    if (line == "--help" || line == "-h") {
        std::cout << kHelp;
    } else if (line == "--version" || line == "-v") {
        std::cout << "bovanel " BOVANEL_VERSION "\n";
    } else {
        return std::nullopt;
    }
    std::cout.flush();
    // A failed write, for example to a closed standard output, gives exit code 1.
    return std::cout.good() ? 0 : 1;
}

int Main(int argc, char** argv) {
    QApplication::setApplicationName("Bovanel");
    QApplication::setApplicationDisplayName("Bovanel");
    QLocale::setDefault(ui::organisationLocale());
    ui::useReadablePalette();
    // It lives until Main returns, because awaitFonts is called on it inside the try block.
    const ui::PreparedLook look;
    std::optional<frmStamp> window;
    try {
        // The window is built while the connections open; it reads nothing of theirs until Load.
        common::StartingUp startingUp(commandLine(argc, argv),
                                      QApplication::applicationDirPath().toStdString());
        // The fonts must be ready before the window is built on the next line.
        look.awaitFonts();
        window.emplace();
        if (!startingUp.finish()) return 1;
        // Once start-up has finished, the locale is set again from the server's LocaleSetting,
        // replacing the default chosen before the connection opened.
        QLocale::setDefault(ui::organisationLocale(common::globals().LocaleSetting));
    } catch (const std::exception& e) {
        std::cerr << "bovanel: start-up failed: " << e.what() << std::endl;
        ui::inform(QString::fromUtf8(e.what()), "Bovanel");
        return 1;
    }
    // Load is the first read of the connections' data; if it fails the window is never shown.
    if (!window->Load()) return 1;
    window->show();
    return QApplication::exec();
}
