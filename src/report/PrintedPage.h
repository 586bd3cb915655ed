#pragma once

#include "report/TextMetrics.h"

#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace report {

// What one page of a report shows, in points from the sheet's top-left corner: each printed
// line with its texts, placed and fitted to their boxes, and the bands and rules under them.
// The preview, the printer and the PDF draw it alike.
struct PrintedPage {
    enum class Kind {
        Title,
        Subtitle,
        Heading,
        Captions,
        Chart,
        Bar,
        Group,
        Detail,
        Subtotal,
        Blank,
        Empty,
        Total,
        Footer
    };
    struct Text {
        QString text;
        QPointF baseline;  // its left end
        TextStyle style;
    };
    struct Line {
        Kind kind;
        std::vector<Text> texts;
        qreal bar = 0;  // a bar's length, as a share of the longest
    };
    struct Fill {
        QRectF rect;
        QColor color;
    };
    struct Rule {
        QLineF line;
        qreal width;
    };

    QSizeF sheet;
    std::vector<Line> lines;
    std::vector<Fill> fills;
    std::vector<Rule> rules;
};

}  // namespace report
