#pragma once

#include "db/Database.h"
#include "report/ReportData.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace report {

// The report control of a window. A job is set up step by step: the report file, the server
// log-on, the stored procedure's parameters by position, the window state and the destination;
// setting the action to 1 runs it. Each job starts from reset(), so that nothing of an earlier
// job carries over. The report reads through the application's own connection to the utility
// database, which the control is given.
class ReportControl : public QObject {
    Q_OBJECT
public:
    using Database = std::function<db::Database&()>;

    // The preview opens over window.
    ReportControl(QWidget* window, Database database);

    void reset();
    void setReportFileName(const QString& path);
    // The five values of a server log-on. The report reads through the application's connection,
    // which has logged on already: the driver library, the server and the user are not needed,
    // and the password is not kept. True when the database is the one that connection reads;
    // otherwise the job will fail, saying so.
    bool logOnServer(const QString& driverLibrary, const QString& server, const QString& database,
                     const QString& user, const QString& password);
    void setStoredProcParam(int position, const QString& value);
    // 0 normal, 1 minimised, 2 maximised.
    void setWindowState(int state);
    // 0: a preview window on the screen, the only destination there is.
    void setDestination(int destination);
    // 1 runs the job: the report is read under the busy pointer, laid out, and shown in the
    // preview, which waits for the user. Other values do nothing. Failures throw
    // std::runtime_error.
    void setAction(int action);

    const QString& reportFileName() const { return file_; }
    const ParameterValues& parameters() const { return parameters_; }

private:
    QWidget* window_;
    Database database_;
    QString file_;
    bool loggedOn_ = false;
    QString logOnRefusal_;
    ParameterValues parameters_;
    int windowState_ = 0;
    int destination_ = 0;
};

}  // namespace report
