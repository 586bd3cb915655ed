#pragma once

#include "report/ReportDefinition.h"
#include "report/TextMetrics.h"

#include <QRectF>

#include <cmath>

namespace report {

inline constexpr qreal kMargin = 36;
inline constexpr qreal kLineHeight = 11;
inline constexpr TextStyle kBody{Face::Regular, 8};
inline constexpr TextStyle kBold{Face::Bold, 8};
inline constexpr TextStyle kTitle{Face::Bold, 14};
inline constexpr TextStyle kSubtitle{Face::Regular, 10};

// A page of a report is ruled in lines of kLineHeight points within its margins: the title takes
// the first two, then the subtitle, the heading when the report has one, a blank line and the
// column captions; the body follows; the footer takes the last line, with a blank line above.
// On the first page a chart, when the report has one, comes before the captions and takes its
// lines from the body.
// Columns are measured in characters, the width of a digit of the body font.
class PageGeometry {
public:
    explicit PageGeometry(const ReportDefinition& d)
        : content_(d.page.paintRect(QPageLayout::Point)),
          lines_(static_cast<int>(std::floor(content_.height() / kLineHeight))),
          captions_(d.heading ? 5 : 4) {}

    const QRectF& content() const { return content_; }
    static qreal character() { return textWidth(u"0", kBody); }
    int charactersAcross() const { return static_cast<int>(std::floor(content_.width() / character())); }

    static int titleLine() { return 0; }
    static int subtitleLine() { return 2; }
    static int headingLine() { return 3; }
    int captionLine() const { return captions_; }
    int firstBodyLine() const { return captions_ + 1; }
    int bodyLines() const { return footerLine() - 1 - firstBodyLine(); }
    int footerLine() const { return lines_ - 1; }

    qreal top(int line) const { return content_.top() + line * kLineHeight; }
    // Where text of the style stands on the line: its baseline, a little above the line's foot.
    qreal baseline(int line, const TextStyle& style) const {
        return top(line) + kLineHeight - 0.25 * style.points;
    }

private:
    QRectF content_;
    int lines_;
    int captions_;
};

}  // namespace report
