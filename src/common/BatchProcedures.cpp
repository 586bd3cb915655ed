/*
 * Creates a Solomon batch of one kind. CreateBatch reads the kind's status view through UtilityDb
 * and converts ExistingBatches and MarkedDetails to 32-bit integers by the kind's conversion. It
 * runs the kind's creating procedure only when details are marked, no batch exists and the user
 * confirms. Three BatchKind constants back the PO, EIS and GLJ entry points; they differ in view,
 * procedure, error title and conversion. Every outcome is returned as a message, and a thrown
 * error shows in a dialog under the kind's title.
 */
#include "common/Common.h"

#include "db/Error.h"
#include "ui/BusyPointer.h"
#include "ui/Dialogs.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace common {
namespace {

enum class Conversion {
    Direct,        // a null value fails
    ZeroPrefixed,  // the value's text behind the digit "0": null reads as 0, a negative fails
};

struct BatchKind {
    const char* kind;
    const char* statusView;
    const char* creatingProcedure;
    const char* errorTitle;
    Conversion conversion;
};

constexpr BatchKind kPO{"PO", "VW_GetBatchStatus", "SPBV_AP2PJChargeEntry",
                        "Error in CreatePOBatch() Procedure", Conversion::Direct};
constexpr BatchKind kEIS{"EIS", "VW_EISGetBatchStatus", "SPBV_AP2EISChargeEntry",
                         "Error in CreateEISBatch() Procedure", Conversion::Direct};
constexpr BatchKind kGLJ{"GLJ", "VW_GLJGetBatchStatus", "SPBV_GLJ2PChargeEntry",
                         "Error in CreateGLJBatch() Procedure", Conversion::ZeroPrefixed};

// A fraction rounds to the even neighbour at a half, as the zero-prefixed reading does.
std::int32_t DirectLong(const db::Value& value) {
    if (value.isNull()) throw db::Error("Invalid use of Null");
    const std::string text = value.toString();
    char* end = nullptr;
    const long double number = std::nearbyint(std::strtold(text.c_str(), &end));
    // The empty check is needed because strtold on "" leaves end at the terminator, which would
    // pass. "12abc" stops at 'a' and "inf" is not finite, so both fail.
    if (text.empty() || *end != '\0' || !std::isfinite(number))
        throw db::Error("Type mismatch: '" + text + "' is no number");
    // For example "3e9" parses and rounds, but it is above 2,147,483,647, so it throws.
    if (number > std::numeric_limits<std::int32_t>::max() ||
        number < std::numeric_limits<std::int32_t>::min())
        throw db::Error("Overflow: " + text);
    return static_cast<std::int32_t>(number);
}

// Only the first row of the status view is read.
std::int32_t converted(const BatchKind& k, const db::RecordSet& status, const char* field) {
    const db::Value value = status.value(0, field);
    return k.conversion == Conversion::Direct ? DirectLong(value) : ZeroPrefixedLong(value);
}

QString CreateBatch(const BatchKind& k) {
    const QString kind = k.kind;
    QString message = "Batch Will Not Be Created";
    try {
        std::int32_t existing = 0;
        std::int32_t marked = 0;
        {
            // The optional lets the record set be opened inside the busy-pointer scope and still
            // be used after the pointer is restored.
            std::optional<db::RecordSet> status;
            {
                ui::BusyPointer busy;
                status = UtilityDb().openRecordSet(k.statusView);
            }
            // Checked before value(0, ...) so an empty view gives a clear error instead of reading
            // a missing row.
            if (status->rowCount() == 0) throw db::Error(std::string(k.statusView) + " returned no row.");
            existing = converted(k, *status, "ExistingBatches");
            marked = converted(k, *status, "MarkedDetails");
        }
        // With marked 5 and existing 1 the run aborts. With marked 5 and existing 0 it asks first.
        // A negative marked count matches no branch and keeps the default message.
        if (marked > 0 && existing > 0) {
            message = kind + " Batch Already Exist, Function Aborted.";
        } else if (marked > 0) {
            if (ConfirmAction("Create Solomon " + kind + " Batch, Are You Sure?")) {
                {
                    ui::BusyPointer busy;
                    UtilityDb().execute(k.creatingProcedure);
                }
                message = kind + " Batch Created, Please check Solomon for confirmation.";
            } else {
                message = "User Cancelled, " + kind + " Batch Will Not Be Created";
            }
        } else if (marked == 0) {
            message = "No Marked AP Batch Records, Solomon " + kind + " Batch Will Not Be Created";
        }
    } catch (const std::exception& e) {
        // The message is left as it stood when the error was thrown, "Batch Will Not Be Created"
        // if the failure came before any branch.
        ui::inform(QString::fromUtf8(e.what()), k.errorTitle);
    }
    return message;
}

}  // namespace

QString CreatePOBatch() {
    return CreateBatch(kPO);
}

QString CreateEISBatch() {
    return CreateBatch(kEIS);
}

QString CreateGLJBatch() {
    return CreateBatch(kGLJ);
}

void ResyncAPDistribution() {
    // A no returns at once; an error from the procedure is not caught here and reaches the caller.
    if (!ConfirmAction("Re-Sync AP Distribution to Solomon? Are you Sure")) return;
    ui::BusyPointer busy;
    UtilityConnection().execute("SPBV_ReSyncAPDist");
}

}  // namespace common
