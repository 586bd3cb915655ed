#include "ui/GridCopy.h"

#include "ui/GridModel.h"

namespace ui {
namespace {

void appendField(QString& out, const QString& field) {
    const bool quoted =
        field.startsWith(u'"') || field.contains(u'\t') || field.contains(u'\n') || field.contains(u'\r');
    if (!quoted) {
        out += field;
        return;
    }
    out += u'"';
    for (const QChar c : field) {
        if (c == u'"') out += u'"';
        out += c;
    }
    out += u'"';
}

}  // namespace

QString copiedText(const GridModel& model, const std::vector<int>& columns,
                   const std::vector<db::RecordSet::Bookmark>& rows) {
    QString out;
    const auto line = [&](auto&& fieldOf) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) out += u'\t';
            appendField(out, fieldOf(columns[i]));
        }
        out += u'\n';
    };
    line([&](int c) { return model.column(c).caption; });
    for (const db::RecordSet::Bookmark row : rows)
        line([&](int c) { return model.text(static_cast<int>(row), c); });
    return out;
}

}  // namespace ui
