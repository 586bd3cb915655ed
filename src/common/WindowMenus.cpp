/*
 * Adds the Window and Help menus to a window's menu bar and builds the About text from the
 * start-up globals; each handler takes the window or its WindowMemory as receiver, so its
 * connection ends with that object.
 */
#include "common/WindowMenus.h"

#include "common/Common.h"
#include "common/UserGuide.h"
#include "server/Names.h"
#include "ui/Dialogs.h"
#include "ui/WindowMemory.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace common {
namespace {

constexpr const char* kLicence =
    "Licensed under the MIT licence: free to use, copy, change and pass on, with no warranty. "
    "The full text ships with the program, in /usr/share/doc/bovanel/copyright.";

}  // namespace

void addWindowMenus(QMenuBar& bar, QWidget& window, ui::WindowMemory& memory) {
    QMenu* windowMenu = bar.addMenu("&Window");
    windowMenu->setObjectName("WindowMenu");
    QAction* reset = windowMenu->addAction("&Reset Layout", &memory, &ui::WindowMemory::restoreDefaults);
    reset->setObjectName("ResetLayout");

    QMenu* help = bar.addMenu("&Help");
    help->setObjectName("HelpMenu");
    // Because the window is the context object, the lambda's reference to it is never used after
    // the window is gone.
    QAction* guide = help->addAction("&User Guide", &window, [&window] { UserGuide::showFor(window); });
    guide->setObjectName("UserGuide");
    guide->setShortcut(QKeySequence::HelpContents);
    // F1 works wherever the focus is in the window, also with the menu bar out of sight.
    guide->setShortcutContext(Qt::WindowShortcut);
    // An action's shortcut fires only through a visible widget that holds it, and the window gives
    // it one.
    window.addAction(guide);
    QAction* about =
        help->addAction("&About Bovanel", &window, [] { ui::inform(aboutText(), "About Bovanel"); });
    about->setObjectName("About");
}

QString aboutText() {
    const Globals& g = globals();
    QString server;
    // The embedded server is named by its folder; otherwise the server name is given, with the
    // user only when BovanelID set one, and the password is never read.
    if (const auto folder = server::embeddedFolder(g.ServerName))
        server = "the embedded server in " + QString::fromStdString(folder->string());
    else
        server = "SQL Server " + QString::fromStdString(g.ServerName) +
                 (g.UserId.empty() ? QString() : ", user " + QString::fromStdString(g.UserId));
    // BOVANEL_VERSION is joined to the literal at compile time, so it must be a string literal.
    return "Bovanel " BOVANEL_VERSION
           "\n"
           "Project and accounts-payable data prepared for the accounting system Solomon.\n\n"
           "Server: " +
           server + "\n\n" + QString::fromUtf8(kLicence);
}

}  // namespace common
