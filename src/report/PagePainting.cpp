#include "report/PagePainting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace report {
namespace {

// Fonts are sized in tenths of a point, so that sizes such as 8 points are exact on every
// device.
constexpr qreal kUnitsPerPoint = 10;

QFont fontFor(const TextStyle& style) {
    QFont font(FontFace::of(style.face).family());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(std::lround(style.points * kUnitsPerPoint)));
    font.setBold(style.face == Face::Bold);
    // Hinting would fit glyphs to a pixel grid that differs from one device to the next.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace

void paintPrintedPage(const PrintedPage& page, QPainter& painter) {
    painter.save();
    for (const PrintedPage::Fill& f : page.fills) painter.fillRect(f.rect, f.color);
    for (const PrintedPage::Rule& r : page.rules) {
        painter.setPen(QPen(Qt::black, r.width));
        painter.drawLine(r.line);
    }
    painter.setPen(Qt::black);
    for (const PrintedPage::Line& line : page.lines) {
        for (const PrintedPage::Text& t : line.texts) {
            if (t.text.isEmpty()) continue;
            const QFont font = fontFor(t.style);
            const qreal wanted = textWidth(t.text, t.style) * kUnitsPerPoint;
            const qreal actual = QFontMetricsF(font).horizontalAdvance(t.text);
            painter.save();
            painter.translate(t.baseline);
            painter.scale(1 / kUnitsPerPoint, 1 / kUnitsPerPoint);
            if (actual > wanted && actual > 0) painter.scale(wanted / actual, 1);
            painter.setFont(font);
            painter.drawText(QPointF(0, 0), t.text);
            painter.restore();
        }
    }
    painter.restore();
}

}  // namespace report
