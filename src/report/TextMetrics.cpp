/*
 * Measures report text in points from the font's glyph advances, and cuts text that is too wide,
 * ending it with an ellipsis. fitted calls textWidth for each prefix it tries.
 */
#include "report/TextMetrics.h"

namespace report {

qreal textWidth(QStringView text, const TextStyle& style) {
    const FontFace& font = FontFace::of(style.face);
    double width = 0;
    font.forEachGlyph(text, [&](FontFace::Glyph g, char32_t) { width += font.advance(g); });
    // Advances are summed in font units and scaled by points/1000: a total of 500 at 8 points
    // gives 4 points.
    return width * style.points / 1000.0;
}

QString fitted(const QString& text, qreal width, const TextStyle& style) {
    if (textWidth(text, style) <= width) return text;
    const QChar ellipsis(u'\u2026');
    const qreal room = width - textWidth(QStringView(&ellipsis, 1), style);
    // Whole characters, surrogate pairs and accents with the letter they sit on.
    qsizetype kept = 0;
    for (qsizetype end = 1; end <= text.size(); ++end) {
        if (end < text.size() && (text[end].isLowSurrogate() || text[end].isMark())) continue;
        if (textWidth(QStringView(text).left(end), style) > room) break;
        kept = end;
    }
    // When even the ellipsis alone is wider than the room, the result is empty rather than a bare
    // "…".
    return kept == 0 && room < 0 ? QString() : text.left(kept) + ellipsis;
}

}  // namespace report
