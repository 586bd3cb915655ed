/*
 * Drives the print preview dialog with a document that counts which pages it paints. The tests
 * check that only pages in sight are painted, that keys, buttons and the page box move between
 * pages and keep the navigation buttons in step, and that zoom fits and steps. They also check
 * that every tool carries an accessible name and that PDF export and printing produce exactly the
 * chosen pages. WhenShown answers each modal dialog as it opens, and the tests read message boxes,
 * the busy state and event-loop runs from a ScriptedDialogs. The fixture pins an English (US)
 * locale and gives each test a temporary folder for output files.
 */
#include "ui/PrintPreview.h"

#include "GridFixtures.h"
#include "PrintFixtures.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/WhenShown.h"
#include "ui/DataControl.h"
#include "ui/GridPages.h"
#include "ui/PageOutput.h"
#include "ui/PageView.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using ui::PageView;
using ui::PrintPreview;

namespace {

// Pages that count their painting, and note whether the busy pointer showed meanwhile.
class CountingDocument : public ui::PagedDocument {
public:
    // When dialogs is given, each paint also notes whether its busy flag was set at that moment.
    explicit CountingDocument(int pages, const ScriptedDialogs* dialogs = nullptr)
        : pages_(pages), dialogs_(dialogs) {}

    QString title() const override { return "Counted: pages"; }
    QPageLayout pageLayout() const override { return fixtures::letterLandscape(); }
    int pageCount() const override { return pages_; }
    // Records the 0-based index and draws a 1-based label, so index 0 shows "Page 1". The vectors
    // are mutable because painting is const.
    void paintPage(int index, QPainter& painter) const override {
        painted.push_back(index);
        if (dialogs_) paintedBusy.push_back(dialogs_->busy);
        painter.drawText(QPointF(72, 72), QString("Page %1").arg(index + 1));
    }

    mutable std::vector<int> painted;
    mutable std::vector<bool> paintedBusy;

private:
    int pages_;
    const ScriptedDialogs* dialogs_;
};

class Preview : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A fixed size makes the pages in sight and the fit zooms the same on every run. Waiting for
    // activation lets key clicks reach the view, and processEvents lets the first paint happen.
    static void open(PrintPreview& preview) {
        preview.resize(1000, 760);
        preview.show();
        preview.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
        QApplication::processEvents();
    }
    static QToolButton* button(const PrintPreview& preview, const char* name) {
        return preview.findChild<QToolButton*>(name);
    }
    // The box shows 1-based numbers, while currentPage() is 0-based.
    static int pageBox(const PrintPreview& preview) {
        return preview.findChild<QSpinBox*>("PageNumber")->value();
    }
    QString path(const QString& name) const {
        return QDir(QString::fromStdString(folder.path().string())).filePath(name);
    }

    TempFolder folder;
};

TEST_F(Preview, OpensPaintingOnlyThePagesInSight) {
    const CountingDocument document(10'000);
    PrintPreview preview(document);
    open(preview);

    ASSERT_FALSE(document.painted.empty());
    // Of 10,000 pages, only the first few are painted, up to index 2.
    EXPECT_LE(*std::max_element(document.painted.begin(), document.painted.end()), 2);
    EXPECT_EQ(pageBox(preview), 1);
    EXPECT_EQ(preview.findChild<QLabel*>("PageCount")->text().trimmed(), "of 10000");
    EXPECT_EQ(preview.windowTitle(), "Counted: pages - Print Preview");
}

TEST_F(Preview, KeysAndButtonsMoveFromPageToPage) {
    const CountingDocument document(10'000);
    PrintPreview preview(document);
    open(preview);
    QWidget* view = preview.view();
    // send and expected pair by index, and each action starts from where the one before left off.
    // For example, End goes to 9999, Previous page then to 9998, and typing 5000 into the 1-based
    // box gives index 4999.
    const std::function<void()> send[] = {
        [&] { QTest::keyClick(view, Qt::Key_PageDown); },
        [&] { QTest::keyClick(view, Qt::Key_PageDown); },
        [&] { QTest::keyClick(view, Qt::Key_PageUp); },
        [&] { QTest::keyClick(view, Qt::Key_End); },
        [&] { QTest::mouseClick(button(preview, "PreviousPage"), Qt::LeftButton); },
        [&] { QTest::keyClick(view, Qt::Key_Home); },
        [&] { QTest::mouseClick(button(preview, "NextPage"), Qt::LeftButton); },
        [&] { QTest::mouseClick(button(preview, "LastPage"), Qt::LeftButton); },
        [&] { QTest::mouseClick(button(preview, "FirstPage"), Qt::LeftButton); },
        [&] {
            auto* box = preview.findChild<QSpinBox*>("PageNumber");
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, "5000");
            QTest::keyClick(box, Qt::Key_Return);
        },
    };
    const int expected[] = {1, 2, 1, 9999, 9998, 0, 1, 9999, 0, 4999};
    for (std::size_t step = 0; step < std::size(expected); ++step) {
        SCOPED_TRACE(step);
        // Cleared before each step, so only the painting caused by that step is checked, and it
        // must lie within two pages of the new page.
        document.painted.clear();
        send[step]();
        QApplication::processEvents();
        const int page = expected[step];
        EXPECT_EQ(preview.view()->currentPage(), page);
        EXPECT_EQ(pageBox(preview), page + 1);
        for (int painted : document.painted) {
            EXPECT_GE(painted, page - 2);
            EXPECT_LE(painted, page + 2);
        }
        // First and Previous are enabled only past page 0, and Next and Last only before the last
        // index, 9999.
        EXPECT_EQ(button(preview, "FirstPage")->isEnabled(), page > 0);
        EXPECT_EQ(button(preview, "PreviousPage")->isEnabled(), page > 0);
        EXPECT_EQ(button(preview, "NextPage")->isEnabled(), page < 9999);
        EXPECT_EQ(button(preview, "LastPage")->isEnabled(), page < 9999);
    }
}

TEST_F(Preview, KeepsOnlyAFewPageImages) {
    const CountingDocument document(200);
    PrintPreview preview(document);
    open(preview);

    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(preview.view(), Qt::Key_PageDown);
        QApplication::processEvents();
    }

    EXPECT_EQ(preview.view()->currentPage(), 40);
    EXPECT_GT(preview.view()->cachedPages(), 0);
    // Forty pages on, the view holds at most six page images.
    EXPECT_LE(preview.view()->cachedPages(), 6);
    // painted is never cleared, so this covers the opening paints too: each index may appear only
    // once across the whole run.
    const std::set<int> painted(document.painted.begin(), document.painted.end());
    EXPECT_EQ(static_cast<int>(painted.size()), static_cast<int>(document.painted.size()))
        << "a page in sight was painted twice";
}

TEST_F(Preview, ZoomFitsTheWidthOrTheWholePageAndSteps) {
    const CountingDocument document(3);
    PrintPreview preview(document);
    open(preview);
    PageView* view = preview.view();
    auto* zoom = preview.findChild<QLabel*>("Zoom");
    // Screen pixels per point. shown() is the 792 by 612 point landscape page at the current zoom,
    // in viewport pixels.
    const qreal dpi = view->logicalDpiX() / 72.0;
    const auto shown = [&] { return QSizeF(792, 612) * view->zoom() * dpi; };

    EXPECT_EQ(view->fit(), PageView::Fit::Width);
    // Fit width leaves 32 pixels of the viewport's width unused, give or take 1.5.
    EXPECT_NEAR(shown().width(), view->viewport()->width() - 32, 1.5);
    const qreal width = view->zoom();

    QTest::mouseClick(button(preview, "FitPage"), Qt::LeftButton);
    EXPECT_LE(shown().height(), view->viewport()->height() - 31);
    EXPECT_LE(shown().width(), view->viewport()->width() - 31);
    EXPECT_LT(view->zoom(), width);
    EXPECT_EQ(zoom->text(), QString("%1%").arg(qRound(view->zoom() * 100)));

    const qreal fitted = view->zoom();
    QTest::mouseClick(button(preview, "ZoomIn"), Qt::LeftButton);
    // Each zoom step multiplies or divides by 1.25 and leaves fitting, so one step in and two out
    // give fitted / 1.25.
    EXPECT_NEAR(view->zoom(), fitted * 1.25, 1e-9);
    EXPECT_EQ(view->fit(), PageView::Fit::None);
    QTest::mouseClick(button(preview, "ZoomOut"), Qt::LeftButton);
    QTest::mouseClick(button(preview, "ZoomOut"), Qt::LeftButton);
    EXPECT_NEAR(view->zoom(), fitted / 1.25, 1e-9);
    EXPECT_EQ(zoom->text(), QString("%1%").arg(qRound(view->zoom() * 100)));

    QTest::mouseClick(button(preview, "FitWidth"), Qt::LeftButton);
    // Fitting the width again returns to the same zoom as at opening.
    EXPECT_NEAR(view->zoom(), width, 1e-9);
}

TEST_F(Preview, ToolsCarryAccessibleNamesAndEscapeCloses) {
    const CountingDocument document(3);
    PrintPreview preview(document);
    open(preview);

    const std::pair<const char*, const char*> names[] = {
        {"FirstPage", "First page"}, {"PreviousPage", "Previous page"},
        {"NextPage", "Next page"},   {"LastPage", "Last page"},
        {"FitWidth", "Fit width"},   {"FitPage", "Fit page"},
        {"ZoomOut", "Zoom out"},     {"ZoomIn", "Zoom in"},
        {"Print", "Print"},          {"ExportPdf", "Export PDF"},
        {"Close", "Close"}};
    for (const auto& [name, accessible] : names) {
        QToolButton* tool = button(preview, name);
        ASSERT_NE(tool, nullptr) << name;
        EXPECT_EQ(tool->accessibleName(), accessible);
    }
    // The page box is a spin box, not a tool button, so it is checked on its own.
    EXPECT_EQ(preview.findChild<QSpinBox*>("PageNumber")->accessibleName(), "Page number");
    // A document with no other form and no page set-up of its own offers neither.
    for (const char* absent : {"PageSetup", "ExportXlsx", "ExportCsv", "ExportText"})
        EXPECT_EQ(button(preview, absent), nullptr) << absent;

    // Escape closes the dialog as a rejection.
    QTest::keyClick(preview.view(), Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_EQ(preview.result(), QDialog::Rejected);
}

TEST_F(Preview, OpensMaximisedWhenAsked) {
    const CountingDocument document(3);
    // The size choice is applied at construction, before the dialog is shown.
    PrintPreview maximised(document, nullptr, PrintPreview::Size::Maximised);
    PrintPreview normal(document);
    EXPECT_TRUE(maximised.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_FALSE(normal.windowState().testFlag(Qt::WindowMaximized));
}

TEST_F(Preview, ExportsAPdfPageByPageUnderTheBusyPointer) {
    ScriptedDialogs dialogs;
    const CountingDocument document(25, &dialogs);
    PrintPreview preview(document);
    open(preview);
    // Clears the opening paints, so only the export's painting is counted.
    document.painted.clear();
    document.paintedBusy.clear();
    const QString file = path("export.pdf");
    QString suggested;
    // Reads the file name the dialog suggests, then enters the target file.
    WhenShown<QFileDialog> answer([&](QFileDialog& dialog) {
        suggested = dialog.selectedFiles().value(0);
        type(dialog, file);
    });

    QTest::mouseClick(button(preview, "ExportPdf"), Qt::LeftButton);

    ASSERT_TRUE(answer.done());
    // Derived from the title "Counted: pages", with the colon replaced by an underscore.
    EXPECT_EQ(QFileInfo(suggested).fileName(), "Counted_ pages.pdf");
    EXPECT_EQ(fixtures::pdfPages(file), 25);
    // Each of the 25 pages is painted exactly once, and the busy flag is set for every paint.
    EXPECT_EQ(document.painted.size(), 25u);
    EXPECT_TRUE(
        std::all_of(document.paintedBusy.begin(), document.paintedBusy.end(), [](bool b) { return b; }));
    EXPECT_FALSE(dialogs.busy);
    // The event loop ran at least twice during the export, the busy flag was cleared afterwards,
    // and no message box appeared.
    EXPECT_GE(dialogs.eventRuns, 2);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(button(preview, "ExportPdf")->isEnabled());
}

TEST_F(Preview, AFailedExportSaysWhyAndLeavesNoFile) {
    ScriptedDialogs dialogs;
    // No dialogs are passed to the document, so here busy is checked only through ScriptedDialogs
    // itself.
    const CountingDocument document(3);
    PrintPreview preview(document);
    open(preview);
    // The folder goes away between the choice of the file and its writing.
    const QString gone = path("gone");
    ASSERT_TRUE(QDir().mkpath(gone));
    const QString file = gone + "/export.pdf";
    WhenShown<QFileDialog> answer([&](QFileDialog& dialog) {
        type(dialog, file);
        // Removes the folder after the name is entered but before the file is written.
        QDir(gone).removeRecursively();
    });

    QTest::mouseClick(button(preview, "ExportPdf"), Qt::LeftButton);

    ASSERT_TRUE(answer.done());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Export PDF");
    // The message starts with the fixed wording and the path, and some reason follows the colon.
    EXPECT_TRUE(dialogs.boxes[0].prompt.startsWith("Cannot write the file " + file + ": "))
        << dialogs.boxes[0].prompt.toStdString();
    EXPECT_FALSE(dialogs.busy);
    EXPECT_FALSE(QFileInfo::exists(file));
    // After the failure, the preview stays open and the export button works again.
    EXPECT_TRUE(preview.isVisible());
    EXPECT_TRUE(button(preview, "ExportPdf")->isEnabled());
}

TEST_F(Preview, PrintAsksForThePrinterAndThePagesFirst) {
    const CountingDocument document(25);
    PrintPreview preview(document);
    open(preview);
    document.painted.clear();
    int from = 0;
    int to = 0;
    bool ranges = false;
    WhenShown<QPrintDialog> answer([&](QPrintDialog& dialog) {
        // The dialog offers pages 1 to 25, both page ranges and the current page, and nothing is
        // painted before it is answered.
        from = dialog.minPage();
        to = dialog.maxPage();
        ranges = dialog.testOption(QAbstractPrintDialog::PrintPageRange) &&
                 dialog.testOption(QAbstractPrintDialog::PrintCurrentPage);
        dialog.reject();
    });

    QTest::keyClick(preview.view(), Qt::Key_P, Qt::ControlModifier);

    ASSERT_TRUE(answer.done());
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 25);
    EXPECT_TRUE(ranges);
    EXPECT_TRUE(document.painted.empty());
}

struct RangeCase {
    const char* name;
    QPrinter::PrintRange range;
    // QPageRanges takes 1-based numbers, while printed lists the 0-based indices that paintPage
    // receives.
    std::vector<std::pair<int, int>> asked;  // counted from 1
    std::vector<int> printed;                // counted from 0
};

class PrintedRange : public Preview, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PrintedRange, OnlyTheChosenPagesArePrinted) {
    const RangeCase& c = GetParam();
    const CountingDocument document(12);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("printed.pdf"));
    printer.setPrintRange(c.range);
    QPageRanges ranges;
    for (const auto& [first, last] : c.asked) ranges.addRange(first, last);
    printer.setPageRanges(ranges);

    // 6 is the current page index, which is the one the "current" case prints.
    ui::printPages(document, printer, ui::chosenPages(printer, document.pageCount(), 6));

    EXPECT_EQ(document.painted, c.printed);
    EXPECT_EQ(fixtures::pdfPages(path("printed.pdf")), static_cast<int>(c.printed.size()));
}

// "ranges" turns 2-3 and 5 into indices 1, 2 and 4. "beyond_the_end" asks for 11 to 40 of 12 pages
// and gets indices 10 and 11.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PrintedRange,
    ::testing::Values(RangeCase{"all", QPrinter::AllPages, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                      RangeCase{"ranges", QPrinter::PageRange, {{2, 3}, {5, 5}}, {1, 2, 4}},
                      RangeCase{"beyond_the_end", QPrinter::PageRange, {{11, 40}}, {10, 11}},
                      RangeCase{"current", QPrinter::CurrentPage, {}, {6}}),
    [](const ::testing::TestParamInfo<RangeCase>& param) { return std::string(param.param.name); });

TEST_F(Preview, AGridPrintsThroughThePreview) {
    ui::DataControl control;
    control.setRecordSet(fixtures::numbered(100));
    const auto grid = fixtures::shownGrid(&control, {{"N", "N", 60}, {"Name", "Name", 120}});
    grid->setCaption("Numbers");
    // Even though the grid is disabled, its preview still takes input.
    grid->setEnabled(false);
    int pages = -1;
    QString title;
    bool enabled = false;
    WhenShown<PrintPreview> answer([&](PrintPreview& preview) {
        pages = preview.view()->pageCount();
        title = preview.windowTitle();
        enabled = preview.isEnabled();
        preview.reject();
    });

    // print() opens the preview modally; the WhenShown callback reads the preview and then rejects
    // it.
    grid->print();

    ASSERT_TRUE(answer.done());
    EXPECT_EQ(pages, grid->printPages()->pageCount());
    // 100 rows need more than one page.
    EXPECT_GT(pages, 1);
    EXPECT_EQ(title, "Numbers - Print Preview");
    EXPECT_TRUE(enabled) << "a disabled grid's preview takes no input";
}

}  // namespace
