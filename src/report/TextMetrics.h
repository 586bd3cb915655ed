#pragma once

#include "report/FontFace.h"

#include <QString>
#include <QStringView>

// Widths of report text, from the report font's own glyphs: the layout, the screen, the printer
// and the PDF all set a text at the same width.
namespace report {

struct TextStyle {
    Face face = Face::Regular;
    qreal points = 8;
};

// Width of the text in points.
qreal textWidth(QStringView text, const TextStyle& style);

// The text as it fits in width points: whole, or cut and ended with "…".
QString fitted(const QString& text, qreal width, const TextStyle& style);

}  // namespace report
