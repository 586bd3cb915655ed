#pragma once

#include "ui/PagedDocument.h"

#include <QFont>

#include <cstddef>
#include <vector>

class QAbstractItemModel;
class QHeaderView;

namespace ui {

// A table printed as its grid shows it: the caption as a title, the header row on every page,
// each column at its on-screen width, one line per row in the grid's font size, text that does
// not fit elided as on screen (a number, amount or date narrowed instead, never cut), and
// "Page n of m" below. A grid a little wider than the page is
// shrunk to fit; a wider one carries its columns over onto following pages, each repeating the
// header. Pages follow each other across, then down: the pages of one block of rows stand
// together. Everything about a page is arithmetic, so painting page k reads only its own rows.
class GridPages : public PagedDocument {
public:
    struct Column {
        int section;  // the model's column
        int width;    // on screen, in pixels
    };
    // The columns a header shows, in the order and at the widths it shows them.
    static std::vector<Column> shownColumns(const QHeaderView& header);

    // The model must outlive the document; its row count is taken now.
    GridPages(const QAbstractItemModel& model, std::vector<Column> columns, QString title, const QFont& font,
              QPageLayout layout);

    QString title() const override { return title_; }
    QPageLayout pageLayout() const override { return layout_; }
    int pageCount() const override;
    void paintPage(int index, QPainter& painter) const override;

    // 1 at the on-screen size; below 1 when shrunk to the page width.
    qreal scale() const { return scale_; }
    int rowsPerPage() const { return rowsPerPage_; }
    int bandCount() const { return static_cast<int>(bands_.size()); }

private:
    struct Band {
        std::size_t first;  // into columns_
        std::size_t end;
        qreal width;
    };
    void layOut(qreal available, qreal tableHeight);
    void paintTable(int index, QPainter& painter) const;

    const QAbstractItemModel& model_;
    std::vector<Column> columns_;
    std::vector<qreal> widths_;  // in layout units; in a band, none wider than the page
    std::vector<Band> bands_;
    QString title_;
    QPageLayout layout_;
    QFont body_;
    QFont bold_;
    QFont heading_;
    QRectF content_;  // the sheet within its margins, in layout units
    int rows_;
    qreal rowHeight_;
    qreal headerHeight_;
    qreal titleHeight_;
    qreal footerHeight_;
    qreal scale_ = 1;
    int rowsPerPage_ = 1;
};

}  // namespace ui
