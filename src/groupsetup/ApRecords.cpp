// The AP distribution records of the group set-up window that are not linked yet: their list,
// sending one to group stamping, and mapping a record's invoice to a Solomon invoice.
#include "common/Common.h"
#include "common/Period.h"
#include "db/SqlText.h"
#include "groupsetup/ListParts.h"
#include "groupsetup/frmGrpSetup.h"
#include "ui/BusyPointer.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/DropDown.h"
#include "ui/SettledMoves.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr const char* kNoProject = "XXXXXX";
constexpr const char* kNoVendor = "XXXXX";

QString recordName(std::int64_t id) {
    return "Record ID " + QString::number(id) + ": ";
}

}  // namespace

void frmGrpSetup::RefreshAPData(std::int16_t mode) {
    ui::BusyPointer busy;
    switch (mode) {
        case 0: groupsetup::connectToUtility(*APLogData); break;
        case 1: {
            if (groupsetup::trimmed(APOrder).empty()) APDirection.clear();
            db::RecordSet list = common::UtilityDb().openRecordSet(APSelect + APOrder + APDirection);
            const db::RecordSet count = common::UtilityDb().openRecordSet(APCount);
            // No record is current until the user moves onto one; the choices and "Send To Grp
            // Stamp" follow.
            APLogData->setRecordSet(std::move(list), ui::DataControl::Start::NoRecord);
            lblAPCount->setText(groupsetup::firstCount(count));
            groupsetup::showSortMark(*APDGrid, apSortColumn_, APOrder, APDirection);
            ui::Dialogs::instance().processEvents();
            break;
        }
        default: break;
    }
}

void frmGrpSetup::APDGrid_HeadClick(int column) {
    APOrder = " ORDER BY [" + APDGrid->columnName(column).toStdString() + "] ";
    apSortColumn_ = column;
    ui::Dialogs::instance().processEvents();
    RefreshAPData(1);
}

std::optional<frmGrpSetup::ApRecordKey> frmGrpSetup::currentApRecord() const {
    if (APLogData->currentRow() < 0) return std::nullopt;
    const auto text = [this](const char* field) {
        return groupsetup::trimmed(APLogData->field(field).toString());
    };
    return ApRecordKey{APLogData->field("RECORDID").integer(), text("Project"), text("SVendor")};
}

// Runs each time the current record changes, also to none. A record's own choices are prepared
// once the moves come to rest: an arrow key held down passes over the records between at the
// speed of the keyboard. The choices shown before are another record's
// meanwhile, and nothing is mapped from them.
void frmGrpSetup::APDGrid_RowColChange() {
    const std::optional<ApRecordKey> record = currentApRecord();
    if (!record) {
        choicesDue_->cancel();
        CmdBtn[3]->setEnabled(false);
        // The choices of the record left behind go with it; nothing is asked of the server.
        prepareInvoiceChoices(0, kNoProject, kNoVendor, std::nullopt);
        return;
    }
    CmdBtn[3]->setEnabled(common::ZeroPrefixedLong(APLogData->field("Switch")) == 2);
    if (record == preparedFor_) return;
    // A preparation letting events run gives way.
    ++invoiceSerial_;
    preparedFor_.reset();
    InvoiceCombo->setText({});
    choicesDue_->moved();
}

void frmGrpSetup::prepareCurrentChoices() {
    const std::optional<ApRecordKey> record = currentApRecord();
    if (record && record != preparedFor_) prepareInvoiceChoices(1, record->project, record->vendor, record);
}

void frmGrpSetup::SendToGroupStamping() {
    const std::optional<ApRecordKey> record = currentApRecord();
    if (!record) return;
    if (!common::ConfirmAction(recordName(record->id) + "Prepare This Transaction for Group Stamping?"))
        return;
    SendAP2Stamp();
    RefreshAPData(1);
    ui::Dialogs::instance().processEvents();
}

void frmGrpSetup::SendAP2Stamp() {
    const std::string id = std::to_string(APLogData->field("RECORDID").integer());
    ui::BusyPointer busy;
    common::UtilityDb().execute("SPBV_SwitchGroupItems 4," + id + ",'*'");
}

void frmGrpSetup::RefreshInvDrop(std::int16_t mode, const std::string& project, const std::string& vendor) {
    prepareInvoiceChoices(mode, project, vendor, std::nullopt);
}

void frmGrpSetup::prepareInvoiceChoices(std::int16_t mode, const std::string& project,
                                        const std::string& vendor, const std::optional<ApRecordKey>& record) {
    const std::uint64_t serial = ++invoiceSerial_;
    preparedFor_.reset();
    InvSelect = "SELECT * From InvoiceChoice";
    const std::string prepare =
        "SPBV_GetInvoiceMapping " + db::quoteText(project) + "," + db::quoteText(vendor);
    InvoiceCombo->setText({});
    ui::BusyPointer busy;
    ui::Dialogs& dialogs = ui::Dialogs::instance();
    switch (mode) {
        case 0: groupsetup::connectToUtility(*InvoiceDropData); break;
        case 1:
            common::UtilityConnection().execute(prepare);
            // A move made while events run prepares the next record's choices itself: the server
            // then holds those, and this preparation gives way.
            dialogs.processEvents();
            if (serial != invoiceSerial_) return;
            InvoiceDropData->setRecordSet(common::UtilityDb().openRecordSet(InvSelect));
            dialogs.processEvents();
            if (serial != invoiceSerial_) return;
            preparedFor_ = record;
            break;
        default: break;
    }
}

void frmGrpSetup::MapS4Invoice() {
    const std::optional<ApRecordKey> record = currentApRecord();
    if (!record) {
        ui::inform("Select the AP record whose invoice is to be mapped first.", "Invalid Selection");
        APDGrid->setFocus();
        return;
    }
    const QString current =
        common::TrimBlanks(QString::fromStdString(APLogData->field("Clean_Invoice").toString()));
    const QString choice = common::TrimBlanks(InvoiceCombo->text());
    if (choice.isEmpty()) {
        ui::inform("Invoice Map Cannot Be Blank !", "Invalid Selection");
        return;
    }
    // The choices offered are those of the record they were prepared for, and no other.
    if (preparedFor_ != record) {
        ui::inform("The invoice choices shown were not prepared for record ID " +
                       QString::number(record->id) + ". Move to the record again to see its own choices.",
                   "Invalid Selection");
        return;
    }
    if (!common::ConfirmAction(recordName(record->id) + "Map Invoice (" + current + ") To (" + choice +
                               ")! Are You Sure?"))
        return;
    {
        ui::BusyPointer busy;
        common::UtilityDb().execute("SPBV_SetInvoiceMapping " + std::to_string(record->id) + "," +
                                    db::quoteText(choice.toStdString()));
    }
    reloadApDataAt(record->id);
}

void frmGrpSetup::ClearInvoiceMap() {
    if (!common::ConfirmAction("Clear Invoice Mapping! Not Reversible! Are You Sure?")) return;
    const std::optional<ApRecordKey> record = currentApRecord();
    {
        ui::BusyPointer busy;
        common::UtilityDb().execute("SPBV_UpdateInvoiceMap");
    }
    if (record)
        reloadApDataAt(record->id);
    else
        RefreshAPData(1);
}

// The records show their new invoices and states; the user stays on the record worked on, whose
// choices come at once: no moves are to follow.
void frmGrpSetup::reloadApDataAt(std::int64_t recordId) {
    RefreshAPData(1);
    groupsetup::moveToRecord(*APDGrid, "RECORDID", db::Value(recordId));
    prepareCurrentChoices();
}
