#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ui {
class DataControl;
class DataGrid;
class DropDown;
class SettledMoves;
class WindowMemory;
}  // namespace ui

// The group set-up window, "Preparations": the vendor map with its four checks, mapping an AP
// vendor to a Solomon vendor, the AP distribution records not linked yet with sending one to group
// stamping, and mapping a record's invoice to a Solomon invoice.
class frmGrpSetup : public QDialog {
    Q_OBJECT
public:
    explicit frmGrpSetup(QWidget* parent = nullptr);

    // Centres the window, attaches the four data controls to the utility database without rows
    // and sets the window state. Failures pass to the caller.
    void Load();

    // 0 attaches the method's data control to the utility database without rows, 1 loads it;
    // other modes do nothing.
    void RefreshVData(std::int16_t mode, std::int16_t index);
    void RefreshVDrop(std::int16_t mode);
    void RefreshAPData(std::int16_t mode);
    // 1 prepares the invoice choices for the project and vendor on the server and loads them.
    void RefreshInvDrop(std::int16_t mode, const std::string& project, const std::string& vendor);

    // 1 clears the vendor map, 2 maps automatically, 3 maps the AP vendor of the vendor grid's
    // current row to the drop-down's Solomon vendor, 4 records that it has none.
    void MapS4Vendor(std::int16_t mode);
    void SendAP2Stamp();
    void MapS4Invoice();
    void ClearInvoiceMap();

    // The controls, named and indexed as the handlers know them. There is no CmdBtn(9).
    QGroupBox* Frame1 = nullptr;
    std::array<QPushButton*, 12> CmdBtn{};
    QLabel* lblCntDesc = nullptr;
    QLabel* lblVendCount = nullptr;
    std::array<QRadioButton*, 4> VendOpt{};
    ui::DataGrid* VendorGrid = nullptr;
    ui::DataControl* VendDCtrl = nullptr;
    QCheckBox* VMapOpt = nullptr;
    QGroupBox* VDropFrame = nullptr;
    ui::DropDown* VDropCombo = nullptr;
    ui::DataControl* VDropData = nullptr;
    ui::DataGrid* APDGrid = nullptr;
    ui::DataControl* APLogData = nullptr;
    QLabel* lblAPDist = nullptr;
    QLabel* lblAPCount = nullptr;
    QLabel* lblRDescr = nullptr;
    QLabel* lblRecordID = nullptr;
    QCheckBox* ChkSortDirect = nullptr;
    ui::DropDown* InvoiceCombo = nullptr;
    ui::DataControl* InvoiceDropData = nullptr;

public slots:
    // Only "Close" closes the window: not Escape, nor the window system.
    void reject() override;

private:
    // An AP record as its invoice choices were prepared for it.
    struct ApRecordKey {
        std::int64_t id;
        std::string project, vendor;
        friend bool operator==(const ApRecordKey&, const ApRecordKey&) = default;
    };

    void buildControls();
    void buildVendorControls();
    void buildApControls();
    void arrangeControls();
    void connectHandlers();

    void Form_Activate();
    void CmdBtn_Click(int index);
    void VendOpt_Click(int index);
    void VendorGrid_HeadClick(int column);
    void ChkSortDirect_Click(bool checked);
    void VMapOpt_Click(bool checked);
    void MapSolomonVendor();
    void ChangeVendorMap(std::int16_t mode, const QString& prompt);
    void APDGrid_HeadClick(int column);
    void APDGrid_RowColChange();
    void prepareCurrentChoices();
    void SendToGroupStamping();

    void prepareInvoiceChoices(std::int16_t mode, const std::string& project, const std::string& vendor,
                               const std::optional<ApRecordKey>& record);
    std::optional<ApRecordKey> currentApRecord() const;
    void reloadApDataAt(std::int64_t recordId);

    // Window state, as the methods of the window read and set it.
    std::array<std::string, 4> VendSelect, VendCount;
    std::array<QString, 4> VendCaption;
    std::int16_t VendView = 0;
    std::string VendOrder, VendDirection;
    std::string APSelect, APCount, APOrder, APDirection;
    std::string S4VendSelect, S4VendOrder;
    std::string InvSelect;

    // The header clicked last in each grid, for its sort mark.
    int vendSortColumn_ = -1;
    int apSortColumn_ = -1;
    // The record the invoice choices were prepared for; none for the placeholders.
    std::optional<ApRecordKey> preparedFor_;
    // Counts preparations, so that one overtaken while events ran leaves the choices to the later one.
    std::uint64_t invoiceSerial_ = 0;
    // Prepares the current record's choices once the moves have come to rest.
    ui::SettledMoves* choicesDue_ = nullptr;
    ui::WindowMemory* memory_ = nullptr;
    bool closing_ = false;
};
