#include "ui/ActionGuard.h"

#include "ui/Dialogs.h"

#include <exception>
#include <iostream>

namespace ui {

bool guarded(const QString& action, const std::function<void()>& body) {
    QString message;
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    Dialogs& d = Dialogs::instance();
    d.setBusy(false);
    std::cerr << "bovanel: " << action.toStdString() << ": " << message.toStdString() << std::endl;
    d.message(message, action, Buttons::Ok, 1);
    return false;
}

}  // namespace ui
