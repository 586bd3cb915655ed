/*
 * Counts the selected rows, then for each column that has a field and an amount pattern adds up
 * the selected cells exactly. Each total is appended to the text in that pattern, or a notice when
 * it cannot be shown.
 */
#include "ui/SelectionSummary.h"

#include "ui/ExactSum.h"
#include "ui/Formats.h"
#include "ui/GridModel.h"
#include "ui/SelectionList.h"

#include <QLocale>

namespace ui {

QString selectionSummary(const GridModel& model, const SelectionList& selection) {
    const QLocale locale;
    const int count = selection.count();
    if (count == 0) return QStringLiteral("No rows selected");
    // The count uses the locale's digit grouping, so 12345 shows as "12,345" in an English locale.
    QString text = count == 1 ? QStringLiteral("1 row selected")
                              : QStringLiteral("%1 rows selected").arg(locale.toString(count));
    const auto& records = model.recordSet();
    // Without a record set the text stops at the row count.
    for (int c = 0; records && c < model.columnCount(); ++c) {
        const auto field = model.fieldOf(c);
        const Pattern pattern = model.patternOf(c);
        if (!field || !isAmount(pattern)) continue;
        ExactSum sum;
        for (int i = 0; i < count; ++i) {
            const auto amount = cellAmount(*records, selection.at(i), *field, locale);
            // Cells that yield no amount are left out of the sum.
            if (amount) sum.add(*amount);
        }
        // An empty total prints "too large to show" in place of the figure.
        const auto total = sum.total();
        text += QStringLiteral(", %1 total %2")
                    .arg(model.column(c).caption, total ? exactAmountText(*total, pattern, locale)
                                                        : QStringLiteral("too large to show"));
    }
    return text;
}

}  // namespace ui
