// bovanel SERVER: the whole command line is the SQL Server name; "sqlite:FOLDER" selects the
// embedded server kept in FOLDER.
#include "app/Main.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return Main(argc, argv);
}
