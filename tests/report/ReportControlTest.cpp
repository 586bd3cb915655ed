/*
 * Drives report jobs through ReportControl the way a caller does: reset, set the report file, log
 * on, set stored-procedure parameters, window state and destination, then set the action, which
 * runs the job. Handlers registered with WhenShown act on each file dialog, page set-up dialog or
 * preview as it opens, clicking its tools and closing it, so the action returns only once the
 * preview is closed. The checks cover the preview's title, window state and page count, the busy
 * pointer, a failure naming each missing step, page set-up and its memory per report, and PDF, CSV
 * and text exports matched against the report library's own writers.
 */
#include "ReportFixture.h"

#include "report/ReportControl.h"
#include "report/ReportDocument.h"
#include "report/ReportText.h"
#include "support/ScriptedDialogs.h"
#include "support/WhenShown.h"
#include "ui/PageSetupDialog.h"
#include "ui/PageView.h"
#include "ui/PrintFixtures.h"
#include "ui/PrintPreview.h"

#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <stdexcept>

namespace {

// Fixture for one job: scripted dialogs, a parent window and the control, whose database getter
// hands back the fixture's utility connection.
class Control : public ReportFixture {
protected:
    // The job's failure, or "shown" once its preview has been shown and closed.
    std::string run() {
        // setAction(1) runs the job and reports a failure by throwing runtime_error; each message
        // is also checked not to contain "s3cret", the start of the password logOn passes.
        try {
            control.setAction(1);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
            return e.what();
        }
        return "shown";
    }
    // The server string points the sqlite driver at the fixture's folder; passing another database
    // name lets a test try a logon the report refuses.
    void logOn(const char* database = "VESK_UTIL") {
        control.logOnServer("pdssql.dll", "sqlite:" + QString::fromStdString(folder.path().string()),
                            database, "clerk", "s3cret!");
    }

    // Records the message boxes shown (title and prompt), whether the busy pointer is up, and how
    // often it changed.
    ScriptedDialogs dialogs;
    QWidget window;
    // Declared after window so that &window points at a constructed widget when the control is
    // built.
    report::ReportControl control{&window, [this]() -> db::Database& { return utility(); }};
};

// busy starts true, so only a reading taken inside the preview can make it false.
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
    // The file dialog opens from the preview's ExportPdf click, so this handler answers it while
    // the preview handler is still running.
    WhenShown<QFileDialog> save([&](QFileDialog& dialog) { type(dialog, file); });
    WhenShown<ui::PrintPreview> look([&](ui::PrintPreview& preview) {
        seen = {preview.windowTitle(), preview.isMaximized(), preview.findChild<QLabel*>("PageCount")->text(),
                dialogs.busy};
        QTest::mouseClick(preview.findChild<QToolButton*>("ExportPdf"), Qt::LeftButton);
        // Closing the preview lets setAction return and run() give "shown".
        preview.reject();
    });
    control.reset();
    control.setReportFileName(reportFile("APDistReport02.rpt"));
    logOn();
    control.setStoredProcParam(0, "0");
    control.setStoredProcParam(1, "000103");
    // Window state 2 is checked below as a maximised preview; destination 0 is the preview, the
    // only one accepted.
    control.setWindowState(2);
    control.setDestination(0);

    EXPECT_EQ(run(), "shown");
    ASSERT_TRUE(look.done());
    EXPECT_EQ(seen.title, "Auto Batch Detail - Print Preview");
    EXPECT_TRUE(seen.maximised);
    // The label's text keeps its surrounding spaces; the page set-up test trims it.
    EXPECT_EQ(seen.pages, " of 2 ");
    EXPECT_FALSE(seen.busy);
    // At least one raise and one lower while reading the report, and again while writing the PDF.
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
    // Everything else is set, yet the destination alone fails the job.
    EXPECT_EQ(run(), "Reports go to the preview window (destination 0), not to destination 1.");

    // After reset each step is missing again, and each run names the first one still lacking:
    // file, logon, database, then parameter.
    control.reset();
    EXPECT_EQ(run(), "No report file is set.");
    control.setReportFileName(reportFile("APDistReport01.rpt"));
    EXPECT_EQ(run(), "The report has not logged on to a server.");
    logOn("HALVERN");
    EXPECT_EQ(run(), "The report cannot log on to the database \"HALVERN\": it reads VESK_UTIL.");
    logOn();
    EXPECT_EQ(run(), "Parameter 0 (Selection) of report file " +
                         reportFile("APDistReport01.rpt").toStdString() + " is not set.");
    // The message switches from the unset parameter 0 to the unknown parameter 1, so an unknown
    // index is reported before an unset one.
    control.setStoredProcParam(1, "000101");
    EXPECT_EQ(run(),
              "Report file " + reportFile("APDistReport01.rpt").toStdString() + " has no parameter 1.");

    control.reset();
    control.setReportFileName(reportFile("APDistReport01.rpt"));
    logOn();
    // "9" lies outside the values 0 to 4 the report's Selection parameter takes.
    control.setStoredProcParam(0, "9");
    EXPECT_EQ(run(), "Parameter 0 (Selection) is \"9\"; report file " +
                         reportFile("APDistReport01.rpt").toStdString() + " takes 0, 1, 2, 3, 4.");
    // None of these failures showed a message box, and each left the busy pointer down.
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(dialogs.busy);
}

namespace {

// Sets the page set-up dialog to a paper, an orientation and margins in inches, and closes it
// with OK.
void choose(ui::PageSetupDialog& dialog, QPageSize::PageSizeId paper, const char* orientation,
            double margins) {
    auto* box = dialog.findChild<QComboBox*>("Paper");
    // The paper combo stores each page size id as int item data, so findData locates the entry.
    box->setCurrentIndex(box->findData(static_cast<int>(paper)));
    dialog.findChild<QRadioButton*>(orientation)->setChecked(true);
    for (const char* side : {"Left", "Right", "Top", "Bottom"})
        dialog.findChild<QDoubleSpinBox*>(side)->setValue(margins);
    dialog.accept();
}

// Returns the numbers inside the first /MediaBox array of the file, spaces collapsed, or an empty
// string if the file cannot be opened.
QString mediaBox(const QString& pdf) {
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const auto found =
        QRegularExpression("/MediaBox\\s*\\[([^\\]]*)\\]").match(QString::fromLatin1(file.readAll()));
    return found.captured(1).simplified();
}

}  // namespace

// A page set-up lays the report out again; Print and PDF take it, it is remembered for that
// report, and one the columns do not fit is refused, the pages left as they were.
TEST_F(Control, APageSetUpLaysTheReportOutAgainAndIsRememberedForTheReport) {
    const QString file = QString::fromStdString((folder.path() / "portrait.pdf").string());
    // One job, the same for both blocks, so only the page set-up chosen differs between them.
    const auto job = [&] {
        control.reset();
        control.setReportFileName(reportFile("APDistReport02.rpt"));
        logOn();
        control.setStoredProcParam(0, "0");
        control.setStoredProcParam(1, "000103");
        EXPECT_EQ(run(), "shown");
    };
    const auto pages = [](ui::PrintPreview& preview) {
        return preview.findChild<QLabel*>("PageCount")->text().trimmed();
    };
    QString before, after;
    {
        // Each block scopes its handlers, so the first block's ones are gone before the second
        // block registers new ones.
        WhenShown<ui::PageSetupDialog> setUp(
            [](ui::PageSetupDialog& d) { choose(d, QPageSize::A4, "Portrait", 0.5); });
        WhenShown<QFileDialog> save([&](QFileDialog& dialog) { type(dialog, file); });
        WhenShown<ui::PrintPreview> look([&](ui::PrintPreview& preview) {
            before = pages(preview);
            // The click opens the page set-up dialog, which setUp answers; when it returns, the
            // report has been laid out again and the count is read afresh.
            QTest::mouseClick(preview.findChild<QToolButton*>("PageSetup"), Qt::LeftButton);
            after = pages(preview);
            QTest::mouseClick(preview.findChild<QToolButton*>("ExportPdf"), Qt::LeftButton);
            preview.reject();
        });
        job();
        ASSERT_TRUE(look.done() && setUp.done() && save.done());
    }
    EXPECT_EQ(before, "of 2");
    EXPECT_EQ(after, "of 1") << "the tall page holds every line";
    const QStringList box = mediaBox(file).split(' ');
    ASSERT_EQ(box.size(), 4) << mediaBox(file).toStdString();
    // A4 in points is 210 by 297 mm at 72 points per inch, about 595.3 by 841.9.
    EXPECT_NEAR(box[2].toDouble(), 595.3, 0.5);
    EXPECT_NEAR(box[3].toDouble(), 841.9, 0.5);

    // Remembered: the next job opens on it. Margins that leave the columns no room are refused.
    QString reopened, refused;
    {
        // On A5 with 2-inch margins on every side the columns do not fit, so the set-up is refused
        // with a message box and the pages stay as laid out on A4.
        WhenShown<ui::PageSetupDialog> setUp(
            [](ui::PageSetupDialog& d) { choose(d, QPageSize::A5, "Portrait", 2); });
        WhenShown<ui::PrintPreview> look([&](ui::PrintPreview& preview) {
            reopened = pages(preview);
            QTest::mouseClick(preview.findChild<QToolButton*>("PageSetup"), Qt::LeftButton);
            refused = pages(preview);
            preview.reject();
        });
        job();
        ASSERT_TRUE(look.done() && setUp.done());
    }
    EXPECT_EQ(reopened, "of 1");
    EXPECT_EQ(refused, "of 1");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Page Setup");
    EXPECT_TRUE(dialogs.boxes[0].prompt.startsWith("The report does not fit that page: its columns need"))
        << dialogs.boxes[0].prompt.toStdString();
    // Kept under the report file's base name, and still the A4 portrait set-up after the refusal.
    const auto kept = ui::PageSetupDialog::remembered("APDistReport02");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->pageSize().id(), QPageSize::A4);
    EXPECT_EQ(kept->orientation(), QPageLayout::Portrait);
}

// The preview saves the report as bovanel-db report does: its detail rows as CSV, and its text.
TEST_F(Control, ThePreviewSavesTheReportAsCsvAndAsText) {
    const QString csv = QString::fromStdString((folder.path() / "batch.csv").string());
    const QString txt = QString::fromStdString((folder.path() / "batch.txt").string());
    bool saved = false;
    WhenShown<ui::PrintPreview> look([&](ui::PrintPreview& preview) {
        // Registers a file-dialog handler for one export click and reports whether the dialog was
        // answered; the && skips the text export if the CSV one failed.
        const auto saveAs = [&](const char* tool, const QString& path) {
            WhenShown<QFileDialog> save([&](QFileDialog& dialog) { type(dialog, path); });
            QTest::mouseClick(preview.findChild<QToolButton*>(tool), Qt::LeftButton);
            return save.done();
        };
        saved = saveAs("ExportCsv", csv) && saveAs("ExportText", txt);
        preview.reject();
    });
    control.reset();
    control.setReportFileName(reportFile("APDistReport02.rpt"));
    logOn();
    control.setStoredProcParam(0, "0");
    control.setStoredProcParam(1, "000103");
    EXPECT_EQ(run(), "shown");
    ASSERT_TRUE(look.done() && saved);

    // The expected output is built straight from the library with the job's own parameters.
    const auto expected =
        report::openReport(reportFile("APDistReport02.rpt"), {{0, "0"}, {1, "000103"}}, utility(), runAt());
    QBuffer rows, text;
    rows.open(QIODevice::WriteOnly);
    text.open(QIODevice::WriteOnly);
    report::writeCsv(*expected, rows);
    report::writePlainText(*expected, text);
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), rows.data());
    QFile read(txt);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = read.readAll().split('\n'), wanted = text.data().split('\n');
    // Equal line counts let the loop compare the two outputs line by line.
    ASSERT_EQ(lines.size(), wanted.size());
    // The same but for the time the report ran.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!wanted[i].contains("Printed")) {
            EXPECT_EQ(lines[i], wanted[i]) << i;
        }
}
