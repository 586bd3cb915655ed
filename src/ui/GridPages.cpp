#include "ui/GridPages.h"

#include <QAbstractItemModel>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ui {
namespace {

// Layout units are tenths of a point: fonts are sized in whole layout units, so that text is laid
// out the same on every device, and a tenth of a point keeps sizes like 8.25 points near enough.
constexpr qreal kUnitsPerPoint = 10;
// A screen pixel is 1/96 inch.
constexpr qreal kUnitsPerPixel = kUnitsPerPoint * 72.0 / 96.0;
// How much wider than the page a grid may be and still be shrunk onto it: beyond that its text
// would be too small to read.
constexpr qreal kMaxShrink = 1.35;
constexpr qreal kCellPadding = 3 * kUnitsPerPoint;
const QColor kShade(242, 242, 242);

QFont sized(const QFont& base, qreal points, bool bold) {
    QFont font(QFontInfo(base).family());
    font.setPixelSize(static_cast<int>(std::lround(points * kUnitsPerPoint)));
    font.setBold(bold);
    // Hinting would fit glyphs to a pixel grid that differs from one device to the next.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

qreal pointsOf(const QFont& font) {
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
}

Qt::Alignment horizontal(const QVariant& alignment, Qt::Alignment otherwise) {
    const Qt::Alignment a = alignment.isValid() ? Qt::Alignment(alignment.toInt()) : otherwise;
    return a & Qt::AlignHorizontal_Mask;
}

// Stored text may hold line breaks; a row prints on one line.
QString oneLine(QString text) {
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator) c = u' ';
    return text;
}

// Numbers, amounts and dates: digits without a letter.
bool isFigure(const QString& text) {
    bool digit = false;
    for (const QChar c : text) {
        if (c.isLetter()) return false;
        digit = digit || c.isDigit();
    }
    return digit;
}

// Text that does not fit is elided, never wrapped, as the grid shows it; a figure is never cut,
// but narrowed to fit its cell, so that every digit prints.
void paintText(QPainter& painter, const QRectF& cell, const QString& text, Qt::Alignment alignment,
               const QFontMetricsF& metrics) {
    const QRectF inner = cell.adjusted(kCellPadding, 0, -kCellPadding, 0);
    const int flags = static_cast<int>(alignment | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextDontClip;
    const QString line = oneLine(text);
    const qreal width = metrics.horizontalAdvance(line);
    if (width > inner.width() && inner.width() > 0 && isFigure(line)) {
        painter.save();
        painter.translate(inner.left(), 0);
        painter.scale(inner.width() / width, 1);
        painter.drawText(QRectF(0, inner.top(), width, inner.height()), flags, line);
        painter.restore();
        return;
    }
    const QString shown = metrics.elidedText(line, Qt::ElideRight, inner.width());
    if (shown.isEmpty()) return;
    painter.drawText(inner, flags, shown);
}

}  // namespace

std::vector<GridPages::Column> GridPages::shownColumns(const QHeaderView& header) {
    std::vector<Column> columns;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int section = header.logicalIndex(visual);
        if (!header.isSectionHidden(section)) columns.push_back({section, header.sectionSize(section)});
    }
    return columns;
}

GridPages::GridPages(const QAbstractItemModel& model, std::vector<Column> columns, QString title,
                     const QFont& font, QPageLayout layout)
    : model_(model),
      columns_(std::move(columns)),
      title_(std::move(title)),
      layout_(std::move(layout)),
      body_(sized(font, pointsOf(font), false)),
      bold_(sized(font, pointsOf(font), true)),
      heading_(sized(font, pointsOf(font) * 1.5, true)),
      rows_(model.rowCount()) {
    const QRectF paper = layout_.paintRect(QPageLayout::Point);
    content_ = QRectF(paper.topLeft() * kUnitsPerPoint, paper.size() * kUnitsPerPoint);
    const QFontMetricsF body(body_);
    rowHeight_ = std::ceil(body.height() * 1.4);
    headerHeight_ = std::ceil(QFontMetricsF(bold_).height() * 1.6);
    titleHeight_ = title_.isEmpty() ? 0 : QFontMetricsF(heading_).height() + body.height();
    footerHeight_ = body.height() * 2;
    layOut(content_.width(), content_.height() - titleHeight_ - footerHeight_);
}

void GridPages::layOut(qreal available, qreal tableHeight) {
    for (const Column& c : columns_) widths_.push_back(c.width * kUnitsPerPixel);
    const qreal total = std::accumulate(widths_.begin(), widths_.end(), 0.0);
    const bool shrink = total > available && total <= available * kMaxShrink;
    if (shrink) scale_ = available / total;
    if (total <= available || shrink) {
        bands_.push_back({0, widths_.size(), total});
    } else {
        Band band{0, 0, 0};
        for (std::size_t i = 0; i < widths_.size(); ++i) {
            widths_[i] = std::min(widths_[i], available);
            if (band.end > band.first && band.width + widths_[i] > available) {
                bands_.push_back(band);
                band = {i, i, 0};
            }
            band.end = i + 1;
            band.width += widths_[i];
        }
        bands_.push_back(band);
    }
    const auto fit = static_cast<int>(std::floor((tableHeight / scale_ - headerHeight_) / rowHeight_));
    rowsPerPage_ = std::max(1, fit);
}

int GridPages::pageCount() const {
    const int blocks = std::max(1, (rows_ + rowsPerPage_ - 1) / rowsPerPage_);
    return blocks * bandCount();
}

void GridPages::paintPage(int index, QPainter& painter) const {
    painter.save();
    painter.scale(1 / kUnitsPerPoint, 1 / kUnitsPerPoint);
    painter.setPen(Qt::black);
    const QFontMetricsF body(body_);
    if (!title_.isEmpty()) {
        const QFontMetricsF heading(heading_);
        painter.setFont(heading_);
        paintText(painter, QRectF(content_.topLeft(), QSizeF(content_.width(), heading.height())), title_,
                  Qt::AlignLeft, heading);
    }
    painter.setFont(body_);
    const QRectF footer(content_.left(), content_.bottom() - body.height(), content_.width(), body.height());
    paintText(painter, footer, QStringLiteral("Page %1 of %2").arg(index + 1).arg(pageCount()),
              Qt::AlignHCenter, body);
    paintTable(index, painter);
    painter.restore();
}

void GridPages::paintTable(int index, QPainter& painter) const {
    const Band& band = bands_[static_cast<std::size_t>(index % bandCount())];
    const int first = index / bandCount() * rowsPerPage_;
    const int end = std::min(rows_, first + rowsPerPage_);
    painter.translate(content_.left(), content_.top() + titleHeight_);
    painter.scale(scale_, scale_);

    const QFontMetricsF bold(bold_);
    painter.setFont(bold_);
    qreal x = 0;
    for (std::size_t i = band.first; i < band.end; ++i) {
        const int section = columns_[i].section;
        paintText(
            painter, QRectF(x, 0, widths_[i], headerHeight_),
            model_.headerData(section, Qt::Horizontal).toString(),
            horizontal(model_.headerData(section, Qt::Horizontal, Qt::TextAlignmentRole), Qt::AlignHCenter),
            bold);
        x += widths_[i];
    }
    const qreal point = kUnitsPerPoint / scale_;
    painter.setPen(QPen(Qt::black, 0.75 * point));
    painter.drawLine(QPointF(0, headerHeight_), QPointF(band.width, headerHeight_));

    const QFontMetricsF body(body_);
    painter.setFont(body_);
    qreal y = headerHeight_;
    for (int row = first; row < end; ++row, y += rowHeight_) {
        // Every other row shaded, so that the eye keeps to a row across the page.
        if (row % 2 == 1) painter.fillRect(QRectF(0, y, band.width, rowHeight_), kShade);
        x = 0;
        for (std::size_t i = band.first; i < band.end; ++i) {
            const QModelIndex cell = model_.index(row, columns_[i].section);
            paintText(painter, QRectF(x, y, widths_[i], rowHeight_), cell.data().toString(),
                      horizontal(cell.data(Qt::TextAlignmentRole), Qt::AlignLeft), body);
            x += widths_[i];
        }
    }
    painter.setPen(QPen(Qt::black, 0.5 * point));
    painter.drawLine(QPointF(0, y), QPointF(band.width, y));
}

}  // namespace ui
