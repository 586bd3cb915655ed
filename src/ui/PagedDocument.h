#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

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

    // Besides PDF, the forms the document can be saved in, by their files' suffixes ("xlsx",
    // "csv", "txt"); none unless the document says.
    virtual QStringList exportSuffixes() const { return {}; }
    // Writes the document in the form of one of those suffixes, whole or not at all; progress
    // learns the share done (0 to 1) now and then, and its false stops the writing. Returns false
    // when stopped; throws std::runtime_error on failure.
    virtual bool exportTo(const QString& suffix, const QString& path,
                          const std::function<bool(double)>& progress) const;

    // The name its page set-up is remembered under; empty when it takes no other page set-up.
    virtual QString pageSetupKey() const { return {}; }
    // Lays the pages out again on another sheet or within other margins. Throws
    // std::runtime_error, the layout left as it was, when the pages cannot hold what they must.
    virtual void setPageLayout(const QPageLayout& layout);
};

// Paints a page into target, in the painter's own coordinates: scaled to fit, its proportions
// kept, centred.
void renderPage(const PagedDocument& document, int index, QPainter& painter, const QRectF& target);

// The sheet the user most likely has: Letter in the United States' measures, else A4;
// half-inch margins.
QPageLayout defaultPageLayout(QPageLayout::Orientation orientation);

}  // namespace ui
