#include "ui/GridCopy.h"

#include "ui/CsvWriter.h"
#include "ui/GridModel.h"

namespace ui {
namespace {

// formula: a text as stored, not a number or date, that would run as a formula.
void appendField(QString& out, const QString& field, bool formula) {
    const bool quoted = formula || field.startsWith(u'"') || field.contains(u'\t') || field.contains(u'\n') ||
                        field.contains(u'\r');
    if (!quoted) {
        out += field;
        return;
    }
    out += u'"';
    if (formula) out += u'\'';
    for (const QChar c : field) {
        if (c == u'"') out += u'"';
        out += c;
    }
    out += u'"';
}

bool runsAsFormula(const QString& text) {
    return ui::runsAsFormula(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                 static_cast<std::size_t>(text.size())));
}

// A cell shows a text as stored where its field holds text that its format does not read as a
// number; numbers, amounts and dates are pasted as shown.
bool storedText(const GridModel& model, int row, int column) {
    const auto field = model.fieldOf(column);
    const auto& records = model.recordSet();
    if (!field || records->field(*field).type != db::Type::Text) return false;
    return model.patternOf(column) == Pattern::General ||
           !cellAmount(*records, static_cast<std::size_t>(row), *field);
}

}  // namespace

QString copiedText(const GridModel& model, const std::vector<int>& columns,
                   const std::vector<db::RecordSet::Bookmark>& rows) {
    QString out;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) out += u'\t';
        const QString& caption = model.column(columns[i]).caption;
        appendField(out, caption, runsAsFormula(caption));
    }
    out += u'\n';
    for (const db::RecordSet::Bookmark bookmark : rows) {
        const int row = static_cast<int>(bookmark);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) out += u'\t';
            const QString text = model.text(row, columns[i]);
            appendField(out, text, storedText(model, row, columns[i]) && runsAsFormula(text));
        }
        out += u'\n';
    }
    return out;
}

}  // namespace ui
