/*
 * Turns a report definition and the rows read for it into printed pages. The constructor binds
 * each template's placeholders, checks the columns and the chart, finds the groups and lays the
 * report out. layOut fits the columns to the page and cuts the body stream into pages, keeping
 * only the cursor where each page starts. page() then builds one PrintedPage on demand by
 * replaying the stream from that cursor, and painting and the PDF both draw from it. setPageLayout
 * lays out again and restores the former page when the columns do not fit.
 */
#include "report/ReportDocument.h"

#include "report/PagePainting.h"
#include "report/PdfWriter.h"
#include "ui/ExactSum.h"

#include <algorithm>
#include <stdexcept>

namespace report {
namespace {

// Points kept clear on each side of a text within its box.
constexpr qreal kPadding = 2;
// The chart's widths in characters: the labels' column, the least width of the numbers' column,
// and the longest a bar may be.
constexpr int kChartLabel = 30;  // characters
constexpr int kChartNumber = 12;
constexpr int kChartBar = 60;
const QColor kShade(242, 242, 242);
const QColor kBarColour(70, 110, 160);

// Nulls match only each other; integer, decimal and date fields are compared through integer(),
// texts as texts, and other types by their whole value.
bool sameValue(const db::RecordSet& rows, std::size_t a, std::size_t b, std::size_t col) {
    if (rows.isNull(a, col) || rows.isNull(b, col)) return rows.isNull(a, col) == rows.isNull(b, col);
    switch (rows.field(col).type) {
        case db::Type::Text: return rows.text(a, col) == rows.text(b, col);
        case db::Type::Integer:
        case db::Type::Decimal:
        case db::Type::DateTime: return rows.integer(a, col) == rows.integer(b, col);
        default: return rows.value(a, col) == rows.value(b, col);
    }
}

bool numeric(db::Type type) {
    return type == db::Type::Integer || type == db::Type::Decimal;
}

// A decimal's units are divided by ten once per digit of scale, so units 12345 at scale 2 give
// 123.45; a null reads as 0.
double asDouble(const db::RecordSet& rows, std::size_t row, std::size_t col) {
    if (rows.isNull(row, col)) return 0;
    if (rows.field(col).type == db::Type::Integer) return static_cast<double>(rows.integer(row, col));
    const db::Decimal d = rows.decimal(row, col);
    double v = static_cast<double>(d.units);
    for (int i = 0; i < d.scale; ++i) v /= 10;
    return v;
}

}  // namespace

ReportDocument::ReportDocument(ReportDefinition definition, ReportData data, QDateTime runAt)
    : d_(std::move(definition)), data_(std::move(data)), runAt_(std::move(runAt)), geometry_(d_) {
    // The title is expanded once, with an empty context, and reused on every page; the subtitle
    // and heading are expanded per page in headings().
    title_ = expand(bind(d_.title, false), {});
    subtitle_ = bind(d_.subtitle, false);
    if (d_.heading) heading_ = bind(*d_.heading, true);
    for (const Column& c : d_.columns) {
        // fieldOf fails at the column's line when the rows lack the field, so a misspelt field is
        // reported before any layout.
        const std::size_t field = fieldOf(c.field, c.line);
        const db::Type type = data_.rows.field(field).type;
        if (c.sum && !numeric(type))
            failAt(d_.file, c.line,
                   QStringLiteral("the column \"%1\" adds up %2, which holds no amounts")
                       .arg(c.caption, c.field));
        // The width starts from the file's characters and the left edge at 0; placeColumns sets
        // both.
        columns_.push_back({field, 0, c.width * PageGeometry::character()});
        // Only general text may be cut; numbers, dates and text with a pattern keep their widest
        // value.
        whole_.push_back(type != db::Type::Text || c.pattern != ui::Pattern::General);
    }
    if (d_.group) {
        groupField_ = fieldOf(d_.group->field, d_.group->line);
        groupHeader_ = bind(d_.group->header, true);
        groupFooter_ = bind(d_.group->footer, true);
    }
    totals_ = bind(d_.totals, false);
    footerLeft_ = bind(d_.footerLeft, false);
    footerRight_ = bind(d_.footerRight, false);
    // Grand totals are added once, before layout, because widestValue measures them; an amount
    // past range throws from sum.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        totalSums_.push_back(d_.columns[i].sum ? sum(i, 0, data_.rows.rowCount()) : db::Value());
    if (d_.chart) {
        if (!data_.figures || data_.figures->rowCount() == 0)
            failAt(d_.file, d_.chart->line, QStringLiteral("%1 gives no row of figures").arg(d_.chart->view));
        const db::RecordSet& figures = *data_.figures;
        double longest = 0;
        for (std::size_t i = 0; i < figures.fieldCount(); ++i) {
            // Every field of the first figures row must be a non-null number; later rows are not
            // read.
            if (!numeric(figures.field(i).type) || figures.isNull(0, i))
                failAt(d_.file, d_.chart->line,
                       QStringLiteral("the figure \"%1\" of %2 is no number")
                           .arg(QString::fromStdString(figures.field(i).name), d_.chart->view));
            longest = std::max(longest, asDouble(figures, 0, i));
        }
        chartNumber_ = kChartNumber * PageGeometry::character();
        for (std::size_t i = 0; i < figures.fieldCount(); ++i) {
            const double value = asDouble(figures, 0, i);
            const QString number = figures.field(i).type == db::Type::Integer
                                       ? locale_.toString(static_cast<qlonglong>(figures.integer(0, i)))
                                       : ui::formatCell(figures, 0, i, ui::Pattern::General, locale_);
            // Each share is the value over the largest: figures 50 and 200 give 0.25 and 1.
            // Negative values give 0, and when no value is above 0 every share is 0.
            figures_.push_back({QString::fromStdString(figures.field(i).name), number,
                                longest > 0 ? std::max(0.0, value / longest) : 0});
            // The numbers' column grows to its widest figure, padded on both sides.
            chartNumber_ = std::max(chartNumber_, textWidth(number, kBody) + 2 * kPadding);
        }
        // The title line and one line per figure take n + 1 lines; the chart reserves one more
        // below them.
        chartLines_ = static_cast<int>(figures.fieldCount()) + 2;
    }
    // Groups must be known before layOut, because widestValue and cutPages read body_.
    findGroups();
    layOut();
}

void ReportDocument::layOut() {
    // Geometry and widths are rebuilt from the definition, so a second layout does not start from
    // widths the first one grew or shrank.
    geometry_ = PageGeometry(d_);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        columns_[i].width = d_.columns[i].width * PageGeometry::character();
    placeColumns();
    pageStarts_.clear();
    cutPages();
}

void ReportDocument::setPageLayout(const QPageLayout& layout) {
    const QPageLayout former = d_.page;
    d_.page = layout;
    QString refusal;
    try {
        layOut();
        const qreal room = geometry_.content().width();
        // A hundredth of a point covers rounding in the sums of widths. Columns that cannot be cut
        // can leave the table wider than the room: 600 points of them against 500 are refused.
        if (tableWidth_ > room + 0.01) {
            const bool inches = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
            // 72 points to the inch: 595 points read as 8.26 inches or 210 mm.
            const auto measure = [&](qreal points) {
                return inches ? QStringLiteral("%1 inches").arg(points / 72, 0, 'f', 2)
                              : QStringLiteral("%1 mm").arg(points / 72 * 25.4, 0, 'f', 0);
            };
            refusal = QStringLiteral("its columns need %1 across, and the page holds %2 within its margins")
                          .arg(measure(tableWidth_), measure(room));
        }
    } catch (const std::runtime_error& e) {
        // A failure of the layout itself, such as a page with no room for the body, becomes the
        // refusal too.
        refusal = QString::fromUtf8(e.what());
    }
    if (refusal.isEmpty()) return;
    // The former page is restored and laid out again before throwing, so the document stays usable
    // as it was.
    d_.page = former;
    layOut();
    throw std::runtime_error(
        QStringLiteral("The report does not fit that page: %1. The page set-up was left as it was.")
            .arg(refusal)
            .toStdString());
}

std::size_t ReportDocument::fieldOf(const QString& name, int line) const {
    const auto field = data_.rows.findField(name.toStdString());
    if (!field)
        failAt(d_.file, line, QStringLiteral("the rows of %1 have no field \"%2\"").arg(d_.source, name));
    return *field;
}

// A placeholder is looked up among the run's specials, then the parameters, then, only when fields
// is true, the rows' fields, all regardless of case; so a parameter named Count is shadowed by the
// row count.
ReportDocument::Bound ReportDocument::bind(const Template& t, bool fields) const {
    static const std::pair<const char*, Slot::Kind> specials[] = {
        {"Count", Slot::Kind::Count},     {"Groups", Slot::Kind::Groups}, {"RunDate", Slot::Kind::RunDate},
        {"RunTime", Slot::Kind::RunTime}, {"Page", Slot::Kind::Page},     {"Pages", Slot::Kind::Pages}};
    Bound bound;
    for (const Template::Part& part : t.parts) {
        // A literal keeps its text; a placeholder gets its kind and, for fields and parameters, an
        // index.
        Slot slot{Slot::Kind::Literal, part.text, 0, part.pattern};
        if (part.placeholder) {
            const auto special = std::find_if(std::begin(specials), std::end(specials), [&](const auto& s) {
                return part.text.compare(QLatin1String(s.first), Qt::CaseInsensitive) == 0;
            });
            const auto parameter = std::find_if(
                d_.parameters.begin(), d_.parameters.end(),
                [&](const Parameter& p) { return p.name.compare(part.text, Qt::CaseInsensitive) == 0; });
            if (special != std::end(specials)) {
                slot.kind = special->second;
            } else if (parameter != d_.parameters.end()) {
                slot.kind = Slot::Kind::Parameter;
                slot.index = static_cast<std::size_t>(parameter->index);
            } else if (fields) {
                slot.kind = Slot::Kind::Field;
                slot.index = fieldOf(part.text, t.line);
            } else {
                failAt(d_.file, t.line, QStringLiteral("nothing is named {%1}").arg(part.text));
            }
        }
        bound.push_back(slot);
    }
    return bound;
}

QString ReportDocument::expand(const Bound& b, const Context& c) const {
    QString out;
    for (const Slot& s : b) {
        switch (s.kind) {
            case Slot::Kind::Literal: out += s.text; break;
            case Slot::Kind::Field:
                // A field is left empty when the context's row is past the rows, as in the heading
                // of a report with no rows.
                if (c.row < data_.rows.rowCount())
                    out += ui::formatCell(data_.rows, c.row, s.index,
                                          s.pattern.value_or(ui::Pattern::General), locale_);
                break;
            case Slot::Kind::Parameter: out += data_.shownParameters[s.index]; break;
            case Slot::Kind::Count: out += locale_.toString(static_cast<qulonglong>(c.count)); break;
            case Slot::Kind::Groups:
                out += locale_.toString(static_cast<qulonglong>(body_->groupCount()));
                break;
            // Run date and time use fixed formats rather than the locale's: month/day/year and a
            // 24-hour clock.
            case Slot::Kind::RunDate: out += runAt_.toString(QStringLiteral("MM/dd/yyyy")); break;
            case Slot::Kind::RunTime: out += runAt_.toString(QStringLiteral("HH:mm")); break;
            // The context counts pages from 0; the page shows them from 1.
            case Slot::Kind::Page: out += QString::number(c.page + 1); break;
            case Slot::Kind::Pages: out += QString::number(pageCount()); break;
        }
    }
    return out;
}

// Added exactly; a total past the range of amounts is an error naming the column, never a figure
// that wrapped round.
db::Value ReportDocument::sum(std::size_t column, std::size_t first, std::size_t end) const {
    const std::size_t field = columns_[column].field;
    const db::RecordSet& rows = data_.rows;
    // Integers are added as decimals of scale 0, so one exact sum serves both kinds.
    const bool integers = rows.field(field).type == db::Type::Integer;
    ui::ExactSum total;
    for (std::size_t r = first; r < end; ++r)
        if (!rows.isNull(r, field))
            total.add(integers ? db::Decimal{rows.integer(r, field), 0} : rows.decimal(r, field));
    const auto sum = total.total();
    // total() gives nothing on overflow, and the whole report fails.
    if (!sum)
        throw std::runtime_error(
            QStringLiteral("The amounts of the column \"%1\" (%2) add up to more than an "
                           "amount can hold: the report cannot show their total.")
                .arg(d_.columns[column].caption, d_.columns[column].field)
                .toStdString());
    if (integers) return db::Value(sum->units);
    // A decimal total is rescaled to the field's scale, so it formats like the column's own
    // values.
    return db::Value(sum->rescaled(rows.field(field).scale));
}

void ReportDocument::findGroups() {
    // starts holds each group's first row and ends with the row count: group values A A B give 0,
    // 2, 3. Without a group field all rows are one group; with no rows starts is just 0.
    const std::size_t rows = data_.rows.rowCount();
    std::vector<std::size_t> starts{0};
    if (groupField_)
        for (std::size_t r = 1; r < rows; ++r)
            if (!sameValue(data_.rows, r - 1, r, *groupField_)) starts.push_back(r);
    if (rows > 0) starts.push_back(rows);
    body_.emplace(std::move(starts), groupField_.has_value());
}

// Numbers and dates are never cut: a column of them grows to its widest value, sums included,
// and the columns of text give up the room it takes, each keeping two characters.
void ReportDocument::placeColumns() {
    const qreal least = 2 * PageGeometry::character();
    qreal total = 0, room = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (whole_[i])
            columns_[i].width = std::max(columns_[i].width, widestValue(i) + 2 * kPadding);
        else
            room += std::max<qreal>(0, columns_[i].width - least);
        total += columns_[i].width;
    }
    const qreal excess = total - geometry_.content().width();
    // Each text column above the least gives the same fraction of its spare width: 30 points too
    // many against 120 to give takes a quarter of each. When the excess passes the room each
    // shrinks to the least and the table stays too wide.
    if (excess > 0 && room > 0)
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (!whole_[i] && columns_[i].width > least)
                columns_[i].width -= (columns_[i].width - least) * std::min<qreal>(1, excess / room);
    qreal x = geometry_.content().left();
    for (Placed& c : columns_) {
        c.left = x;
        x += c.width;
    }
    // tableWidth_ can exceed the content's width; setPageLayout checks it.
    tableWidth_ = x - geometry_.content().left();
}

qreal ReportDocument::widestValue(std::size_t column) const {
    const db::RecordSet& rows = data_.rows;
    const std::size_t field = columns_[column].field;
    const ui::Pattern pattern = d_.columns[column].pattern;
    qreal widest = 0;
    const auto measure = [&](const QString& text, const TextStyle& style) {
        widest = std::max(widest, textWidth(text, style));
    };
    const std::size_t count = rows.rowCount();
    if (numeric(rows.field(field).type)) {
        // Digits are all as wide: the widest number is the largest or the smallest.
        std::optional<std::size_t> low, high;
        for (std::size_t r = 0; r < count; ++r) {
            if (rows.isNull(r, field)) continue;
            const std::int64_t v = rows.integer(r, field);
            if (!low || v < rows.integer(*low, field)) low = r;
            if (!high || v > rows.integer(*high, field)) high = r;
        }
        for (const auto& r : {low, high})
            if (r) measure(ui::formatCell(rows, *r, field, pattern, locale_), kBody);
    } else {
        // Text and date columns are measured on every row.
        for (std::size_t r = 0; r < count; ++r)
            measure(ui::formatCell(rows, r, field, pattern, locale_), kBody);
    }
    // Sums are set in bold and can be wider than any value, so the total and every group's
    // subtotal are measured too, each group's sum added again.
    if (d_.columns[column].sum) {
        measure(sumText(column, totalSums_[column]), kBold);
        for (std::size_t g = 0; g < body_->groupCount(); ++g) {
            const std::size_t first = body_->firstRow(g);
            measure(sumText(column, sum(column, first, first + body_->rowsOf(g))), kBold);
        }
    }
    return widest;
}

QString ReportDocument::sumText(std::size_t column, const db::Value& sum) const {
    return ui::formatValue(sum, d_.columns[column].pattern, locale_);
}

void ReportDocument::cutPages() {
    // The first page gives up the chart's lines; the layout fails when fewer than the stream's
    // least are left.
    const int first = geometry_.bodyLines() - chartLines_;
    if (first < BodyStream::kLeastLines)
        failAt(d_.file, d_.chart ? d_.chart->line : d_.sourceLine,
               QStringLiteral("the first page has no room left for the report's lines"));
    // Only each page's starting cursor is kept: fill with a null output only advances it, and
    // body() replays it with the same capacity to get the lines.
    BodyStream::Cursor at{};
    pageStarts_.push_back(at);
    at = body_->fill(at, first, nullptr);
    while (!body_->atEnd(at)) {
        pageStarts_.push_back(at);
        at = body_->fill(at, geometry_.bodyLines(), nullptr);
    }
}

PrintedPage::Text ReportDocument::placed(const QString& text, qreal left, qreal width,
                                         Qt::Alignment alignment, const TextStyle& style, int line) const {
    // The text is cut to fit within the padding, then placed left at the padding, right against
    // it, or centred in the whole box; centring wins when both flags are set.
    const QString shown = fitted(text, width - 2 * kPadding, style);
    const qreal used = textWidth(shown, style);
    qreal x = left + kPadding;
    if (alignment & Qt::AlignRight) x = left + width - kPadding - used;
    if (alignment & Qt::AlignHCenter) x = left + (width - used) / 2;
    return {shown, QPointF(x, geometry_.baseline(line, style)), style};
}

std::vector<ReportDocument::Texts> ReportDocument::headings(int page) const {
    // Headings use row 0, so a field in the heading shows the first row's value, and nothing when
    // there are no rows.
    const Context here{0, 0, page};
    std::vector<Texts> out{{PrintedPage::Kind::Title, {title_}},
                           {PrintedPage::Kind::Subtitle, {expand(subtitle_, here)}}};
    if (d_.heading) out.push_back({PrintedPage::Kind::Heading, {expand(heading_, here)}});
    return out;
}

std::vector<ReportDocument::Texts> ReportDocument::chart() const {
    std::vector<Texts> out;
    if (!d_.chart) return out;
    out.push_back({PrintedPage::Kind::Chart, {d_.chart->title}});
    for (const Figure& f : figures_)
        out.push_back({PrintedPage::Kind::Bar, {f.name, f.number}, false, false, f.share});
    return out;
}

std::vector<ReportDocument::Texts> ReportDocument::body(int page) const {
    const int capacity = geometry_.bodyLines() - (page == 0 ? chartLines_ : 0);
    std::vector<BodyStream::Line> lines;
    body_->fill(pageStarts_[static_cast<std::size_t>(page)], capacity, &lines);
    std::vector<Texts> out;
    out.reserve(lines.size());
    for (const BodyStream::Line& l : lines) {
        // Lines outside any group, such as the total, get a context of no rows.
        const std::size_t first = l.group < body_->groupCount() ? body_->firstRow(l.group) : 0;
        const std::size_t count = l.group < body_->groupCount() ? body_->rowsOf(l.group) : 0;
        const Context group{first, count, page};
        switch (l.kind) {
            case BodyStream::Kind::GroupHeader:
            case BodyStream::Kind::ContinuedHeader: {
                const bool continued = l.kind == BodyStream::Kind::ContinuedHeader;
                QString text = expand(groupHeader_, group);
                if (continued) text += QStringLiteral(" (continued)");
                out.push_back({PrintedPage::Kind::Group, {text}, continued});
                break;
            }
            case BodyStream::Kind::Detail: {
                Texts detail{PrintedPage::Kind::Detail, {}};
                for (std::size_t i = 0; i < columns_.size(); ++i)
                    detail.texts.push_back(
                        ui::formatCell(data_.rows, l.row, columns_[i].field, d_.columns[i].pattern, locale_));
                // Shading alternates within each group, starting plain at its first row: the
                // group's rows 0, 2, 4 are plain and 1, 3, 5 shaded.
                detail.shaded = (l.row - first) % 2 == 1;
                out.push_back(std::move(detail));
                break;
            }
            case BodyStream::Kind::GroupFooter: {
                Texts sums{PrintedPage::Kind::Subtotal, {expand(groupFooter_, group)}};
                // Subtotals are added again each time a page is built; only grand totals are kept.
                for (std::size_t i = 0; i < columns_.size(); ++i)
                    sums.texts.push_back(d_.columns[i].sum ? sumText(i, sum(i, first, first + count))
                                                           : QString());
                out.push_back(std::move(sums));
                break;
            }
            case BodyStream::Kind::Blank: out.push_back({PrintedPage::Kind::Blank, {}}); break;
            case BodyStream::Kind::Empty: out.push_back({PrintedPage::Kind::Empty, {d_.empty}}); break;
            case BodyStream::Kind::Total: {
                // The totals line counts every row of the report.
                Texts sums{PrintedPage::Kind::Total, {expand(totals_, {0, data_.rows.rowCount(), page})}};
                for (std::size_t i = 0; i < columns_.size(); ++i)
                    sums.texts.push_back(d_.columns[i].sum ? sumText(i, totalSums_[i]) : QString());
                out.push_back(std::move(sums));
                break;
            }
        }
    }
    return out;
}

std::pair<QString, QString> ReportDocument::footer(int page) const {
    const Context here{0, 0, page};
    return {expand(footerLeft_, here), expand(footerRight_, here)};
}

PrintedPage ReportDocument::page(int index) const {
    PrintedPage p;
    p.sheet = d_.page.fullRect(QPageLayout::Point).size();
    // The first page shows the chart between the titles and the column captions.
    const int chart = index == 0 ? chartLines_ : 0;
    addHeader(p, index, geometry_.captionLine() + chart);
    addBody(p, index, geometry_.firstBodyLine() + chart);
    const QRectF& content = geometry_.content();
    const int line = geometry_.footerLine();
    const auto [left, right] = footer(index);
    p.lines.push_back({PrintedPage::Kind::Footer,
                       {placed(left, content.left(), content.width(), Qt::AlignLeft, kBody, line),
                        placed(right, content.left(), content.width(), Qt::AlignRight, kBody, line)}});
    // A half-point rule across the content marks the top of the footer line.
    p.rules.push_back(
        {QLineF(content.left(), geometry_.top(line), content.right(), geometry_.top(line)), 0.5});
    return p;
}

void ReportDocument::addHeader(PrintedPage& p, int index, int captionLine) const {
    const QRectF& content = geometry_.content();
    // The title takes two lines and stands on the second.
    const int lines[] = {1, PageGeometry::subtitleLine(), PageGeometry::headingLine()};
    const TextStyle styles[] = {kTitle, kSubtitle, kBody};
    const std::vector<Texts> heads = headings(index);
    for (std::size_t i = 0; i < heads.size(); ++i)
        p.lines.push_back({heads[i].kind,
                           {placed(heads[i].texts[0], content.left(), content.width(), Qt::AlignLeft,
                                   styles[i], lines[i])}});
    // On the first page the chart stands where later pages have their captions, and the captions
    // move down by the chart's lines.
    if (index == 0 && d_.chart) addChart(p, geometry_.captionLine());
    PrintedPage::Line captions{PrintedPage::Kind::Captions, {}};
    const int line = captionLine;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        captions.texts.push_back(placed(d_.columns[i].caption, columns_[i].left, columns_[i].width,
                                        d_.columns[i].alignment, kBold, line));
    p.lines.push_back(std::move(captions));
    // The rule under the captions lies one point above the next line's top and spans only the
    // table.
    const qreal under = geometry_.top(line + 1) - 1;
    p.rules.push_back({QLineF(content.left(), under, content.left() + tableWidth_, under), 0.75});
}

void ReportDocument::addChart(PrintedPage& p, int line) const {
    const qreal left = geometry_.content().left();
    const qreal character = PageGeometry::character();
    const qreal label = kChartLabel * character;
    // Bars start a character past the numbers' column and are at most sixty characters long, less
    // when the page is narrower.
    const qreal barLeft = left + label + chartNumber_ + character;
    const qreal barRoom = std::min(kChartBar * character, geometry_.content().right() - barLeft);
    for (const Texts& t : chart()) {
        if (t.kind == PrintedPage::Kind::Chart) {
            p.lines.push_back(
                {t.kind,
                 {placed(t.texts[0], left, geometry_.content().width(), Qt::AlignLeft, kBold, line)}});
            continue;
        }
        // Each bar goes one line below the one before, the first just under the chart's title.
        ++line;
        p.lines.push_back({t.kind,
                           {placed(t.texts[0], left, label, Qt::AlignLeft, kBody, line),
                            placed(t.texts[1], left + label, chartNumber_, Qt::AlignRight, kBody, line)},
                           t.bar});
        if (t.bar > 0)
            p.fills.push_back(
                {QRectF(barLeft, geometry_.top(line) + 2, barRoom * t.bar, kLineHeight - 4), kBarColour});
    }
}

void ReportDocument::addBody(PrintedPage& p, int index, int line) const {
    const qreal left = geometry_.content().left();
    for (const Texts& t : body(index)) {
        switch (t.kind) {
            case PrintedPage::Kind::Group:
                // A header may be longer than the table is wide.
                p.lines.push_back(
                    {t.kind,
                     {placed(t.texts[0], left, geometry_.content().width(), Qt::AlignLeft, kBold, line)}});
                break;
            case PrintedPage::Kind::Detail: {
                PrintedPage::Line detail{t.kind, {}};
                for (std::size_t i = 0; i < columns_.size(); ++i)
                    detail.texts.push_back(placed(t.texts[i], columns_[i].left, columns_[i].width,
                                                  d_.columns[i].alignment, kBody, line));
                p.lines.push_back(std::move(detail));
                // So that the eye keeps to a row across the page.
                if (t.shaded)
                    p.fills.push_back({QRectF(left, geometry_.top(line), tableWidth_, kLineHeight), kShade});
                break;
            }
            case PrintedPage::Kind::Subtotal:
            case PrintedPage::Kind::Total: addSums(p, t, line); break;
            case PrintedPage::Kind::Empty:
                p.lines.push_back(
                    {t.kind,
                     {placed(t.texts[0], left, geometry_.content().width(), Qt::AlignLeft, kBody, line)}});
                break;
            // Blank lines take their line with no text.
            default: p.lines.push_back({t.kind, {}}); break;
        }
        // Every kind advances one line, blanks included, matching the lines the stream filled the
        // page with.
        ++line;
    }
}

void ReportDocument::addSums(PrintedPage& p, const Texts& sums, int line) const {
    const qreal left = geometry_.content().left();
    // The label runs up to the first summed column, or across the whole table when no column sums.
    qreal labelWidth = tableWidth_;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (d_.columns[i].sum) {
            labelWidth = columns_[i].left - left;
            break;
        }
    PrintedPage::Line sumLine{sums.kind,
                              {placed(sums.texts[0], left, labelWidth, Qt::AlignLeft, kBold, line)}};
    // Each summed column gets a rule half a point below its line's top, thicker above the grand
    // total.
    const qreal above = geometry_.top(line) + 0.5;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!d_.columns[i].sum) continue;
        sumLine.texts.push_back(placed(sums.texts[i + 1], columns_[i].left, columns_[i].width,
                                       d_.columns[i].alignment, kBold, line));
        p.rules.push_back({QLineF(columns_[i].left + kPadding, above,
                                  columns_[i].left + columns_[i].width - kPadding, above),
                           sums.kind == PrintedPage::Kind::Total ? 1.0 : 0.5});
    }
    p.lines.push_back(std::move(sumLine));
}

void ReportDocument::paintPage(int index, QPainter& painter) const {
    paintPrintedPage(page(index), painter);
}

void ReportDocument::writePdf(const QString& path, const std::function<void(int)>& afterPage) const {
    // Pages are built and handed to the writer one at a time; afterPage hears the count done so
    // far after each, as 1, 2, 3.
    PdfWriter pdf(path, title_, runAt_);
    for (int i = 0; i < pageCount(); ++i) {
        pdf.addPage(page(i));
        if (afterPage) afterPage(i + 1);
    }
    pdf.finish();
}

std::unique_ptr<ReportDocument> openReport(const QString& file, const ParameterValues& parameters,
                                           db::Database& database, const QDateTime& runAt) {
    // Reading the file, fetching the rows and laying out run in that order, and the first failure
    // throws.
    ReportDefinition definition = readReportFile(file);
    ReportData data = fetchReportData(definition, parameters, database);
    return std::make_unique<ReportDocument>(std::move(definition), std::move(data), runAt);
}

}  // namespace report
