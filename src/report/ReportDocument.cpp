#include "report/ReportDocument.h"

#include "report/PagePainting.h"
#include "report/PdfWriter.h"

#include <algorithm>

namespace report {
namespace {

constexpr qreal kPadding = 2;
constexpr int kChartLabel = 30;  // characters
constexpr int kChartNumber = 12;
constexpr int kChartBar = 60;
const QColor kShade(242, 242, 242);
const QColor kBarColour(70, 110, 160);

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
    title_ = expand(bind(d_.title, false), {});
    subtitle_ = bind(d_.subtitle, false);
    if (d_.heading) heading_ = bind(*d_.heading, true);
    qreal x = geometry_.content().left();
    for (const Column& c : d_.columns) {
        const std::size_t field = fieldOf(c.field, c.line);
        if (c.sum && !numeric(data_.rows.field(field).type))
            failAt(d_.file, c.line,
                   QStringLiteral("the column \"%1\" adds up %2, which holds no amounts")
                       .arg(c.caption, c.field));
        const qreal width = c.width * PageGeometry::character();
        columns_.push_back({field, x, width});
        x += width;
    }
    tableWidth_ = x - geometry_.content().left();
    if (d_.group) {
        groupField_ = fieldOf(d_.group->field, d_.group->line);
        groupHeader_ = bind(d_.group->header, true);
        groupFooter_ = bind(d_.group->footer, true);
    }
    totals_ = bind(d_.totals, false);
    footerLeft_ = bind(d_.footerLeft, false);
    footerRight_ = bind(d_.footerRight, false);
    for (std::size_t i = 0; i < columns_.size(); ++i)
        totalSums_.push_back(d_.columns[i].sum ? sum(i, 0, data_.rows.rowCount()) : db::Value());
    if (d_.chart) {
        if (!data_.figures || data_.figures->rowCount() == 0)
            failAt(d_.file, d_.chart->line, QStringLiteral("%1 gives no row of figures").arg(d_.chart->view));
        const db::RecordSet& figures = *data_.figures;
        for (std::size_t i = 0; i < figures.fieldCount(); ++i)
            if (!numeric(figures.field(i).type) || figures.isNull(0, i))
                failAt(d_.file, d_.chart->line,
                       QStringLiteral("the figure \"%1\" of %2 is no number")
                           .arg(QString::fromStdString(figures.field(i).name), d_.chart->view));
        chartLines_ = static_cast<int>(figures.fieldCount()) + 2;
    }
    findGroups();
    cutPages();
}

std::size_t ReportDocument::fieldOf(const QString& name, int line) const {
    const auto field = data_.rows.findField(name.toStdString());
    if (!field)
        failAt(d_.file, line, QStringLiteral("the rows of %1 have no field \"%2\"").arg(d_.source, name));
    return *field;
}

ReportDocument::Bound ReportDocument::bind(const Template& t, bool fields) const {
    static const std::pair<const char*, Slot::Kind> specials[] = {
        {"Count", Slot::Kind::Count},     {"Groups", Slot::Kind::Groups}, {"RunDate", Slot::Kind::RunDate},
        {"RunTime", Slot::Kind::RunTime}, {"Page", Slot::Kind::Page},     {"Pages", Slot::Kind::Pages}};
    Bound bound;
    for (const Template::Part& part : t.parts) {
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
                if (c.row < data_.rows.rowCount())
                    out += ui::formatCell(data_.rows, c.row, s.index,
                                          s.pattern.value_or(ui::Pattern::General), locale_);
                break;
            case Slot::Kind::Parameter: out += data_.shownParameters[s.index]; break;
            case Slot::Kind::Count: out += locale_.toString(static_cast<qulonglong>(c.count)); break;
            case Slot::Kind::Groups:
                out += locale_.toString(static_cast<qulonglong>(body_->groupCount()));
                break;
            case Slot::Kind::RunDate: out += runAt_.toString(QStringLiteral("MM/dd/yyyy")); break;
            case Slot::Kind::RunTime: out += runAt_.toString(QStringLiteral("HH:mm")); break;
            case Slot::Kind::Page: out += QString::number(c.page + 1); break;
            case Slot::Kind::Pages: out += QString::number(pageCount()); break;
        }
    }
    return out;
}

db::Value ReportDocument::sum(std::size_t column, std::size_t first, std::size_t end) const {
    const std::size_t field = columns_[column].field;
    const db::RecordSet& rows = data_.rows;
    std::int64_t total = 0;
    for (std::size_t r = first; r < end; ++r)
        if (!rows.isNull(r, field)) total += rows.integer(r, field);
    if (rows.field(field).type == db::Type::Integer) return db::Value(total);
    return db::Value(db::Decimal{total, rows.field(field).scale});
}

void ReportDocument::findGroups() {
    const std::size_t rows = data_.rows.rowCount();
    std::vector<std::size_t> starts{0};
    if (groupField_)
        for (std::size_t r = 1; r < rows; ++r)
            if (!sameValue(data_.rows, r - 1, r, *groupField_)) starts.push_back(r);
    if (rows > 0) starts.push_back(rows);
    body_.emplace(std::move(starts), groupField_.has_value());
}

void ReportDocument::cutPages() {
    const int first = geometry_.bodyLines() - chartLines_;
    if (first < BodyStream::kLeastLines)
        failAt(d_.file, d_.chart ? d_.chart->line : d_.sourceLine,
               QStringLiteral("the first page has no room left for the report's lines"));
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
    const QString shown = fitted(text, width - 2 * kPadding, style);
    const qreal used = textWidth(shown, style);
    qreal x = left + kPadding;
    if (alignment & Qt::AlignRight) x = left + width - kPadding - used;
    if (alignment & Qt::AlignHCenter) x = left + (width - used) / 2;
    return {shown, QPointF(x, geometry_.baseline(line, style)), style};
}

PrintedPage ReportDocument::page(int index) const {
    PrintedPage p;
    p.sheet = d_.page.fullRect(QPageLayout::Point).size();
    // The first page shows the chart between the titles and the column captions.
    const int chart = index == 0 ? chartLines_ : 0;
    addHeader(p, index, geometry_.captionLine() + chart);
    addBody(p, index, geometry_.firstBodyLine() + chart);
    const QRectF& content = geometry_.content();
    const int footer = geometry_.footerLine();
    const Context here{0, 0, index};
    p.lines.push_back(
        {PrintedPage::Kind::Footer,
         {placed(expand(footerLeft_, here), content.left(), content.width(), Qt::AlignLeft, kBody, footer),
          placed(expand(footerRight_, here), content.left(), content.width(), Qt::AlignRight, kBody,
                 footer)}});
    p.rules.push_back(
        {QLineF(content.left(), geometry_.top(footer), content.right(), geometry_.top(footer)), 0.5});
    return p;
}

void ReportDocument::addHeader(PrintedPage& p, int index, int captionLine) const {
    const QRectF& content = geometry_.content();
    const Context here{0, 0, index};
    p.lines.push_back({PrintedPage::Kind::Title,
                       {placed(title_, content.left(), content.width(), Qt::AlignLeft, kTitle, 1)}});
    p.lines.push_back({PrintedPage::Kind::Subtitle,
                       {placed(expand(subtitle_, here), content.left(), content.width(), Qt::AlignLeft,
                               kSubtitle, PageGeometry::subtitleLine())}});
    if (d_.heading)
        p.lines.push_back({PrintedPage::Kind::Heading,
                           {placed(expand(heading_, here), content.left(), content.width(), Qt::AlignLeft,
                                   kBody, PageGeometry::headingLine())}});
    if (index == 0 && d_.chart) addChart(p, geometry_.captionLine());
    PrintedPage::Line captions{PrintedPage::Kind::Captions, {}};
    const int line = captionLine;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        captions.texts.push_back(placed(d_.columns[i].caption, columns_[i].left, columns_[i].width,
                                        d_.columns[i].alignment, kBold, line));
    p.lines.push_back(std::move(captions));
    const qreal under = geometry_.top(line + 1) - 1;
    p.rules.push_back({QLineF(content.left(), under, content.left() + tableWidth_, under), 0.75});
}

void ReportDocument::addChart(PrintedPage& p, int line) const {
    const db::RecordSet& figures = *data_.figures;
    const qreal left = geometry_.content().left();
    const qreal character = PageGeometry::character();
    p.lines.push_back(
        {PrintedPage::Kind::Chart,
         {placed(d_.chart->title, left, geometry_.content().width(), Qt::AlignLeft, kBold, line)}});
    double longest = 0;
    for (std::size_t i = 0; i < figures.fieldCount(); ++i)
        longest = std::max(longest, asDouble(figures, 0, i));
    const qreal barLeft = left + (kChartLabel + kChartNumber + 1) * character;
    const qreal barRoom = std::min(kChartBar * character, geometry_.content().right() - barLeft);
    for (std::size_t i = 0; i < figures.fieldCount(); ++i) {
        ++line;
        const double value = asDouble(figures, 0, i);
        const qreal share = longest > 0 ? std::max(0.0, value / longest) : 0;
        const QString number = figures.field(i).type == db::Type::Integer
                                   ? locale_.toString(static_cast<qlonglong>(figures.integer(0, i)))
                                   : ui::formatCell(figures, 0, i, ui::Pattern::General, locale_);
        p.lines.push_back({PrintedPage::Kind::Bar,
                           {placed(QString::fromStdString(figures.field(i).name), left,
                                   kChartLabel * character, Qt::AlignLeft, kBody, line),
                            placed(number, left + kChartLabel * character, kChartNumber * character,
                                   Qt::AlignRight, kBody, line)},
                           share});
        if (share > 0)
            p.fills.push_back(
                {QRectF(barLeft, geometry_.top(line) + 2, barRoom * share, kLineHeight - 4), kBarColour});
    }
}

void ReportDocument::addBody(PrintedPage& p, int index, int line) const {
    const int capacity = geometry_.bodyLines() - (index == 0 ? chartLines_ : 0);
    std::vector<BodyStream::Line> lines;
    body_->fill(pageStarts_[static_cast<std::size_t>(index)], capacity, &lines);
    const qreal left = geometry_.content().left();
    for (const BodyStream::Line& l : lines) {
        const std::size_t first = l.group < body_->groupCount() ? body_->firstRow(l.group) : 0;
        const std::size_t count = l.group < body_->groupCount() ? body_->rowsOf(l.group) : 0;
        const Context group{first, count, index};
        switch (l.kind) {
            case BodyStream::Kind::GroupHeader:
            case BodyStream::Kind::ContinuedHeader: {
                QString text = expand(groupHeader_, group);
                if (l.kind == BodyStream::Kind::ContinuedHeader) text += QStringLiteral(" (continued)");
                // A header may be longer than the table is wide.
                p.lines.push_back(
                    {PrintedPage::Kind::Group,
                     {placed(text, left, geometry_.content().width(), Qt::AlignLeft, kBold, line)}});
                break;
            }
            case BodyStream::Kind::Detail: {
                PrintedPage::Line detail{PrintedPage::Kind::Detail, {}};
                for (std::size_t i = 0; i < columns_.size(); ++i)
                    detail.texts.push_back(placed(
                        ui::formatCell(data_.rows, l.row, columns_[i].field, d_.columns[i].pattern, locale_),
                        columns_[i].left, columns_[i].width, d_.columns[i].alignment, kBody, line));
                p.lines.push_back(std::move(detail));
                // Every other row shaded, so that the eye keeps to a row across the page.
                if ((l.row - first) % 2 == 1)
                    p.fills.push_back({QRectF(left, geometry_.top(line), tableWidth_, kLineHeight), kShade});
                break;
            }
            case BodyStream::Kind::GroupFooter: {
                std::vector<db::Value> sums;
                for (std::size_t i = 0; i < columns_.size(); ++i)
                    sums.push_back(d_.columns[i].sum ? sum(i, first, first + count) : db::Value());
                addSums(p, PrintedPage::Kind::Subtotal, line, expand(groupFooter_, group), sums);
                break;
            }
            case BodyStream::Kind::Blank: p.lines.push_back({PrintedPage::Kind::Blank, {}}); break;
            case BodyStream::Kind::Empty:
                p.lines.push_back(
                    {PrintedPage::Kind::Empty,
                     {placed(d_.empty, left, geometry_.content().width(), Qt::AlignLeft, kBody, line)}});
                break;
            case BodyStream::Kind::Total:
                addSums(p, PrintedPage::Kind::Total, line, expand(totals_, {0, data_.rows.rowCount(), index}),
                        totalSums_);
                break;
        }
        ++line;
    }
}

void ReportDocument::addSums(PrintedPage& p, PrintedPage::Kind kind, int line, const QString& label,
                             const std::vector<db::Value>& sums) const {
    const qreal left = geometry_.content().left();
    qreal labelWidth = tableWidth_;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (d_.columns[i].sum) {
            labelWidth = columns_[i].left - left;
            break;
        }
    PrintedPage::Line sumLine{kind, {placed(label, left, labelWidth, Qt::AlignLeft, kBold, line)}};
    const qreal above = geometry_.top(line) + 0.5;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!d_.columns[i].sum) continue;
        sumLine.texts.push_back(placed(ui::formatValue(sums[i], d_.columns[i].pattern, locale_),
                                       columns_[i].left, columns_[i].width, d_.columns[i].alignment, kBold,
                                       line));
        p.rules.push_back({QLineF(columns_[i].left + kPadding, above,
                                  columns_[i].left + columns_[i].width - kPadding, above),
                           kind == PrintedPage::Kind::Total ? 1.0 : 0.5});
    }
    p.lines.push_back(std::move(sumLine));
}

void ReportDocument::paintPage(int index, QPainter& painter) const {
    paintPrintedPage(page(index), painter);
}

void ReportDocument::writePdf(const QString& path, const std::function<void(int)>& afterPage) const {
    PdfWriter pdf(path, title_, runAt_);
    for (int i = 0; i < pageCount(); ++i) {
        pdf.addPage(page(i));
        if (afterPage) afterPage(i + 1);
    }
    pdf.finish();
}

std::unique_ptr<ReportDocument> openReport(const QString& file, const ParameterValues& parameters,
                                           db::Database& database, const QDateTime& runAt) {
    ReportDefinition definition = readReportFile(file);
    ReportData data = fetchReportData(definition, parameters, database);
    return std::make_unique<ReportDocument>(std::move(definition), std::move(data), runAt);
}

}  // namespace report
