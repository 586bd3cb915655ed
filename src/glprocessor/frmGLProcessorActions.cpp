// What the GL journal window sends to the server: active status of records and codes, CSI code
// and vendor of codes, the APA filter and the journal batch.
#include "glprocessor/frmGLProcessor.h"

#include "common/Common.h"
#include "common/Period.h"
#include "db/Error.h"
#include "ui/BusyPointer.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/DropDown.h"
#include "ui/WorkProgress.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

constexpr const char* kRecordStatus = "EXEC SPBV_SetGLJRecordStatus ?,?";
constexpr const char* kCodeStatus = "EXEC SPBV_SetGLJCodeStatus ?,?";

struct StatusButton {
    int index;
    const char* prompt;
    bool codes;
    bool all;
    std::int32_t status;
};
constexpr StatusButton kStatusButtons[] = {
    {1, "Set Active Status on Selected Records, Are You Sure ?", false, false, 1},
    {8, "Remove Active Status from Selected Records, Are You Sure ?", false, false, 0},
    {10, "Set Active Status on All Records, Are You Sure ?", false, true, 1},
    {12, "Remove Active Status from All Records, Are You Sure ?", false, true, 0},
    {3, "Set Active Status on Selected Codes, Are You Sure ?", true, false, 1},
    {9, "Remove Active Status from Selected Codes, Are You Sure ?", true, false, 0},
    {11, "Set Active Status on All Codes, Are You Sure ?", true, true, 1},
    {13, "Remove Active Status from All Codes, Are You Sure ?", true, true, 0},
};

// A record is known by its row of the sheet; without one it cannot be named to the server, and
// reading it as 0 would name every record.
std::int32_t recordKey(const db::Value& excelRow) {
    if (excelRow.isNull())
        throw db::Error("A selected journal record has no Excel Row and cannot be identified.");
    const std::int64_t row = excelRow.integer();
    if (row < std::numeric_limits<std::int32_t>::min() || row > std::numeric_limits<std::int32_t>::max())
        throw db::Error("Excel Row " + std::to_string(row) + " is out of range.");
    return static_cast<std::int32_t>(row);
}

// A code without a JournalID has a blank key.
QString codeKey(const db::Value& journalId) {
    return QString::fromStdString(journalId.toString());
}

}  // namespace

void frmGLProcessor::ConfirmStatusChange(int index) {
    const StatusButton* b = std::find_if(std::begin(kStatusButtons), std::end(kStatusButtons),
                                         [index](const StatusButton& s) { return s.index == index; });
    if (ui::Dialogs::instance().message(b->prompt, "System Warning", ui::Buttons::OkCancel, 1) !=
        ui::Answer::Ok)
        return;
    if (b->codes && b->all)
        SetCodeStatus("*", b->status);
    else if (b->codes)
        SetCodeStatus_Multi(b->status);
    else if (b->all)
        SetGLJRecordStatus(0, b->status);
    else
        SetGLJRecordStatus_Multi(b->status);
    RefreshGLData(0);
    RefreshGLData(1);
}

void frmGLProcessor::SetGLJRecordStatus(std::int32_t key, std::int32_t status) {
    ui::BusyPointer busy;
    common::UtilityDb().prepare(kRecordStatus)->execute({key, status});
}

// The selection goes to the server as one batch of the prepared call, in one transaction: every
// record takes the status, or none does. The current record ends on the last selected row, as a
// walk over the selection would leave it.
void frmGLProcessor::SetGLJRecordStatus_Multi(std::int32_t status) {
    const int n = GLJGrid->selectedCount();
    if (n == 0) return;
    const db::RecordSet& records = GLData->recordSet();
    const std::size_t excelRow = records.fieldIndex("ExcelRow");
    db::ParameterRows rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        rows.push_back({recordKey(records.value(GLJGrid->selectedBookmark(i), excelRow)), status});
    GLData->moveTo(GLJGrid->selectedBookmark(n - 1));
    ui::BusyPointer busy;
    ui::WorkProgress progress(status ? "Set Selected" : "UnSet Selected",
                              status ? "Setting the active status of %1 records..."
                                     : "Removing the active status from %1 records...");
    common::UtilityDb().prepare(kRecordStatus)->executeBatch(rows, progress.reporter());
}

void frmGLProcessor::SetCodeStatus(const QString& key, std::int32_t status) {
    CallForCode(kCodeStatus, key, status);
}

void frmGLProcessor::SetCodeStatus_Multi(std::int32_t status) {
    CallForSelectedCodes(kCodeStatus, status,
                         status ? "Setting the active status of %1 codes..."
                                : "Removing the active status from %1 codes...");
}

// Blanks name no code: the server would refuse the call.
bool frmGLProcessor::namesCode(const QString& key) {
    if (!common::TrimBlanks(key).isEmpty()) return true;
    ui::inform("Journal ID / Code Must not be Blank..!", "System Information");
    return false;
}

void frmGLProcessor::CallForCode(const char* procedure, const QString& key, const db::Value& value) {
    if (!namesCode(key)) return;
    ui::BusyPointer busy;
    common::UtilityDb().prepare(procedure)->execute({key.toStdString(), value});
}

// Each selected code with a blank key is told of, in the selection's order, and left out; the
// others go to the server as one batch, in one transaction.
void frmGLProcessor::CallForSelectedCodes(const char* procedure, const db::Value& value, const QString& doing) {
    const int n = GLJCodeList->selectedCount();
    if (n == 0) return;
    const db::RecordSet& codes = GLCode->recordSet();
    const std::size_t journalId = codes.fieldIndex("JournalID");
    db::ParameterRows rows;
    for (int i = 0; i < n; ++i) {
        const QString key = codeKey(codes.value(GLJCodeList->selectedBookmark(i), journalId));
        if (namesCode(key)) rows.push_back({key.toStdString(), value});
    }
    GLCode->moveTo(GLJCodeList->selectedBookmark(n - 1));
    if (rows.empty()) return;
    ui::BusyPointer busy;
    ui::WorkProgress progress(windowTitle(), doing);
    common::UtilityDb().prepare(procedure)->executeBatch(rows, progress.reporter());
}

void frmGLProcessor::UpdateCSI() {
    Update(csi_);
}

void frmGLProcessor::UpdateVendor() {
    Update(vendor_);
}

void frmGLProcessor::UpdateMultiCSI() {
    UpdateMulti(csi_);
}

void frmGLProcessor::UpdateMultiVendor() {
    UpdateMulti(vendor_);
}

void frmGLProcessor::Update(const Assignment& a) {
    const QString key = GLJCodeList->row() >= 0 ? codeKey(GLJCodeList->columnValue(2)) : QString();
    CallForCode(a.procedure, common::TrimBlanks(key), assignedValue(a).toStdString());
}

void frmGLProcessor::UpdateMulti(const Assignment& a) {
    CallForSelectedCodes(a.procedure, assignedValue(a).toStdString(),
                         "Assigning the " + QString(a.what) + " to %1 codes...");
}

QString frmGLProcessor::assignedValue(const Assignment& a) const {
    const QString value = common::TrimBlanks(a.combo->text());
    return value.isEmpty() ? QString(a.blank) : value;
}

void frmGLProcessor::CloseUp(const Assignment& a) {
    const std::optional<std::string> key =
        GLCode->currentRow() >= 0 ? std::optional(GLCode->field("JournalID").toString()) : std::nullopt;
    if (MultiSelMode == 0) {
        if (!differsFromCurrentCode(a)) return;
        Update(a);
        RefreshGLData(0);
        RefreshGLData(1);
        findCode(key);
    } else if (MultiSelMode == 1) {
        UpdateMulti(a);
        RefreshGLData(0);
        RefreshGLData(1);
    }
}

bool frmGLProcessor::differsFromCurrentCode(const Assignment& a) const {
    if (GLCode->currentRow() < 0) return false;
    const db::Value assigned = GLCode->field(a.field);
    if (assigned.isNull()) return false;
    return a.combo->text().compare(QString::fromStdString(assigned.toString()), Qt::CaseInsensitive) != 0;
}

// A sort by the assigned column may have moved the code: its key finds it again.
void frmGLProcessor::findCode(const std::optional<std::string>& key) {
    if (!key || !GLCode->hasRecordSet()) return;
    const db::RecordSet& codes = GLCode->recordSet();
    const std::size_t field = codes.fieldIndex("JournalID");
    for (std::size_t r = 0; r < codes.rowCount(); ++r) {
        if (codes.value(r, field).toString() == *key) {
            GLCode->moveTo(static_cast<ui::DataControl::Bookmark>(r));
            return;
        }
    }
}

// Enter on a text that leads to no entry of the list. An empty text assigns none.
void frmGLProcessor::TypedChoice(const Assignment& a) {
    const QString typed = a.combo->text();
    if (common::TrimBlanks(typed).isEmpty()) {
        CloseUp(a);
        return;
    }
    ui::inform("\"" + typed + "\" is not in the " + a.what + " list. Choose a " + a.what +
                   " from the list, or empty the text to assign none.",
               "System Information");
    a.combo->setText(GLCode->currentRow() >= 0 ? QString::fromStdString(GLCode->field(a.field).toString())
                                               : QString());
}

void frmGLProcessor::SetAPAFilter(std::int32_t filter) {
    ui::BusyPointer busy;
    common::UtilityDb().execute("SPBV_SetGLJQuickFilter " + std::to_string(filter));
}
