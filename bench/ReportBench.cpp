// The AP distribution report of all records on the 1,000,000-transaction server: its first page
// in the status window's preview, beside the report's two queries read through SQLite's C API;
// and the whole report written to PDF, beside the same rows written as plain text lines.
#include "Bench.h"
#include "RawSqlite.h"

#include "common/Common.h"
#include "report/ReportDocument.h"
#include "server/utility/Utility.h"
#include "status/frmStatus.h"
#include "ui/PageView.h"
#include "ui/PrintPreview.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

constexpr const char* kFigures = "SELECT * FROM VW_APDistStatus";

// Closes the report's preview as soon as its pages have painted for the first time.
class FirstPaint : public QObject {
public:
    FirstPaint() { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || painted_) return false;
        auto* view = qobject_cast<ui::PageView*>(watched->parent());
        if (!view || view->cachedPages() == 0) return false;
        painted_ = true;
        QMetaObject::invokeMethod(view->window(), "reject", Qt::QueuedConnection);
        return false;
    }
    bool painted() const { return painted_; }

private:
    bool painted_ = false;
};

void firstPage(frmStatus& window) {
    FirstPaint paint;
    window.PrintReport(0);
    if (!paint.painted()) throw std::runtime_error("the report's preview did not paint");
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(bench::Context& context) {
    const auto folder = context.demoServer(1'000'000);
    if (!common::StartUp("sqlite:" + folder.string(), QApplication::applicationDirPath().toStdString()))
        throw std::runtime_error("the demo server did not open");
    bench::RawSqlite raw(folder, server::DatabaseId::Utility);
    const std::string rows = server::utility::apDistReportSelect(0);
    frmStatus window;
    window.Load();
    // The first run attaches the databases, creates the views and loads the fonts.
    firstPage(window);
    std::vector<double> ours, floor;
    for (int i = 0; i < 7; ++i) {
        ours.push_back(bench::medianMs(1, [&] { firstPage(window); }));
        floor.push_back(bench::medianMs(1, [&] {
            raw.readAll(rows);
            raw.readAll(kFigures);
        }));
    }
    bench::report({"AP distribution report, all records: first page in the preview", median(ours),
                   median(floor), "ms"});

    const QString file = QApplication::applicationDirPath() + QDir::separator() + "APDistReport01.rpt";
    const auto pdf = context.work() / "report.pdf";
    const auto text = context.work() / "report.txt";
    ours.clear();
    floor.clear();
    int pages = 0;
    for (int i = 0; i < 5; ++i) {
        ours.push_back(bench::medianMs(1, [&] {
            const auto document =
                report::openReport(file, {{0, "0"}}, common::UtilityDb(), QDateTime::currentDateTime());
            document->writePdf(QString::fromStdString(pdf.string()), {});
            pages = document->pageCount();
        }));
        floor.push_back(bench::medianMs(1, [&] {
            raw.writeLines(rows, text);
            raw.writeLines(kFigures, context.work() / "figures.txt");
        }));
    }
    bench::report(
        {"AP distribution report, all records: whole report to PDF (" + std::to_string(pages) + " pages)",
         median(ours), median(floor), "ms"});
    common::CloseDatabases();
    common::globals().UtilityConnection.reset();
}

bench::Registration reportScenario("report", report);

}  // namespace
