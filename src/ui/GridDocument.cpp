/*
 * Builds a printable rich-text document from any item model: an optional bold caption paragraph,
 * then one table whose bold first row holds the horizontal header captions and whose other rows
 * hold each model row's display text. Each cell's paragraph takes the model's horizontal alignment
 * for that cell, and each column's width is its share of the given widths' sum.
 */
#include "ui/GridDocument.h"

#include <QTextCursor>
#include <QTextTable>

#include <algorithm>
#include <numeric>

namespace ui {

std::unique_ptr<QTextDocument> gridDocument(const QString& caption, const QAbstractItemModel& model,
                                            const QList<int>& widths) {
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    if (!caption.isEmpty()) {
        cursor.insertText(caption, bold);
        cursor.insertBlock();
    }
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    // With no columns no table is inserted, and the document holds only the caption, if there is
    // one.
    if (columns == 0) return document;

    QTextTableFormat format;
    format.setHeaderRowCount(1);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setBorderCollapse(true);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // The sum is kept at least 1, so an empty or all-zero list never divides by zero; widths 100
    // and 300 become 25% and 75%.
    const double total = std::max(1, std::accumulate(widths.begin(), widths.end(), 0));
    QList<QTextLength> constraints;
    for (int w : widths) constraints.append(QTextLength(QTextLength::PercentageLength, 100.0 * w / total));
    format.setColumnWidthConstraints(constraints);

    // The extra row holds the captions; the cursor starts in the first cell, and NextCell walks
    // the cells row by row.
    cursor.insertTable(rows + 1, columns, format);
    for (int c = 0; c < columns; ++c) {
        cursor.insertText(model.headerData(c, Qt::Horizontal).toString(), bold);
        cursor.movePosition(QTextCursor::NextCell);
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model.index(r, c);
            QTextBlockFormat block;
            // Only the horizontal part is kept; the vertical part of the model's alignment is
            // dropped.
            block.setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) &
                               Qt::AlignHorizontal_Mask);
            cursor.setBlockFormat(block);
            cursor.insertText(index.data().toString());
            cursor.movePosition(QTextCursor::NextCell);
        }
    }
    return document;
}

}  // namespace ui
