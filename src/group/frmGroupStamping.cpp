// What the group stamping window changes on the server: the stamping, its rollback and the
// hiding of items.
#include "group/frmGroup.h"

#include "common/Common.h"
#include "common/Period.h"
#include "db/Error.h"
#include "db/SqlText.h"
#include "ui/BusyPointer.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Formats.h"
#include "ui/WorkProgress.h"

#include <QLineEdit>

#include <optional>
#include <string>
#include <string_view>

namespace {

// The stamping a rollback would undo now, as the server describes it.
struct LastStamp {
    std::int64_t id;
    QString description;
};

QString timeOfDay(const db::Value& when) {
    if (when.type() != db::Type::DateTime) return {};
    const std::int64_t seconds = when.dateTime().micros / 1'000'000 % 86'400;
    return QString(" %1:%2").arg(seconds / 3600, 2, 10, QChar('0')).arg(seconds / 60 % 60, 2, 10, QChar('0'));
}

constexpr std::string_view kLastStampView = "VW_LastGroupStamp";

std::optional<LastStamp> lastStamp() {
    ui::BusyPointer busy;
    const db::RecordSet r = common::UtilityDb().openRecordSet("SELECT * FROM " + std::string(kLastStampView));
    if (r.rowCount() == 0) return std::nullopt;
    const db::Value when = r.value(0, "StampedAt");
    return LastStamp{
        r.value(0, "StampID").integer(),
        QString("It undoes the stamp of period %1 on %2 transactions, made %3%4.")
            .arg(QString::fromStdString(r.value(0, "Period").toString()).trimmed(),
                 QLocale().toString(static_cast<qlonglong>(r.value(0, "Transactions").integer())),
                 ui::formatValue(when, ui::Pattern::Date), timeOfDay(when))};
}

// The server's count of transactions over the variance threshold.
std::int64_t blockCount() {
    ui::BusyPointer busy;
    const db::RecordSet r = common::UtilityConnection().execute("SPBV_GroupStampBlock");
    if (r.rowCount() == 0 || r.fieldCount() == 0 || r.isNull(0, 0))
        throw db::Error("SPBV_GroupStampBlock gave no count of blocked transactions.");
    return r.value(0, 0).integer();
}

}  // namespace

void frmGroup::StampGroup() {
    if (const std::int64_t n = blockCount(); n > 0) {
        ui::inform("Sorry, there are " + QString::number(n) +
                       " transactions that exceed the variance threshold, please hide or resolve these "
                       "transactions, then try again",
                   "Group Stamp Function Blocked");
        return;
    }
    const QString period = common::TrimBlanks(TBox[1]->text());
    if (!common::IsValidPeriod(period)) {
        common::ReportInvalidPeriod();
        TBox[1]->setFocus();
        return;
    }
    if (!common::ConfirmAction("Stamp Group Now ?")) return;
    ui::BusyPointer busy;
    common::UtilityDb().execute("SPBV_GroupStamp " + std::to_string(StampMode) + "," +
                                db::quoteText(period.toStdString()));
    RefreshData();
}

// The confirmation names the stamping it undoes. Should another clerk stamp or roll back while
// the box is up, the stamping confirmed is no longer the last, and nothing is sent. A server
// without the view that names it (a customer's SQL Server keeps no log Bovanel knows of) still
// rolls back, after the plain confirmation.
void frmGroup::RecallStamp() {
    const QString prompt = "Rollback and Recall Last Stamp? Are you Sure" + QString(QChar(13));
    const auto rollBack = [this] {
        ui::BusyPointer busy;
        common::UtilityDb().execute("SPBV_GroupStamp 2");
        RefreshData();
    };
    std::optional<LastStamp> last;
    try {
        last = lastStamp();
    } catch (const db::Error& e) {
        if (!db::isMissingObject(e, kLastStampView)) throw;
        if (common::ConfirmAction(prompt)) rollBack();
        return;
    }
    if (!last) {
        ui::inform("There is no group stamp to roll back.", "Rollback Last Stamp");
        return;
    }
    if (!common::ConfirmAction(prompt + last->description)) return;
    const std::optional<LastStamp> now = lastStamp();
    if (!now || now->id != last->id) {
        ui::inform("The last group stamp changed while you were asked; nothing was rolled back.",
                   "Rollback Last Stamp");
        RefreshData();
        return;
    }
    rollBack();
}

// The selection goes to the server as one batch of the prepared call, in one transaction: every
// item is hidden, or none is. The current record ends on the last selected row, as a walk over
// the selection would leave it.
void frmGroup::HideSelectedRecords() {
    const int k = Grp01DWGrid->selectedCount();
    if (k == 0) return;
    const db::RecordSet& records = GrpDCtrl->recordSet();
    const std::size_t recordId = records.fieldIndex("RECORDID"), locator = records.fieldIndex("RECLOCATOR");
    db::ParameterRows rows;
    rows.reserve(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) {
        const auto row = Grp01DWGrid->selectedBookmark(i);
        rows.push_back({records.value(row, recordId).integer(), records.value(row, locator).toString()});
    }
    GrpDCtrl->moveTo(Grp01DWGrid->selectedBookmark(k - 1));
    ui::WorkProgress progress("Hide Selected Items", "Hiding %1 items from their groups...");
    common::UtilityDb().prepare("EXEC SPBV_SwitchGroupItems 2,?,?")->executeBatch(rows, progress.reporter());
}

// A failure hides nothing: the list stays as it is, and the failure is reported.
void frmGroup::HideAndRefresh() {
    ui::BusyPointer busy;
    HideSelectedRecords();
    RefreshData();
}
