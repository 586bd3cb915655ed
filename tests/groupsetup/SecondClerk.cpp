// Another clerk for the tests: the group set-up window in a process of its own on the server in
// FOLDER, driven by lines on its standard input:
//   move ID      moves the AP list onto record ID with the arrow keys
//   choices      prints each invoice its drop-down offers, one a line
//   map INVOICE  chooses INVOICE in the invoice drop-down and maps it, answering OK to every box
// Every box is printed as "box: PROMPT"; each answer ends with a line "done".
#include "Gestures.h"

#include "common/Common.h"
#include "groupsetup/frmGrpSetup.h"
#include "ui/DataControl.h"
#include "ui/Dialogs.h"
#include "ui/DropDown.h"
#include "ui/GridView.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <iostream>
#include <string>

namespace {

class AnswerOk : public ui::Dialogs {
public:
    ui::Answer message(const QString& prompt, const QString&, ui::Buttons, int) override {
        std::cout << "box: " << prompt.toStdString() << std::endl;
        return ui::Answer::Ok;
    }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    void setBusy(bool) override {}
    void processEvents() override { QCoreApplication::processEvents(); }
};

void answer(frmGrpSetup& window, const std::string& line) {
    if (line.rfind("move ", 0) == 0) {
        if (!gestures::moveToRecord(window, std::stoi(line.substr(5))))
            std::cout << "not listed" << std::endl;
    } else if (line == "choices") {
        for (const std::string& invoice : gestures::shown(*window.InvoiceCombo->listView(), 1))
            std::cout << invoice << std::endl;
    } else if (line.rfind("map ", 0) == 0) {
        gestures::choose(*window.InvoiceCombo, QString::fromStdString(line.substr(4)));
        QTest::mouseClick(window.CmdBtn[10], Qt::LeftButton);
    } else {
        std::cout << "unknown: " << line << std::endl;
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: setup_clerk FOLDER\n";
        return 2;
    }
    AnswerOk dialogs;
    ui::Dialogs* previous = ui::Dialogs::install(&dialogs);
    if (!common::StartUp(std::string("sqlite:") + argv[1], argv[1])) return 1;
    {
        frmGrpSetup window;
        window.Load();
        window.show();
        // Arrival loads the lists.
        if (!QTest::qWaitFor([&window] { return window.InvoiceDropData->hasRecordSet(); })) return 1;
        std::cout << "ready" << std::endl;
        for (std::string line; std::getline(std::cin, line);) {
            answer(window, line);
            std::cout << "done" << std::endl;
        }
    }
    common::CloseDatabases();
    common::globals().UtilityConnection.reset();
    ui::Dialogs::install(previous);
    return 0;
}
