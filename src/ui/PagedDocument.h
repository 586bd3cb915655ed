#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace ui {

// A document printed page by page: grids now, reports too. Pages are described in points
// (1/72 inch) on the whole sheet, so one layout serves the screen, printers and PDF alike, and
// any page can be painted without laying out the others.
class PagedDocument {
public:
    virtual ~PagedDocument() = default;

    virtual QString title() const = 0;
    // The sheet and the margins the pages keep to.
    virtual QPageLayout pageLayout() const = 0;
    // At least 1: an empty document still prints its headings.
    virtual int pageCount() const = 0;
    // Paints page index (from 0) in points, with the origin at the sheet's top-left corner.
    virtual void paintPage(int index, QPainter& painter) const = 0;

    // Writes every page, one after the other, into a PDF file; afterPage(n) runs once page n
    // (from 1) is written. Nothing is left under path unless the whole file was written: it is
    // written beside it under another name, then renamed. Throws std::runtime_error on failure.
    // Each page is painted through QPdfWriter unless the document writes its PDF itself.
    virtual void writePdf(const QString& path, const std::function<void(int)>& afterPage) const;
};

// Paints a page into target, in the painter's own coordinates: scaled to fit, its proportions
// kept, centred.
void renderPage(const PagedDocument& document, int index, QPainter& painter, const QRectF& target);

// The sheet the user most likely has: Letter in the United States' measures, else A4;
// half-inch margins.
QPageLayout defaultPageLayout(QPageLayout::Orientation orientation);

}  // namespace ui
