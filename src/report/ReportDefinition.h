#pragma once

#include "ui/Formats.h"

#include <QPageLayout>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A report file: where its rows come from, what its pages show, and the line of the file that
// says so, for messages. docs/reports.md describes the format.
namespace report {

// A text with {Name} or {Name:Format} placeholders.
struct Template {
    struct Part {
        QString text;  // literal text, or the placeholder's name
        bool placeholder = false;
        std::optional<ui::Pattern> pattern;
    };
    std::vector<Part> parts;
    int line = 0;
};

struct Parameter {
    enum class Kind { Number, Text };
    int index = 0;
    QString name;
    Kind kind = Kind::Text;
    std::vector<std::pair<QString, QString>> choices;  // value, the text a page shows for it
    int line = 0;
};

struct Column {
    QString caption;
    QString field;
    int width = 0;  // in characters: widths of a digit of the body font
    ui::Pattern pattern = ui::Pattern::General;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool sum = false;
    int line = 0;
};

struct Group {
    QString field;
    Template header;
    Template footer;
    int line = 0;
};

// A field the rows of a view are ordered by.
struct SortKey {
    QString field;
    bool descending = false;
};

struct Chart {
    QString view;
    QString title;
    int line = 0;
};

struct ReportDefinition {
    QString file;
    Template title;
    Template subtitle;
    std::optional<Template> heading;
    QPageLayout page;
    enum class SourceKind { Procedure, View };
    SourceKind sourceKind = SourceKind::View;
    QString source;
    int sourceLine = 0;
    std::vector<Parameter> parameters;  // indexes 0 to n - 1, in order
    // The order of a view's rows, which a view has not of its own; a procedure orders its own.
    std::vector<SortKey> sort;
    int sortLine = 0;
    std::optional<Group> group;
    std::vector<Column> columns;
    Template totals;
    Template footerLeft;
    Template footerRight;
    QString empty;
    std::optional<Chart> chart;
};

// Reads and checks a report file. A file that cannot be read, or a line that is not understood,
// throws std::runtime_error naming the file and, for a line, its number.
ReportDefinition readReportFile(const QString& path);
ReportDefinition parseReport(const QString& text, const QString& file);

// A failure of a line of the report file.
[[noreturn]] void failAt(const QString& file, int line, const QString& why);

}  // namespace report
