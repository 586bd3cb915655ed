#include "ui/PagedDocument.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace ui {

void renderPage(const PagedDocument& document, int index, QPainter& painter, const QRectF& target) {
    const QSizeF sheet = document.pageLayout().fullRect(QPageLayout::Point).size();
    const qreal scale = std::min(target.width() / sheet.width(), target.height() / sheet.height());
    painter.save();
    painter.translate(target.center() - QPointF(sheet.width(), sheet.height()) * scale / 2);
    painter.scale(scale, scale);
    document.paintPage(index, painter);
    painter.restore();
}

QPageLayout defaultPageLayout(QPageLayout::Orientation orientation) {
    const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageLayout(QPageSize(letter ? QPageSize::Letter : QPageSize::A4), orientation,
                       QMarginsF(36, 36, 36, 36), QPageLayout::Point);
}

}  // namespace ui
