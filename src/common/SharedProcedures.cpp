/*
 * Procedures that several windows share: a confirmation box, a count read from a statement's first
 * value, and the hide and unhide calls of stamping groups, which confirm before anything is sent
 * to the utility database.
 */
#include "common/Common.h"

#include "db/Error.h"
#include "db/SqlText.h"
#include "ui/BusyPointer.h"
#include "ui/Dialogs.h"

#include <cmath>
#include <limits>

namespace common {

bool ConfirmAction(const QString& prompt) {
    // True only when the answer is Ok.
    return ui::Dialogs::instance().message(prompt, "System Confirmation Needed", ui::Buttons::OkCancel, 2) ==
           ui::Answer::Ok;
}

std::int32_t ZeroPrefixedLong(const db::Value& value) {
    const std::string text = "0" + value.toString();
    const auto mismatch = [&]() -> std::int32_t {
        throw db::Error("Type mismatch: '" + text + "' is no number");
    };
    // The text is split at its first dot, and both halves must be digits only: 12.5 becomes 012.5
    // and passes, while -3 or 1e5 throws, as does a second dot, which lands in the fraction.
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    for (const std::string* part : {&whole, &fraction})
        for (char c : *part)
            if (c < '0' || c > '9') return mismatch();
    long double number = std::strtold(text.c_str(), nullptr);
    // Halves round to the even neighbour, as the conversion always has.
    number = std::nearbyint(number);
    // No lower bound is checked because a minus sign never passes the digit test.
    if (number > std::numeric_limits<std::int32_t>::max()) throw db::Error("Overflow: " + text);
    return static_cast<std::int32_t>(number);
}

std::int32_t CountRecords(db::Database& database, const std::string& statement) {
    try {
        const db::RecordSet rs = database.openRecordSet(statement);
        // This error and any other, including one from the query, becomes the box and a count of
        // 0, so 0 also stands for failure.
        if (rs.rowCount() == 0 || rs.fieldCount() == 0) throw db::Error("No current record.");
        return ZeroPrefixedLong(rs.value(0, 0));
    } catch (const std::exception& e) {
        ui::inform(QString::fromUtf8(e.what()), "Error Counting Records!");
        return 0;
    }
}

void SwitchGroupItems(std::int16_t mode, std::int16_t recordId, const std::string& recordLocator) {
    QString prompt;
    std::string statement;
    switch (mode) {
        case 1:
        case 2:
            prompt = mode == 1 ? "UnHide in Stamping Group?" : "Hide Selected Item from Group ?";
            statement = "SPBV_SwitchGroupItems " + std::to_string(mode) + "," + std::to_string(recordId) +
                        "," + db::quoteText(recordLocator);
            break;
        case 3:
            prompt = "UnHide All Previously Hidden Items?";
            statement = "SPBV_SwitchGroupItems 3,0,''";
            break;
        // Any other mode asks nothing and sends nothing.
        default: return;
    }
    if (!ConfirmAction(prompt)) return;
    ui::BusyPointer busy;
    UtilityDb().execute(statement);
}

}  // namespace common
