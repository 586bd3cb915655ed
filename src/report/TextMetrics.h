#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Reports are set in Helvetica, one of the fonts every PDF reader has, so that the PDF carries
// no font of its own and a page's text is laid out the same on every machine: widths come from
// the font's published metrics, not from whatever font the machine has installed.
namespace report {

enum class Face { Regular, Bold };

struct TextStyle {
    Face face = Face::Regular;
    qreal points = 8;
};

// Characters outside Windows-1252, which the PDF's standard fonts know, print as '?'.
QByteArray toWinAnsi(QStringView text);

// Width of the text in points.
qreal textWidth(QStringView text, const TextStyle& style);

// The text as it fits in width points: whole, or cut and ended with "…".
QString fitted(const QString& text, qreal width, const TextStyle& style);

}  // namespace report
