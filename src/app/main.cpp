// bovanel SERVER: the whole command line is the SQL Server name; "sqlite:FOLDER" selects the
// embedded server kept in FOLDER.
#include "app/Main.h"
#include "ui/PreparedLook.h"

#include <QApplication>

#include <optional>

int main(int argc, char** argv) {
    // Answered before the toolkit starts: they need neither a display nor a server.
    if (const std::optional<int> answered = answerInformationOption(argc, argv)) return *answered;
    ui::readFontConfiguration();
    std::optional<NoDisplayGuard> noDisplay(std::in_place);
    QApplication app(argc, argv);
    noDisplay.reset();
    return Main(argc, argv);
}
