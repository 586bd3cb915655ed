#include "ui/SelectionSummary.h"

#include "db/Error.h"
#include "ui/Formats.h"
#include "ui/GridModel.h"
#include "ui/SelectionList.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace ui {
namespace {

bool addOverflows(std::int64_t a, std::int64_t b) {
    return b > 0 ? a > std::numeric_limits<std::int64_t>::max() - b
                 : a < std::numeric_limits<std::int64_t>::min() - b;
}

}  // namespace

void ExactSum::add(db::Decimal amount) {
    if (outOfRange_) return;
    try {
        const std::uint8_t scale = std::max(sum_.scale, amount.scale);
        const db::Decimal a = sum_.rescaled(scale);
        const db::Decimal b = amount.rescaled(scale);
        if (addOverflows(a.units, b.units)) {
            outOfRange_ = true;
            return;
        }
        sum_ = {a.units + b.units, scale};
    } catch (const db::Error&) {
        outOfRange_ = true;
    }
}

std::optional<db::Decimal> ExactSum::total() const {
    return outOfRange_ ? std::nullopt : std::optional(sum_);
}

QString selectionSummary(const GridModel& model, const SelectionList& selection) {
    const QLocale locale;
    const int count = selection.count();
    if (count == 0) return QStringLiteral("No rows selected");
    QString text = count == 1 ? QStringLiteral("1 row selected")
                              : QStringLiteral("%1 rows selected").arg(locale.toString(count));
    const auto& records = model.recordSet();
    for (int c = 0; records && c < model.columnCount(); ++c) {
        const auto field = model.fieldOf(c);
        const Pattern pattern = model.patternOf(c);
        if (!field || !isAmount(pattern)) continue;
        ExactSum sum;
        for (int i = 0; i < count; ++i) {
            const auto amount = cellAmount(*records, selection.at(i), *field, locale);
            if (amount) sum.add(*amount);
        }
        const auto total = sum.total();
        text += QStringLiteral(", %1 total %2")
                    .arg(model.column(c).caption, total ? exactAmountText(*total, pattern, locale)
                                                        : QStringLiteral("too large to show"));
    }
    return text;
}

}  // namespace ui
