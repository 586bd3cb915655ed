#include "ui/GridHeader.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace ui {
namespace {

// Whether the style draws `indicator` as an arrow whose point is at its top: its first inked
// row is narrower than its last.
bool drawsUpwards(const QStyle& style, const QWidget& header, QStyleOptionHeader::SortIndicator indicator) {
    constexpr int kSize = 16;
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.rect = image.rect();
    option.sortIndicator = indicator;
    {
        QPainter painter(&image);
        style.drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &option, &painter, &header);
    }
    int first = 0, last = 0;
    for (int y = 0; y < kSize; ++y) {
        int inked = 0;
        for (int x = 0; x < kSize; ++x) inked += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
        if (inked == 0) continue;
        if (first == 0) first = inked;
        last = inked;
    }
    return first < last;
}

}  // namespace

// Clickable, as a table view's own header is.
GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(true);
}

void GridHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (option->sortIndicator == QStyleOptionHeader::None) return;
    if (probedStyle_ != style()) {
        probedStyle_ = style();
        upDrawsUp_ = drawsUpwards(*style(), *this, QStyleOptionHeader::SortUp);
    }
    const bool up = sortIndicatorOrder() == Qt::AscendingOrder;
    option->sortIndicator = up == upDrawsUp_ ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
}

}  // namespace ui
