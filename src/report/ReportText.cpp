#include "report/ReportText.h"

#include "report/ReportDocument.h"

#include <cmath>

namespace report {
namespace {

QString kindName(PrintedPage::Kind kind) {
    switch (kind) {
        case PrintedPage::Kind::Title: return QStringLiteral("Title");
        case PrintedPage::Kind::Subtitle: return QStringLiteral("Subtitle");
        case PrintedPage::Kind::Heading: return QStringLiteral("Heading");
        case PrintedPage::Kind::Captions: return QStringLiteral("Columns");
        case PrintedPage::Kind::Chart: return QStringLiteral("Chart");
        case PrintedPage::Kind::Bar: return QStringLiteral("Bar");
        case PrintedPage::Kind::Group: return QStringLiteral("Group");
        case PrintedPage::Kind::Detail: return QStringLiteral("Detail");
        case PrintedPage::Kind::Subtotal: return QStringLiteral("Subtotal");
        case PrintedPage::Kind::Blank: return QStringLiteral("Blank");
        case PrintedPage::Kind::Empty: return QStringLiteral("Empty");
        case PrintedPage::Kind::Total: return QStringLiteral("Total");
        case PrintedPage::Kind::Footer: return QStringLiteral("Footer");
    }
    return {};
}

}  // namespace

QString describePage(const PrintedPage& page) {
    QString out;
    for (const PrintedPage::Line& line : page.lines) {
        QStringList texts;
        for (const PrintedPage::Text& t : line.texts) texts << t.text;
        if (line.kind == PrintedPage::Kind::Bar)
            texts << QStringLiteral("%1%").arg(std::lround(line.bar * 100));
        const QString kind = kindName(line.kind);
        out += texts.isEmpty() ? kind : kind.leftJustified(10) + texts.join(QStringLiteral(" | "));
        out += u'\n';
    }
    return out;
}

QString describePages(const ReportDocument& document) {
    QString out;
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0) out += u'\n';
        out += describePage(document.page(i));
    }
    return out;
}

}  // namespace report
