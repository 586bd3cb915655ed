/*
 * Turns a printer's page choice into page ranges counted from 0, and paints those ranges onto a
 * printer, or the whole document into a PDF file. Both outputs go through renderPage one page at a
 * time. Every tenth page they hand pending events to the dialogs so that windows can repaint
 * during a long job.
 */
#include "ui/PageOutput.h"

#include "ui/BusyPointer.h"
#include "ui/Dialogs.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <stdexcept>

namespace ui {
namespace {

constexpr int kPagesBetweenEvents = 10;

// Paints each page into the device's whole sheet, which newPage starts afresh.
template <typename NewPage>
void paintEach(const PagedDocument& document, QPainter& painter, const QRectF& sheet,
               const std::vector<PageRange>& pages, NewPage newPage) {
    const BusyPointer busy;
    int painted = 0;
    for (const auto& [first, last] : pages) {
        for (int page = first; page <= last; ++page) {
            // The device opens with its first page ready, so a new page is started only between
            // pages, never before the first.
            if (painted > 0) newPage();
            renderPage(document, page, painter, sheet);
            if (++painted % kPagesBetweenEvents == 0) Dialogs::instance().processEvents();
        }
    }
}

}  // namespace

std::vector<PageRange> chosenPages(const QPrinter& printer, int pageCount, int currentPage) {
    switch (printer.printRange()) {
        case QPrinter::CurrentPage: return {{currentPage, currentPage}};
        case QPrinter::PageRange: {
            std::vector<PageRange> pages;
            for (const QPageRanges::Range& r : printer.pageRanges().toRangeList()) {
                // Qt's ranges count from 1, so each is shifted to count from 0 and clipped to the
                // document: 3–12 in a 10-page document becomes 2–9. A range wholly past the end
                // gives first > last and is dropped.
                const int first = std::max(r.from, 1) - 1;
                const int last = std::min(r.to, pageCount) - 1;
                if (first <= last) pages.emplace_back(first, last);
            }
            return pages;
        }
        // Every page. A document of no pages gives 0 to -1, which paints nothing.
        default: return {{0, pageCount - 1}};
    }
}

void printPages(const PagedDocument& document, QPrinter& printer, const std::vector<PageRange>& pages) {
    // The document paints its own margins on the whole sheet.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) throw std::runtime_error("The printer could not be started.");
    // Full-page mode makes paperRect the whole sheet, which becomes the target every page is
    // scaled into.
    const QRectF sheet(QPointF(0, 0), printer.paperRect(QPrinter::DevicePixel).size());
    paintEach(document, painter, sheet, pages, [&printer] { printer.newPage(); });
    painter.end();
    if (printer.printerState() == QPrinter::Error) throw std::runtime_error("The printer reported an error.");
}

void writePdf(const PagedDocument& document, const QString& path) {
    const BusyPointer busy;
    document.writePdf(path, [](int written) {
        if (written % kPagesBetweenEvents == 0) Dialogs::instance().processEvents();
    });
}

}  // namespace ui
