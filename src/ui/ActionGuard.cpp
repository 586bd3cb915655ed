/*
 * Runs a user action and turns an escaping std::exception into a message box and one
 * standard-error line, both titled with the caption stripped of its mnemonic marks.
 */
#include "ui/ActionGuard.h"

#include "ui/Dialogs.h"

#include <exception>
#include <iostream>

namespace ui {

QString plainCaption(const QString& caption) {
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // An ampersand skips to the next character and keeps it, so "A&&B" gives "A&B"; a trailing
        // ampersand stays as it is.
        if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
        plain += caption[i];
    }
    return plain;
}

bool guarded(const QString& caption, const std::function<void()>& body) {
    const QString action = plainCaption(caption);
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
