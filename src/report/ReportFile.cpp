/*
 * Turns a report file's text into a ReportDefinition, one "keyword: value" line at a time. parse
 * first sets the default totals, footer and empty texts, then passes each line to take, which
 * sends it to the method for its keyword. Those methods fill d_ directly, or fill the Parser's own
 * parameter, paper and orientation fields. After the last line, finish checks the required
 * settings, the parameter order, the sort against the source kind and the placeholders each
 * template may show, then builds the page and checks that the columns fit. Every failure throws
 * std::runtime_error naming the file, and usually the line.
 */
#include "report/ReportDefinition.h"

#include "db/SqlText.h"
#include "report/PageGeometry.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <map>
#include <stdexcept>

namespace report {
namespace {

// The run placeholders, which the title, subtitle and both footer texts may show.
const QString kRunNames[] = {QStringLiteral("RunDate"), QStringLiteral("RunTime")};

QString quoted(const QString& text) {
    return QStringLiteral("\"%1\"").arg(text);
}

class Parser {
public:
    explicit Parser(QString file) : file_(std::move(file)) {}

    ReportDefinition parse(const QString& text);

private:
    // Uses line_, the line being taken. Checks in finish that concern an earlier line call failAt
    // with that line instead.
    [[noreturn]] void fail(const QString& why) const { failAt(file_, line_, why); }

    void take(const QString& keyword, const QString& value);
    QStringList parts(const QString& value, qsizetype least, qsizetype most, const char* shape) const;
    // Refuses a setting given a second time; given_ keeps the line that gave each first.
    void once(const QString& keyword);
    Template text(const QString& value) const;
    int number(const QString& text, const char* what) const;

    void source(const QString& value);
    void parameter(const QString& value);
    void choice(const QString& value);
    void group(const QString& value);
    void column(const QString& value);
    void footer(const QString& value);
    void chart(const QString& value);
    void sort(const QString& value);

    void finish();
    void checkNames(const Template& t, const QString& where, const QStringList& allowed) const;

    QString file_;
    int line_ = 0;
    ReportDefinition d_;
    std::map<QString, int> given_;
    std::map<int, Parameter> parameters_;
    // Without a Paper line, a locale using the US imperial system gets Letter, and any other
    // locale gets A4.
    QPageSize::PageSizeId paper_ =
        QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
};

ReportDefinition Parser::parse(const QString& text) {
    d_.file = file_;
    // Defaults are set before any line is read, so a Totals, Footer or Empty line replaces them.
    d_.totals = this->text(QStringLiteral("Report total, records: {Count}"));
    d_.footerLeft = this->text(QStringLiteral("Printed {RunDate} {RunTime}"));
    d_.footerRight = this->text(QStringLiteral("Page {Page} of {Pages}"));
    d_.empty = QStringLiteral("No records.");
    const QStringList lines = text.split(u'\n');
    for (const QString& raw : lines) {
        // Blank and # lines are counted too, so line_ matches the line number in the file; trimmed
        // also drops the \r of CRLF endings.
        ++line_;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const qsizetype colon = line.indexOf(u':');
        // Fails when there is no colon or the keyword is empty. Only the first colon splits, so
        // "Title: Sales: {RunDate}" gives keyword "title" and value "Sales: {RunDate}".
        if (colon <= 0)
            fail(QStringLiteral("a line is a keyword, a colon and a value: %1").arg(quoted(line)));
        take(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    finish();
    // d_ is moved out, so a Parser parses a single text.
    return std::move(d_);
}

// Keywords arrive lowercased. Title, subtitle, heading, paper, orientation, totals and empty go
// through once here; source, group, footer, chart and sort call once in their own methods;
// parameter, choice and column may repeat.
void Parser::take(const QString& keyword, const QString& value) {
    if (keyword == u"title") {
        once(keyword);
        d_.title = text(value);
    } else if (keyword == u"subtitle") {
        once(keyword);
        d_.subtitle = text(value);
    } else if (keyword == u"heading") {
        once(keyword);
        d_.heading = text(value);
    } else if (keyword == u"paper") {
        once(keyword);
        const std::pair<const char*, QPageSize::PageSizeId> papers[] = {
            {"letter", QPageSize::Letter}, {"legal", QPageSize::Legal}, {"a4", QPageSize::A4}};
        bool known = false;
        for (const auto& [name, id] : papers)
            if (value.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                paper_ = id;
                known = true;
            }
        if (!known) fail(QStringLiteral("unknown paper %1; use Letter, Legal or A4").arg(quoted(value)));
    } else if (keyword == u"orientation") {
        once(keyword);
        if (value.compare(u"portrait", Qt::CaseInsensitive) == 0)
            orientation_ = QPageLayout::Portrait;
        else if (value.compare(u"landscape", Qt::CaseInsensitive) == 0)
            orientation_ = QPageLayout::Landscape;
        else
            fail(QStringLiteral("unknown orientation %1; use Portrait or Landscape").arg(quoted(value)));
    } else if (keyword == u"source") {
        source(value);
    } else if (keyword == u"parameter") {
        parameter(value);
    } else if (keyword == u"choice") {
        choice(value);
    } else if (keyword == u"group") {
        group(value);
    } else if (keyword == u"column") {
        column(value);
    } else if (keyword == u"totals") {
        once(keyword);
        d_.totals = text(value);
    } else if (keyword == u"footer") {
        footer(value);
    } else if (keyword == u"empty") {
        once(keyword);
        d_.empty = value;
    } else if (keyword == u"chart") {
        chart(value);
    } else if (keyword == u"sort") {
        sort(value);
    } else {
        fail(QStringLiteral("unknown keyword %1").arg(quoted(keyword)));
    }
}

QStringList Parser::parts(const QString& value, qsizetype least, qsizetype most, const char* shape) const {
    // Empty parts are kept: "a||b" gives three parts with an empty middle, and a value without |
    // gives one part.
    QStringList out = value.split(u'|');
    for (QString& p : out) p = p.trimmed();
    // The count is checked against least and most inclusive, e.g. 5 or 6 parts for a column.
    if (out.size() < least || out.size() > most)
        fail(QStringLiteral("expected %1, found %2").arg(QLatin1String(shape), quoted(value)));
    return out;
}

void Parser::once(const QString& keyword) {
    // emplace keeps the first line, so the message for a repeat names where the setting was first
    // given.
    const auto [it, fresh] = given_.emplace(keyword, line_);
    if (!fresh)
        fail(QStringLiteral("%1 is given a second time (first on line %2)").arg(keyword).arg(it->second));
}

// Splits the value into literal and placeholder parts: "Page {Page} of {Pages}" gives "Page ",
// {Page}, " of ", {Pages}. An empty value gives no parts.
Template Parser::text(const QString& value) const {
    Template t;
    t.line = line_;
    qsizetype at = 0;
    while (at < value.size()) {
        const qsizetype open = value.indexOf(u'{', at);
        const qsizetype close = value.indexOf(u'}', at);
        if (open < 0 && close < 0) {
            t.parts.push_back({value.mid(at), false, std::nullopt});
            break;
        }
        // A } found before the next { has no opening brace.
        if (open < 0 || (close >= 0 && close < open)) fail(QStringLiteral("a } without its {"));
        if (open > at) t.parts.push_back({value.mid(at, open - at), false, std::nullopt});
        const qsizetype end = value.indexOf(u'}', open);
        if (end < 0) fail(QStringLiteral("a { without its }"));
        const QString inside = value.mid(open + 1, end - open - 1);
        // A colon separates a name from a format, so "{Total: money}" names Total with the pattern
        // "money". Without a colon, left(-1) keeps the whole inside as the name.
        const qsizetype colon = inside.indexOf(u':');
        Template::Part p{inside.left(colon).trimmed(), true, std::nullopt};
        if (p.text.isEmpty()) fail(QStringLiteral("a placeholder {} names nothing"));
        if (colon >= 0) {
            try {
                p.pattern = ui::patternNamed(inside.mid(colon + 1).trimmed());
            } catch (const std::invalid_argument&) {
                fail(QStringLiteral("unknown format %1 in {%2}")
                         .arg(quoted(inside.mid(colon + 1).trimmed()), inside));
            }
        }
        t.parts.push_back(p);
        at = end + 1;
    }
    return t;
}

int Parser::number(const QString& text, const char* what) const {
    bool ok = false;
    // toInt refuses empty text and "1.5"; "-1" parses but fails the n < 0 test.
    const int n = text.toInt(&ok);
    if (!ok || n < 0)
        fail(QStringLiteral("%1 must be a whole number, not %2").arg(QLatin1String(what), quoted(text)));
    return n;
}

void Parser::source(const QString& value) {
    once(QStringLiteral("source"));
    // Without a blank, kind is the whole value and name is empty; the name then goes to
    // db::isObjectName like any other.
    const qsizetype blank = value.indexOf(u' ');
    const QString kind = value.left(blank).toLower();
    const QString name = blank < 0 ? QString() : value.mid(blank + 1).trimmed();
    if (kind == u"procedure")
        d_.sourceKind = ReportDefinition::SourceKind::Procedure;
    else if (kind == u"view")
        d_.sourceKind = ReportDefinition::SourceKind::View;
    else
        fail(QStringLiteral("a source is \"procedure NAME\" or \"view NAME\", not %1").arg(quoted(value)));
    if (!db::isObjectName(name.toStdString()))
        fail(QStringLiteral("%1 is not the name of a server object").arg(quoted(name)));
    d_.source = name;
    // Kept so that finish can point its source checks at the Source line.
    d_.sourceLine = line_;
}

void Parser::parameter(const QString& value) {
    const QStringList p = parts(value, 3, 3, "INDEX | NAME | number or text");
    Parameter parameter;
    // The map keys on the index, so finish sees parameters in index order whatever their order in
    // the file.
    parameter.index = number(p[0], "a parameter's index");
    parameter.name = p[1];
    parameter.line = line_;
    if (parameter.name.isEmpty() || parameter.name.contains(u'{') || parameter.name.contains(u'}'))
        fail(QStringLiteral("a parameter needs a name without braces"));
    if (p[2].compare(u"number", Qt::CaseInsensitive) == 0)
        parameter.kind = Parameter::Kind::Number;
    else if (p[2].compare(u"text", Qt::CaseInsensitive) == 0)
        parameter.kind = Parameter::Kind::Text;
    else
        fail(QStringLiteral("a parameter is a number or a text, not %1").arg(quoted(p[2])));
    // Refuses a repeated index and a name differing from another only in letter case.
    for (const auto& [index, other] : parameters_) {
        if (index == parameter.index)
            fail(QStringLiteral("parameter %1 is given a second time (first on line %2)")
                     .arg(index)
                     .arg(other.line));
        if (other.name.compare(parameter.name, Qt::CaseInsensitive) == 0)
            fail(QStringLiteral("two parameters are named %1").arg(quoted(parameter.name)));
    }
    parameters_.emplace(parameter.index, parameter);
}

void Parser::choice(const QString& value) {
    const QStringList p = parts(value, 3, 3, "PARAMETER | VALUE | TEXT");
    // Attaches to an already declared parameter, matched by name in any case, so a Choice must
    // follow its Parameter line. A number parameter's value must be a whole number; it is still
    // stored as written.
    for (auto& [index, parameter] : parameters_) {
        if (parameter.name.compare(p[0], Qt::CaseInsensitive) != 0) continue;
        if (parameter.kind == Parameter::Kind::Number) number(p[1], "a number parameter's choice");
        parameter.choices.emplace_back(p[1], p[2]);
        return;
    }
    fail(QStringLiteral("no parameter named %1 is given before this choice").arg(quoted(p[0])));
}

void Parser::group(const QString& value) {
    once(QStringLiteral("group"));
    const QStringList p = parts(value, 3, 3, "FIELD | HEADER | FOOTER");
    if (p[0].isEmpty()) fail(QStringLiteral("a group needs the field it groups by"));
    // The group's header and footer templates are not checked against allowed placeholders in
    // finish.
    d_.group = Group{p[0], text(p[1]), text(p[2]), line_};
}

void Parser::column(const QString& value) {
    const QStringList p = parts(value, 5, 6, "CAPTION | FIELD | WIDTH | FORMAT | ALIGNMENT [| sum]");
    Column c;
    c.caption = p[0];
    c.field = p[1];
    c.line = line_;
    if (c.field.isEmpty()) fail(QStringLiteral("a column needs the field it shows"));
    c.width = number(p[2], "a column's width");
    // Widths are in characters; finish adds them up against the characters the page holds.
    if (c.width < 2) fail(QStringLiteral("a column is at least 2 characters wide"));
    try {
        c.pattern = ui::patternNamed(p[3]);
    } catch (const std::invalid_argument&) {
        fail(QStringLiteral("unknown format %1").arg(quoted(p[3])));
    }
    const std::pair<const char*, Qt::Alignment> alignments[] = {
        {"left", Qt::AlignLeft}, {"right", Qt::AlignRight}, {"center", Qt::AlignHCenter}};
    bool known = false;
    for (const auto& [name, alignment] : alignments)
        if (p[4].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            c.alignment = alignment;
            known = true;
        }
    if (!known) fail(QStringLiteral("unknown alignment %1; use left, right or center").arg(quoted(p[4])));
    // An optional sixth part may only be "sum", in any case, which marks the column for subtotals
    // and totals.
    if (p.size() == 6) {
        if (p[5].compare(u"sum", Qt::CaseInsensitive) != 0)
            fail(QStringLiteral("a column's last part is \"sum\" or nothing, not %1").arg(quoted(p[5])));
        c.sum = true;
    }
    d_.columns.push_back(c);
}

void Parser::footer(const QString& value) {
    once(QStringLiteral("footer"));
    const QStringList p = parts(value, 2, 2, "LEFT | RIGHT");
    d_.footerLeft = text(p[0]);
    d_.footerRight = text(p[1]);
}

void Parser::chart(const QString& value) {
    once(QStringLiteral("chart"));
    const QStringList p = parts(value, 2, 2, "VIEW | TITLE");
    if (!db::isObjectName(p[0].toStdString()))
        fail(QStringLiteral("%1 is not the name of a view").arg(quoted(p[0])));
    // The chart title is kept as plain text, not as a template.
    d_.chart = Chart{p[0], p[1], line_};
}

void Parser::sort(const QString& value) {
    once(QStringLiteral("sort"));
    // Accepts up to 64 keys. A last word of asc or desc sets the direction, so "order date desc"
    // sorts by "order date" descending; otherwise the whole part is the field, ascending.
    for (const QString& part : parts(value, 1, 64, "FIELD [asc|desc] | FIELD [asc|desc] ...")) {
        SortKey key{part, false};
        const qsizetype blank = part.lastIndexOf(u' ');
        const QString last = part.mid(blank + 1);
        // blank > 0 requires a field before the direction word, so a lone "desc" is taken as a
        // field named desc.
        if (blank > 0 && (last.compare(u"asc", Qt::CaseInsensitive) == 0 ||
                          last.compare(u"desc", Qt::CaseInsensitive) == 0)) {
            key.field = part.left(blank).trimmed();
            key.descending = last.compare(u"desc", Qt::CaseInsensitive) == 0;
        }
        if (key.field.isEmpty() || key.field.contains(u']'))
            fail(QStringLiteral("%1 is not a field to sort by").arg(quoted(part)));
        d_.sort.push_back(key);
    }
    d_.sortLine = line_;
}

void Parser::checkNames(const Template& t, const QString& where, const QStringList& allowed) const {
    // Names are compared in any case; the message lists the allowed ones as "{A}, {B}", or says
    // "no placeholder".
    for (const Template::Part& p : t.parts)
        if (p.placeholder && !allowed.contains(p.text, Qt::CaseInsensitive))
            failAt(file_, t.line,
                   QStringLiteral("%1 cannot show {%2}; it may show %3")
                       .arg(where, p.text,
                            allowed.isEmpty() ? QStringLiteral("no placeholder")
                                              : "{" + allowed.join(QStringLiteral("}, {")) + "}"));
}

void Parser::finish() {
    // Missing settings are reported for the whole file, without a line number.
    const auto missing = [this](const char* what) {
        throw std::runtime_error(QStringLiteral("Report file %1: the report has no %2.")
                                     .arg(file_, QLatin1String(what))
                                     .toStdString());
    };
    if (!given_.count(QStringLiteral("title"))) missing("Title");
    if (!given_.count(QStringLiteral("source"))) missing("Source");
    if (d_.columns.empty()) missing("Column");
    // Indices must run 0, 1, 2 with no gap. With indices 0 and 2, the second is met when 1 is
    // expected, giving "parameter 2 comes before parameter 1".
    int expected = 0;
    for (auto& [index, parameter] : parameters_) {
        if (index != expected)
            failAt(file_, parameter.line,
                   QStringLiteral("parameter %1 comes before parameter %2").arg(index).arg(expected));
        d_.parameters.push_back(parameter);
        ++expected;
    }
    // A view gets no parameters and needs Sort; a procedure may have parameters but no Sort.
    if (d_.sourceKind == ReportDefinition::SourceKind::View && !d_.parameters.empty())
        failAt(file_, d_.sourceLine, QStringLiteral("a view takes no parameters; use a procedure"));
    // A server gives a view's rows in no order; a procedure orders its own.
    if (d_.sourceKind == ReportDefinition::SourceKind::View && d_.sort.empty())
        failAt(file_, d_.sourceLine,
               QStringLiteral("a view's rows come in no order: give the report's with Sort"));
    if (d_.sourceKind == ReportDefinition::SourceKind::Procedure && !d_.sort.empty())
        failAt(file_, d_.sortLine, QStringLiteral("a procedure orders its own rows; Sort is for a view"));

    // The title and subtitle may show RunDate, RunTime and the parameters' names; the totals only
    // Count and Groups; both footer texts the run placeholders, Page and Pages.
    QStringList titleNames(std::begin(kRunNames), std::end(kRunNames));
    for (const Parameter& p : d_.parameters) titleNames << p.name;
    checkNames(d_.title, QStringLiteral("the title"), titleNames);
    checkNames(d_.subtitle, QStringLiteral("the subtitle"), titleNames);
    checkNames(d_.totals, QStringLiteral("the totals"), {QStringLiteral("Count"), QStringLiteral("Groups")});
    const QStringList footerNames = {kRunNames[0], kRunNames[1], QStringLiteral("Page"),
                                     QStringLiteral("Pages")};
    checkNames(d_.footerLeft, QStringLiteral("the footer"), footerNames);
    checkNames(d_.footerRight, QStringLiteral("the footer"), footerNames);

    // The same kMargin in points on all four sides.
    d_.page = QPageLayout(QPageSize(paper_), orientation_, QMarginsF(kMargin, kMargin, kMargin, kMargin),
                          QPageLayout::Point);
    const PageGeometry geometry(d_);
    int width = 0;
    // Fails at the first column whose running width exceeds the page. With 80 characters across
    // and widths 30, 30 and 25, the third column's line is named with 85.
    for (const Column& c : d_.columns) {
        width += c.width;
        if (width > geometry.charactersAcross())
            failAt(file_, c.line,
                   QStringLiteral("the columns need %1 characters so far; the page holds %2")
                       .arg(width)
                       .arg(geometry.charactersAcross()));
    }
}

}  // namespace

void failAt(const QString& file, int line, const QString& why) {
    // Gives messages of the form "Report file F, line N: why."
    throw std::runtime_error(
        QStringLiteral("Report file %1, line %2: %3.").arg(file).arg(line).arg(why).toStdString());
}

ReportDefinition parseReport(const QString& text, const QString& file) {
    return Parser(file).parse(text);
}

ReportDefinition readReportFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(QStringLiteral("Cannot open the report file %1: %2.")
                                     .arg(path, file.errorString())
                                     .toStdString());
    // The file is read as UTF-8; a failure to open it is reported without a line number.
    return parseReport(QString::fromUtf8(file.readAll()), path);
}

}  // namespace report
