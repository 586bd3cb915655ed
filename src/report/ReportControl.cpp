/*
 * Holds the settings of one report job in fields that the setters fill and reset() clears, and
 * runs the job when setAction gets 1. The log-on only compares the requested database name with
 * the one the application's connection string names. A run checks the file, the log-on and the
 * destination in that order, reads and lays out the report under a busy pointer, and shows it in a
 * modal preview sized by the window state.
 */
#include "report/ReportControl.h"

#include "db/ConnectString.h"
#include "report/ReportDocument.h"
#include "ui/BusyPointer.h"
#include "ui/PrintPreview.h"

#include <QDateTime>

#include <memory>
#include <stdexcept>

namespace report {

ReportControl::ReportControl(QWidget* window, Database database)
    : QObject(window), window_(window), database_(std::move(database)) {}

void ReportControl::reset() {
    file_.clear();
    loggedOn_ = false;
    logOnRefusal_.clear();
    parameters_.clear();
    windowState_ = 0;
    destination_ = 0;
}

void ReportControl::setReportFileName(const QString& path) {
    file_ = path;
}

bool ReportControl::logOnServer(const QString&, const QString&, const QString& database, const QString&,
                                const QString&) {
    // findAttribute yields nothing when the connection string names no Database; reads is then
    // empty, and only an empty name matches it.
    const QString reads =
        QString::fromStdString(db::findAttribute(database_().connect(), "Database").value_or(std::string()));
    loggedOn_ = database.compare(reads, Qt::CaseInsensitive) == 0;
    // The refusal is kept so that setAction can say why the job fails; a successful log-on clears
    // any earlier refusal.
    logOnRefusal_ = loggedOn_
                        ? QString()
                        : QStringLiteral("The report cannot log on to the database \"%1\": it reads %2.")
                              .arg(database, reads);
    return loggedOn_;
}

void ReportControl::setStoredProcParam(int position, const QString& value) {
    // A later value for the same position replaces the earlier one; positions are checked against
    // the report's parameters only when the job runs.
    parameters_[position] = value;
}

void ReportControl::setWindowState(int state) {
    windowState_ = state;
}

void ReportControl::setDestination(int destination) {
    destination_ = destination;
}

void ReportControl::setAction(int action) {
    if (action != 1) return;
    if (file_.isEmpty()) throw std::runtime_error("No report file is set.");
    if (!loggedOn_)
        throw std::runtime_error(logOnRefusal_.isEmpty()
                                     ? std::string("The report has not logged on to a server.")
                                     : logOnRefusal_.toStdString());
    if (destination_ != 0)
        throw std::runtime_error("Reports go to the preview window (destination 0), not to destination " +
                                 std::to_string(destination_) + ".");
    std::unique_ptr<ReportDocument> document;
    {
        // The block ends the busy pointer once the report is read and laid out, before the preview
        // waits for the user.
        const ui::BusyPointer busy;
        document = openReport(file_, parameters_, database_(), QDateTime::currentDateTime());
    }
    ui::PrintPreview preview(
        *document, window_,
        windowState_ == 2 ? ui::PrintPreview::Size::Maximised : ui::PrintPreview::Size::Normal);
    preview.setObjectName(QStringLiteral("ReportPreview"));
    // State 2 goes to the preview's constructor, state 1 minimises it afterwards, and any other
    // value leaves it normal.
    if (windowState_ == 1) preview.setWindowState(preview.windowState() | Qt::WindowMinimized);
    preview.exec();
}

}  // namespace report
