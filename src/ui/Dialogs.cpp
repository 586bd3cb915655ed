#include "ui/Dialogs.h"

#include "ui/FormActivation.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

namespace ui {
namespace {

Dialogs* installed = nullptr;

// A box as narrow as a short prompt would have the window manager cut its title ("Period …
// ovanel"): it is made wide enough for the title as the title bar shows it, beside the bar's
// icon and buttons, as far as the screen allows.
void keepTitleWhole(QMessageBox& box) {
    QString shown = box.windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !shown.contains(program)) shown += QStringLiteral(" — ") + program;
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    int width = title.horizontalAdvance(shown) + 8 * title.height();
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() - 40);
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
}

}  // namespace

Dialogs& Dialogs::instance() {
    static QtDialogs standard;
    return installed ? *installed : standard;
}

Dialogs* Dialogs::install(Dialogs* d) {
    Dialogs* previous = installed;
    installed = d;
    return previous;
}

Answer QtDialogs::message(const QString& prompt, const QString& title, Buttons buttons, int defaultButton) {
    // Parented to the window the user works in, the box is that window's own: closing it is no
    // arrival at the window.
    QMessageBox box(activeForm());
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
    box.setText(prompt);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = buttons == Buttons::OkCancel ? box.addButton(QMessageBox::Cancel) : nullptr;
    box.setDefaultButton(cancel && defaultButton == 2 ? cancel : ok);
    box.setEscapeButton(cancel ? cancel : ok);
    keepTitleWhole(box);
    // A box must take the normal pointer even while a call's hourglass is up.
    const bool wasBusy = busy_;
    if (wasBusy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (wasBusy) QApplication::restoreOverrideCursor();
    return box.clickedButton() == ok ? Answer::Ok : Answer::Cancel;
}

QString QtDialogs::saveFileName(const QString& title, const QString& suggested, const QString& filter,
                                const QString& suffix) {
    QFileDialog dialog(activeForm(), title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    const bool wasBusy = busy_;
    if (wasBusy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (wasBusy) QApplication::restoreOverrideCursor();
    return chosen ? dialog.selectedFiles().constFirst() : QString();
}

void QtDialogs::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtDialogs::processEvents() {
    QApplication::processEvents();
}

}  // namespace ui
