// bovanel-message TITLE TEXT: shows TEXT in a box titled TITLE, for the scripts that start
// Bovanel from the desktop's menu, whose standard error nobody sees.
#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: bovanel-message TITLE TEXT\n", stderr);
        return 2;
    }
    const QApplication application(argc, argv);
    QMessageBox::critical(nullptr, QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    return 0;
}
