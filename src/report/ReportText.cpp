/*
 * Turns a laid-out report into text in three forms: a listing of each page's line kinds and texts,
 * a plain-text rendering of the whole report, and CSV of its rows. describePages calls
 * describePage once per page. writePlainText runs a PlainText, which first measures every detail
 * and sum line on all pages to fix the column widths, then writes the headings, chart, captions,
 * body and footer into a buffer that goes to the device in blocks. writeCsv puts the group-header
 * fields that are not already report columns first, then the report columns, and passes them to
 * ui::writeCsv.
 */
#include "report/ReportText.h"

#include "report/ReportDocument.h"
#include "ui/CsvWriter.h"

#include <QIODevice>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace report {
namespace {

// The Captions kind prints as "Columns"; every other kind prints as its own name.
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
    // Reached only for a value outside the enumerators listed above, which then gets an empty
    // name.
    return {};
}

}  // namespace

QString describePage(const PrintedPage& page) {
    QString out;
    for (const PrintedPage::Line& line : page.lines) {
        QStringList texts;
        for (const PrintedPage::Text& t : line.texts) texts << t.text;
        // A bar's share is shown as a rounded percentage: a bar of 0.456 gives lround(45.6), which
        // is 46%.
        if (line.kind == PrintedPage::Kind::Bar)
            texts << QStringLiteral("%1%").arg(std::lround(line.bar * 100));
        const QString kind = kindName(line.kind);
        // Kind names are padded to 10 places so that the texts line up. A line with no texts gets
        // only its kind, with no trailing blanks. A Detail line with texts A and 3 gives "Detail
        // A | 3".
        out += texts.isEmpty() ? kind : kind.leftJustified(10) + texts.join(QStringLiteral(" | "));
        out += u'\n';
    }
    return out;
}

QString describePages(const ReportDocument& document) {
    QString out;
    for (int i = 0; i < document.pageCount(); ++i) {
        // The empty line goes between two pages only, never before the first page or after the
        // last.
        if (i > 0) out += u'\n';
        out += describePage(document.page(i));
    }
    return out;
}

namespace {

// Also the blanks between the name, the number and the bar of a chart line, and between two footer
// texts.
constexpr int kGap = 2;  // blanks between two columns
// A bar of share 1.0 gets 40 '#' and a bar of 0.5 gets 20.
constexpr int kLongestBar = 40;
// Output collects in memory until it reaches 256 KiB and is then written in one call.
constexpr qsizetype kBlock = 256 * 1024;

// How many places the text takes on a terminal: a letter with its accents takes one.
int placesOf(const QString& text) {
    // A combining accent and the second half of a surrogate pair add nothing, so "e" with a
    // combining accent counts 1, and so does an emoji stored as a pair.
    int places = 0;
    for (const QChar c : text)
        if (!c.isMark() && !c.isLowSurrogate()) ++places;
    return places;
}

QString padded(const QString& text, int width, Qt::Alignment alignment) {
    // Room is clamped at zero, so text wider than the width comes back unchanged and is never cut.
    const int room = std::max(0, width - placesOf(text));
    if (alignment & Qt::AlignRight) return QString(room, u' ') + text;
    // With odd room the extra blank goes on the right: a room of 3 puts 1 blank before the text
    // and 2 after.
    if (alignment & Qt::AlignHCenter) return QString(room / 2, u' ') + text + QString(room - room / 2, u' ');
    return text + QString(room, u' ');
}

// True when the template has a placeholder named Page or Pages, in any case. Plain text has no
// pages, so such a footer half is left out.
bool countsPages(const Template& t) {
    return std::any_of(t.parts.begin(), t.parts.end(), [](const Template::Part& p) {
        return p.placeholder && (p.text.compare(u"Page", Qt::CaseInsensitive) == 0 ||
                                 p.text.compare(u"Pages", Qt::CaseInsensitive) == 0);
    });
}

// Writes the whole report as unpaged text. write must be called once, because widths_ is filled
// there and only appended to. widths_ holds one width per report column, and block_ holds the text
// not yet written to the device.
class PlainText {
public:
    PlainText(const ReportDocument& document, QIODevice& out) : document_(document), out_(out) {}

    void write() {
        const std::vector<Column>& columns = document_.definition().columns;
        // Each column starts as wide as its caption. measure then widens it to the widest detail
        // or sum value on any page, so every width is settled before the first line is written.
        for (const Column& c : columns) widths_.push_back(placesOf(c.caption));
        for (int page = 0; page < document_.pageCount(); ++page)
            for (const ReportDocument::Texts& t : document_.body(page)) measure(t);

        // Only the headings of page 0 are used, and of each heading only its first text.
        for (const ReportDocument::Texts& t : document_.headings(0)) line(t.texts[0]);
        const std::vector<ReportDocument::Texts> chart = document_.chart();
        if (!chart.empty()) {
            line({});
            writeChart(chart);
        }
        // Blank line between the titles (or the chart) and the captions.
        line({});
        QStringList captions, rules;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            captions << padded(columns[i].caption, widths_[i], columns[i].alignment);
            rules << QString(widths_[i], u'-');
        }
        row(captions);
        row(rules);
        // Starts true because the rule under the captions acts like a blank, so a group that opens
        // the body gets no blank line before it.
        bool blank = true;
        for (int page = 0; page < document_.pageCount(); ++page)
            for (const ReportDocument::Texts& t : document_.body(page)) {
                // A skipped line leaves blank unchanged, so the group check below looks at the
                // last line that was actually written.
                if (t.continued) continue;
                // A page drops the blank line between two groups when it ends there.
                if (t.kind == PrintedPage::Kind::Group && !blank) line({});
                writeBody(t);
                blank = t.kind == PrintedPage::Kind::Blank;
            }
        // The footer of page 0 stands for the whole text.
        const auto [left, right] = document_.footer(0);
        const ReportDefinition& d = document_.definition();
        QStringList footer;
        // A footer half that counts pages, or is empty, is dropped. Two remaining halves are
        // joined by kGap blanks.
        if (!countsPages(d.footerLeft) && !left.isEmpty()) footer << left;
        if (!countsPages(d.footerRight) && !right.isEmpty()) footer << right;
        if (!footer.isEmpty()) {
            line({});
            line(footer.join(QString(kGap, u' ')));
        }
        // Writes whatever is left below kBlock.
        flush();
    }

private:
    // Only detail and sum lines set the widths. A detail line's texts match the columns one to
    // one. A sum line holds its label at index 0, so column i reads texts[i + 1]. The texts must
    // have at least that many entries.
    void measure(const ReportDocument::Texts& t) {
        const bool sums = t.kind == PrintedPage::Kind::Subtotal || t.kind == PrintedPage::Kind::Total;
        if (t.kind != PrintedPage::Kind::Detail && !sums) return;
        for (std::size_t i = 0; i < widths_.size(); ++i)
            widths_[i] = std::max(widths_[i], placesOf(t.texts[sums ? i + 1 : i]));
    }

    // A first pass finds the widest name and the widest number among the bars so that the numbers
    // and bars line up. Lines that are not bars are printed as their first text.
    void writeChart(const std::vector<ReportDocument::Texts>& chart) {
        int name = 0, number = 0;
        for (const ReportDocument::Texts& t : chart)
            if (t.kind == PrintedPage::Kind::Bar) {
                name = std::max(name, placesOf(t.texts[0]));
                number = std::max(number, placesOf(t.texts[1]));
            }
        for (const ReportDocument::Texts& t : chart) {
            if (t.kind != PrintedPage::Kind::Bar) {
                line(t.texts[0]);
                continue;
            }
            const auto bar = static_cast<int>(std::lround(t.bar * kLongestBar));
            line(padded(t.texts[0], name, Qt::AlignLeft) + QString(kGap, u' ') +
                 padded(t.texts[1], number, Qt::AlignRight) + QString(kGap, u' ') + QString(bar, u'#'));
        }
    }

    // Kinds other than detail, sum and blank lines, such as groups and headings, print their first
    // text as one line.
    void writeBody(const ReportDocument::Texts& t) {
        const std::vector<Column>& columns = document_.definition().columns;
        switch (t.kind) {
            case PrintedPage::Kind::Detail: {
                QStringList cells;
                for (std::size_t i = 0; i < columns.size(); ++i)
                    cells << padded(t.texts[i], widths_[i], columns[i].alignment);
                row(cells);
                break;
            }
            case PrintedPage::Kind::Subtotal:
            case PrintedPage::Kind::Total: writeSums(t); break;
            case PrintedPage::Kind::Blank: line({}); break;
            default: line(t.texts[0]); break;
        }
    }

    // A rule over the sums, then the label before the first summed column, or on a line of its
    // own where it is longer than the columns before.
    void writeSums(const ReportDocument::Texts& t) {
        // first ends as the index of the first summed column, or as columns.size() when no column
        // is summed.
        const std::vector<Column>& columns = document_.definition().columns;
        std::size_t first = columns.size();
        // The second condition stops the loop at the first summed column.
        for (std::size_t i = 0; i < columns.size() && first == columns.size(); ++i)
            if (columns[i].sum) first = i;
        QStringList rules, sums;
        int before = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // before is the width taken by the columns left of the first sum, gaps included.
            // Widths 10 and 6 give 10 + 2 + 6 + 2 = 20.
            if (i < first) before += widths_[i] + kGap;
            // Unsummed columns get blanks under them, and trailing blanks are later trimmed by
            // line.
            rules << QString(widths_[i], columns[i].sum ? u'-' : u' ');
            if (i >= first) sums << padded(t.texts[i + 1], widths_[i], columns[i].alignment);
        }
        // With no summed column there is nothing to rule or align, so only the label is printed.
        if (first == columns.size()) {
            line(t.texts[0]);
            return;
        }
        row(rules);
        const QString label = t.texts[0];
        // The label needs kGap blanks after it. With before = 20, a label of 19 places needs 21,
        // so it goes on a line of its own.
        if (placesOf(label) + kGap > before) {
            line(label);
            line(QString(before, u' ') + sums.join(QString(kGap, u' ')));
        } else {
            // Padding the label to before starts the sums under their own columns.
            line(padded(label, before, Qt::AlignLeft) + sums.join(QString(kGap, u' ')));
        }
    }

    void row(const QStringList& cells) { line(cells.join(QString(kGap, u' '))); }

    // Trims trailing blanks, appends the line as UTF-8 with a newline, and writes the buffer once
    // it reaches kBlock. The final part still needs the flush at the end of write.
    void line(QString text) {
        while (text.endsWith(u' ')) text.chop(1);
        block_ += text.toUtf8();
        block_ += '\n';
        if (block_.size() >= kBlock) flush();
    }

    void flush() {
        // A short or failed write throws with the device's error text and keeps the buffer as it
        // is.
        if (out_.write(block_) != block_.size()) throw std::runtime_error(out_.errorString().toStdString());
        block_.clear();
    }

    // Held by reference, so the document and the device must outlive the writer.
    const ReportDocument& document_;
    QIODevice& out_;
    std::vector<int> widths_;
    QByteArray block_;
};

}  // namespace

void writePlainText(const ReportDocument& document, QIODevice& out) {
    PlainText(document, out).write();
}

// Exports the data rows and not the printed lines, so the values are exact rather than formatted.
void writeCsv(const ReportDocument& document, QIODevice& out) {
    const ReportDefinition& d = document.definition();
    const db::RecordSet& rows = document.data().rows;
    std::vector<ui::CsvColumn> columns;
    // A field counts as shown when it is already queued or when a report column reads it. columns
    // is captured by reference, so fields queued earlier in the loop are seen, and a field
    // repeated in the header is added once.
    const auto shown = [&](std::size_t field) {
        return std::any_of(columns.begin(), columns.end(),
                           [&](const ui::CsvColumn& c) { return c.field == field; }) ||
               std::any_of(d.columns.begin(), d.columns.end(),
                           [&](const Column& c) { return rows.findField(c.field.toStdString()) == field; });
    };
    if (d.group)
        for (const Template::Part& p : d.group->header.parts) {
            // Only placeholders that name an existing field become columns; literal header text is
            // ignored.
            const auto field = p.placeholder ? rows.findField(p.text.toStdString()) : std::nullopt;
            if (field && !shown(*field)) columns.push_back({p.text, field});
        }
    // Every report column follows, captioned as on paper. A field that findField cannot find is
    // passed on as an empty optional.
    for (const Column& c : d.columns) columns.push_back({c.caption, rows.findField(c.field.toStdString())});
    ui::writeCsv(rows, columns, out);
}

}  // namespace report
