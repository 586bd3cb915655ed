// The vendor map of the group set-up window: its four views, their order, the map's maintenance,
// and mapping an AP vendor to a Solomon vendor.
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

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

void frmGrpSetup::RefreshVData(std::int16_t mode, std::int16_t index) {
    ui::BusyPointer busy;
    switch (mode) {
        case 0: groupsetup::connectToUtility(*VendDCtrl); break;
        case 1: {
            const auto view = static_cast<std::size_t>(index);
            if (groupsetup::trimmed(VendOrder).empty()) VendDirection.clear();
            db::RecordSet list =
                common::UtilityDb().openRecordSet(VendSelect.at(view) + VendOrder + VendDirection);
            const db::RecordSet count = common::UtilityDb().openRecordSet(VendCount.at(view));
            // No vendor is current until the user picks one: a mapping never takes a row unseen.
            VendDCtrl->setRecordSet(std::move(list), ui::DataControl::Start::NoRecord);
            VendorGrid->setCaption(VendCaption.at(view));
            VendView = index;
            VendOpt.at(view)->setChecked(true);
            lblVendCount->setText(groupsetup::firstCount(count));
            groupsetup::showSortMark(*VendorGrid, vendSortColumn_, VendOrder, VendDirection);
            ui::Dialogs::instance().processEvents();
            break;
        }
        default: break;
    }
}

void frmGrpSetup::VendOpt_Click(int index) {
    RefreshVData(1, static_cast<std::int16_t>(index));
}

void frmGrpSetup::VendorGrid_HeadClick(int column) {
    VendOrder = " ORDER BY [" + VendorGrid->columnName(column).toStdString() + "] ";
    vendSortColumn_ = column;
    ui::Dialogs::instance().processEvents();
    RefreshVData(1, VendView);
}

void frmGrpSetup::ChkSortDirect_Click(bool checked) {
    VendDirection = APDirection = checked ? " DESC " : " ASC ";
}

void frmGrpSetup::MapS4Vendor(std::int16_t mode) {
    if (mode < 1 || mode > 4) return;
    // Clearing and updating the whole map take neither text: they work on an empty view too.
    std::string apVendor, solomonVendor;
    if (mode >= 3) apVendor = groupsetup::trimmed(VendorGrid->columnValue(2).toString());
    if (mode == 3) solomonVendor = groupsetup::trimmed(VDropCombo->columnValue(1).toString());
    const std::string statement = "SPBV_UpdateVendorMap " + std::to_string(mode) + "," +
                                  db::quoteText(apVendor) + "," + db::quoteText(solomonVendor);
    ui::BusyPointer busy;
    common::UtilityDb().execute(statement);
}

void frmGrpSetup::ChangeVendorMap(std::int16_t mode, const QString& prompt) {
    if (!common::ConfirmAction(prompt)) return;
    MapS4Vendor(mode);
    RefreshVData(1, VendView);
}

void frmGrpSetup::RefreshVDrop(std::int16_t mode) {
    ui::BusyPointer busy;
    switch (mode) {
        case 0: groupsetup::connectToUtility(*VDropData); break;
        case 1:
            VDropData->setRecordSet(common::UtilityDb().openRecordSet(S4VendSelect + S4VendOrder));
            ui::Dialogs::instance().processEvents();
            break;
        default: break;
    }
}

void frmGrpSetup::VMapOpt_Click(bool checked) {
    VDropFrame->setVisible(checked);
    VDropFrame->repaint();
}

// The mode and the vendor come from one row of the drop-down, the one its text names: an empty
// text records that the AP vendor has no Solomon vendor, and a text naming no listed vendor is
// refused rather than mapped to a vendor the user never saw.
void frmGrpSetup::MapSolomonVendor() {
    if (VendDCtrl->currentRow() < 0) {
        ui::inform("Select the AP vendor to map in the vendor list first.", "Invalid Selection");
        VendorGrid->setFocus();
        return;
    }
    const QString text = common::TrimBlanks(VDropCombo->text());
    if (!text.isEmpty() && !VDropCombo->textMatchesRow()) {
        ui::inform("No Solomon vendor in the list is named \"" + text + "\". Choose one from the list.",
                   "Invalid Selection");
        VDropCombo->setFocus();
        return;
    }
    const db::Value apVendor = VendDCtrl->field("AP_VendorShortID");
    MapS4Vendor(text.isEmpty() ? 4 : 3);
    RefreshVData(1, VendView);
    // Where the view still lists the vendor, its new pairing shows on the current row.
    groupsetup::moveToRecord(*VendorGrid, "AP_VendorShortID", apVendor);
}
