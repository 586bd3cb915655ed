#include "ReportFixture.h"

#include "report/ReportControl.h"
#include "support/ScriptedDialogs.h"
#include "support/WhenShown.h"
#include "ui/PageView.h"
#include "ui/PrintFixtures.h"
#include "ui/PrintPreview.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <stdexcept>

namespace {

class Control : public ReportFixture {
protected:
    // The job's failure, or "shown" once its preview has been shown and closed.
    std::string run() {
        try {
            control.setAction(1);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
            return e.what();
        }
        return "shown";
    }
    void logOn(const char* database = "VESK_UTIL") {
        control.logOnServer("pdssql.dll", "sqlite:" + QString::fromStdString(folder.path().string()),
                            database, "clerk", "s3cret!");
    }

    ScriptedDialogs dialogs;
    QWidget window;
    report::ReportControl control{&window, [this]() -> db::Database& { return utility(); }};
};

struct Seen {
    QString title;
    bool maximised = false;
    QString pages;
    bool busy = true;
};

}  // namespace

// A job runs when its action is set: the report, read under the busy pointer, opens in the
// preview in the window state asked for, and the preview exports it as the report's own PDF.
TEST_F(Control, AJobShowsItsReportInThePreview) {
    Seen seen;
    const QString file = QString::fromStdString((folder.path() / "batch.pdf").string());
    WhenShown<QFileDialog> save([&](QFileDialog& dialog) { type(dialog, file); });
    WhenShown<ui::PrintPreview> look([&](ui::PrintPreview& preview) {
        seen = {preview.windowTitle(), preview.isMaximized(), preview.findChild<QLabel*>("PageCount")->text(),
                dialogs.busy};
        QTest::mouseClick(preview.findChild<QToolButton*>("ExportPdf"), Qt::LeftButton);
        preview.reject();
    });
    control.reset();
    control.setReportFileName(reportFile("APDistReport02.rpt"));
    logOn();
    control.setStoredProcParam(0, "0");
    control.setStoredProcParam(1, "000103");
    control.setWindowState(2);
    control.setDestination(0);

    EXPECT_EQ(run(), "shown");
    ASSERT_TRUE(look.done());
    EXPECT_EQ(seen.title, "Auto Batch Detail - Print Preview");
    EXPECT_TRUE(seen.maximised);
    EXPECT_EQ(seen.pages, " of 2 ");
    EXPECT_FALSE(seen.busy);
    EXPECT_GE(dialogs.busyChanges, 4) << "reading the report, and writing its PDF";
    ASSERT_TRUE(save.done());
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Written by the report's own writer, its font embedded.
    EXPECT_TRUE(QString::fromLatin1(pdf.readAll())
                    .contains(QRegularExpression("/BaseFont /[A-Z]{6}\\+LiberationSans-Bold")));
    EXPECT_EQ(fixtures::pdfPages(file), 2);
}

// Each job starts from a reset: nothing of the job before carries over, so a job missing a step
// fails saying which. No message shows the password.
TEST_F(Control, AResetJobLacksEveryStepOfTheJobBefore) {
    control.setReportFileName(reportFile("APDistReport02.rpt"));
    logOn();
    control.setStoredProcParam(0, "1");
    control.setStoredProcParam(1, "000101");
    control.setDestination(1);
    EXPECT_EQ(run(), "Reports go to the preview window (destination 0), not to destination 1.");

    control.reset();
    EXPECT_EQ(run(), "No report file is set.");
    control.setReportFileName(reportFile("APDistReport01.rpt"));
    EXPECT_EQ(run(), "The report has not logged on to a server.");
    logOn("HALVERN");
    EXPECT_EQ(run(), "The report cannot log on to the database \"HALVERN\": it reads VESK_UTIL.");
    logOn();
    EXPECT_EQ(run(), "Parameter 0 (Selection) of report file " +
                         reportFile("APDistReport01.rpt").toStdString() + " is not set.");
    control.setStoredProcParam(1, "000101");
    EXPECT_EQ(run(),
              "Report file " + reportFile("APDistReport01.rpt").toStdString() + " has no parameter 1.");

    control.reset();
    control.setReportFileName(reportFile("APDistReport01.rpt"));
    logOn();
    control.setStoredProcParam(0, "9");
    EXPECT_EQ(run(), "Parameter 0 (Selection) is \"9\"; report file " +
                         reportFile("APDistReport01.rpt").toStdString() + " takes 0, 1, 2, 3, 4.");
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(dialogs.busy);
}
