/*
 * Builds and runs the group set-up dialog: a vendor map grid with four views, a Solomon vendor
 * drop-down, the unlinked AP record grid and a Solomon invoice drop-down, each grid or drop-down
 * fed by its own data control. The constructor builds the controls, lays them out and connects
 * their handlers; Load must then attach every control to the utility database, still without rows,
 * and set the statements that each later activation runs to fill the lists. Buttons are addressed
 * by index, and CmdBtn_Click dispatches on it. The window closes only through the Close button,
 * which sets closing_ before reject passes through.
 */
#include "groupsetup/frmGrpSetup.h"

#include "common/WindowMenus.h"
#include "groupsetup/ListParts.h"
#include "ui/ActionGuard.h"
#include "ui/BoundField.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/DropDown.h"
#include "ui/FormActivation.h"
#include "ui/GridView.h"
#include "ui/SettledMoves.h"
#include "ui/WindowLook.h"
#include "ui/WindowMemory.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Captions as the user reads them; the mnemonic marks only underline a letter.
constexpr const char* kButtons[] = {"Cl&ose",
                                    "Vendor &Data Refresh",
                                    "&AP Data Refresh",
                                    "Send &To Grp Stamp",
                                    "C&lear Vendor Map",
                                    "&Update Vendor Map",
                                    "AP &Exception Report",
                                    "Vendor Map &Report",
                                    "&Map This Solomon Vendor to Selcted AP Vendor -->",
                                    nullptr,
                                    "Map to Solomon In&voice  -->",
                                    "Clear All Invoice Ma&pping"};
// Each view caption shares its index with VendOpt and with the entries of VendSelect, VendCount
// and VendCaption that Load sets, so the four must keep the same order.
constexpr const char* kViews[] = {"&Full Vendor Map", "Chec&k For Missing Vendor ID/Name ",
                                  "Check For  Difference in Vendor &ID ",
                                  "Check For  Difference in Vendor &Name "};

// The figures beside their captions, in light yellow.
QLabel* figure(QWidget* parent, ui::LabelLook look, const QString& name) {
    QLabel* l = ui::label(parent, QString(), look, name);
    ui::setGround(*l, QPalette::Window, ui::Ground::LightYellow);
    l->setMinimumWidth(70);
    return l;
}

}  // namespace

// No close button: Close is the way out.
frmGrpSetup::frmGrpSetup(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint) {
    // The window memory has to exist before the controls are built, since the builders register
    // both grids with it and arrangeControls hands it to the window menus; handlers are connected
    // last, once every control they touch exists.
    setWindowTitle("Group Setup Information");
    ui::applyWindowLook(*this);
    memory_ = new ui::WindowMemory(*this, "frmGrpSetup", QSize(1100, 800));
    buildControls();
    arrangeControls();
    connectHandlers();
}

void frmGrpSetup::buildControls() {
    // Slot 9 of kButtons is null, so CmdBtn[9] stays null and later loops skip it. Auto-default is
    // off so that pressing Enter does not fire whichever button holds the focus.
    for (int i = 0; i < 12; ++i) {
        if (!kButtons[i]) continue;
        CmdBtn[i] = new QPushButton(kButtons[i], this);
        CmdBtn[i]->setObjectName(QString("CmdBtn(%1)").arg(i));
        CmdBtn[i]->setAutoDefault(false);
    }
    buildVendorControls();
    buildApControls();
}

void frmGrpSetup::buildVendorControls() {
    Frame1 = ui::frame(this, "Vendor Status Check", "Frame1");
    Frame1->setFlat(true);
    // These four buttons were created on the dialog; they move into the frame so that
    // arrangeControls can place them in the frame's own layout.
    for (QPushButton* b : {CmdBtn[4], CmdBtn[5], CmdBtn[6], CmdBtn[7]}) b->setParent(Frame1);
    lblCntDesc = ui::label(Frame1, "Number Of Vendor Items", ui::LabelLook::Caption, "lblCntDesc");
    lblVendCount = figure(Frame1, ui::LabelLook::Count, "lblVendCount");
    lblVendCount->setAccessibleName(lblCntDesc->text());
    for (int i = 0; i < 4; ++i) {
        VendOpt[i] = new QRadioButton(kViews[i], Frame1);
        VendOpt[i]->setObjectName(QString("VendOpt(%1)").arg(i));
    }
    // View 0 starts checked, matching the VendView of 0 that Load sets.
    VendOpt[0]->setChecked(true);

    VendDCtrl = new ui::DataControl(this);
    VendDCtrl->setObjectName("VendDCtrl");
    VendDCtrl->setCaption("Data1");
    VendorGrid = new ui::DataGrid(Frame1);
    VendorGrid->setObjectName("VendorGrid");
    VendorGrid->setListName("Vendor Map");
    VendorGrid->setRowSelection(ui::RowSelection::One);
    // AP_VendorShortID must stay the third column: MapS4Vendor reads the AP vendor as column value
    // 2, so moving a column would map the wrong field.
    VendorGrid->setColumns({{"AP Vendor Name", "AP_VendorName", 250},
                            {"AP Vendor ID", "AP_VendorID", 100},
                            {"AP Vendor Short-ID", "AP_VendorShortID", 130},
                            {"Sol4 Vendor Name", "Sol4_VendorName", 250},
                            {"Sol4 Vendor ID", "Sol4_VendorID", 110}});
    VendorGrid->setDataSource(VendDCtrl);
    memory_->remember(*VendorGrid);

    VMapOpt = new QCheckBox("Map &S4 Vendor", this);
    VMapOpt->setObjectName("VMapOpt");
    VDropFrame = ui::frame(this, QString(), "VDropFrame");
    // The frame stays hidden until the Map S4 Vendor box is ticked.
    VDropFrame->hide();
    CmdBtn[8]->setParent(VDropFrame);
    VDropData = new ui::DataControl(this);
    VDropData->setObjectName("VDropData");
    VDropData->setCaption("VDropData");
    VDropCombo = new ui::DropDown(VDropFrame);
    VDropCombo->setObjectName("VDropCombo");
    // Vendor must stay the second column: MapS4Vendor takes the Solomon vendor as column value 1.
    // The text field, Name, is what textMatchesRow checks the typed text against.
    VDropCombo->setColumns({{"Name", "Name", 260}, {"Vendor", "Vendor", 90}});
    VDropCombo->setTextField("Name");
    VDropCombo->setListSource(VDropData);
    VDropCombo->setMinimumWidth(260);
    groupsetup::nameDropDown(*VDropCombo, "Solomon Vendors");
}

void frmGrpSetup::buildApControls() {
    APLogData = new ui::DataControl(this);
    APLogData->setObjectName("APLogData");
    APLogData->setCaption("Data1");
    APDGrid = new ui::DataGrid(this);
    APDGrid->setObjectName("APDGrid");
    APDGrid->setCaption("AP Distribution Exception Log");
    APDGrid->setRowSelection(ui::RowSelection::One);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    // The Switch column's value decides whether Send To Grp Stamp is enabled on the current
    // record, and Clean_Invoice is the current mapping that MapS4Invoice quotes in its
    // confirmation.
    APDGrid->setColumns({{"Account", "Account", 80},
                         {"Acctg Date", "Acctg Date", 85, "mm/dd/yyyy", centre},
                         {"Date", "Date", 85, "mm/dd/yyyy", centre},
                         {"Date1", "Date1", 85, "mm/dd/yyyy", centre},
                         {"DeptID", "DeptID", 60},
                         {"Descr", "Descr", 220},
                         {"Fund", "Fund", 50},
                         {"Invoice", "Invoice", 110},
                         {"Invoice Mapped", "Clean_Invoice", 110},
                         {"Item", "Item", 70},
                         {"Journal ID", "Journal ID", 90},
                         {"Line", "Line", 45, QString(), right},
                         {"Line #", "Line #", 50, QString(), right},
                         {"Name", "Name", 200},
                         {"PO", "PO", 90},
                         {"Project", "Project", 70},
                         {"Quantity", "Quantity", 70, QString(), right},
                         {"Sum Amount", "Sum Amount", 110, "Currency", right},
                         {"UOM", "UOM", 45},
                         {"Vendor", "Vendor", 80},
                         {"Voucher", "Voucher", 85},
                         {"Mark", "Mark", 45},
                         {"Match_LVL", "Match_LVL", 75, QString(), right},
                         {"Switch", "Switch", 55, QString(), right},
                         {"TransactionGroup", "RecordID", 115, QString(), right}});
    APDGrid->setDataSource(APLogData);
    memory_->remember(*APDGrid);

    lblAPDist = ui::label(this, "Number Of AP Records ", ui::LabelLook::Caption, "lblAPDist");
    lblAPCount = figure(this, ui::LabelLook::Count, "lblAPCount");
    lblAPCount->setAccessibleName(lblAPDist->text().trimmed());
    lblRDescr = ui::label(this, "ID", ui::LabelLook::Caption, "lblRDescr");
    lblRecordID = figure(this, ui::LabelLook::Count, "lblRecordID");
    lblRecordID->setAccessibleName(lblRDescr->text());
    // The label follows the RecordID of APLogData's current record, without any handler updating
    // it.
    new ui::BoundField(lblRecordID, APLogData, QString("RecordID"));
    // The button stays disabled until a record whose Switch is 2 becomes current.
    CmdBtn[3]->setEnabled(false);
    ChkSortDirect = new QCheckBox("Sort Descendin&g", this);
    ChkSortDirect->setObjectName("ChkSortDirect");

    InvoiceDropData = new ui::DataControl(this);
    InvoiceDropData->setObjectName("InvoiceDropData");
    InvoiceDropData->setCaption("InvoiceDropData");
    InvoiceCombo = new ui::DropDown(this);
    InvoiceCombo->setObjectName("InvoiceCombo");
    InvoiceCombo->setColumns({{"Solomon Invoice", "InvoiceToMap", 120},
                              {"Global Project", "GlobalProject", 100},
                              {"Vendor Name", "VendorName", 220},
                              {"PERIOD", "PERIOD", 60},
                              {"Amount", "Amount", 110, "Currency", right}});
    // The text taken from the InvoiceToMap column is the value MapS4Invoice sends as the mapping.
    InvoiceCombo->setTextField("InvoiceToMap");
    InvoiceCombo->setListSource(InvoiceDropData);
    InvoiceCombo->setMinimumWidth(200);
    groupsetup::nameDropDown(*InvoiceCombo, "Solomon Invoices");
}

void frmGrpSetup::arrangeControls() {
    auto* views = new QVBoxLayout;
    for (QRadioButton* o : VendOpt) views->addWidget(o);
    auto* tools = new QGridLayout;
    tools->addWidget(lblCntDesc, 0, 0);
    tools->addWidget(lblVendCount, 0, 1);
    tools->addWidget(CmdBtn[4], 1, 0);
    tools->addWidget(CmdBtn[5], 1, 1);
    tools->addWidget(CmdBtn[7], 2, 0);
    tools->addWidget(CmdBtn[6], 2, 1);
    auto* checks = new QHBoxLayout;
    checks->addLayout(views);
    checks->addStretch();
    checks->addLayout(tools);
    auto* vendors = new QVBoxLayout(Frame1);
    vendors->addLayout(checks);
    vendors->addWidget(VendorGrid, 1);

    auto* drop = new QHBoxLayout(VDropFrame);
    drop->setContentsMargins(4, 2, 4, 2);
    drop->addWidget(CmdBtn[8]);
    drop->addWidget(VDropCombo, 1);
    auto* mapping = new QHBoxLayout;
    mapping->addWidget(VMapOpt);
    mapping->addWidget(VDropFrame, 1);
    mapping->addStretch();
    mapping->addWidget(CmdBtn[1]);

    auto* records = new QHBoxLayout;
    records->addWidget(lblAPDist);
    records->addWidget(lblAPCount);
    records->addSpacing(12);
    records->addWidget(lblRDescr);
    records->addWidget(lblRecordID);
    records->addSpacing(12);
    records->addWidget(CmdBtn[3]);
    records->addWidget(CmdBtn[2]);
    records->addStretch();
    records->addWidget(ChkSortDirect);

    auto* invoices = new QHBoxLayout;
    invoices->addWidget(CmdBtn[11]);
    invoices->addSpacing(12);
    invoices->addWidget(CmdBtn[10]);
    invoices->addWidget(InvoiceCombo, 1);
    invoices->addSpacing(24);
    invoices->addWidget(CmdBtn[0]);

    auto* menus = new QMenuBar(this);
    common::addWindowMenus(*menus, *this, *memory_);
    auto* window = new QVBoxLayout(this);
    window->setMenuBar(menus);
    // Both grids take stretch factor 5, so they share any extra height equally; the rows of
    // controls between them keep their natural height.
    window->addWidget(Frame1, 5);
    window->addLayout(mapping);
    window->addWidget(APDGrid, 5);
    window->addLayout(records);
    window->addLayout(invoices);

    // The tab order follows the layout, top to bottom and left to right.
    QWidget* order[] = {VendOpt[0], VendOpt[1],   VendOpt[2], VendOpt[3], CmdBtn[4],     CmdBtn[5],
                        CmdBtn[7],  CmdBtn[6],    VendorGrid, VMapOpt,    CmdBtn[8],     VDropCombo,
                        CmdBtn[1],  APDGrid,      CmdBtn[3],  CmdBtn[2],  ChkSortDirect, CmdBtn[11],
                        CmdBtn[10], InvoiceCombo, CmdBtn[0]};
    // Each widget is chained after the one before it, giving one pass through the array in order.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void frmGrpSetup::connectHandlers() {
    // A button exists only where its caption is non-null, so the caption captured for ui::guarded
    // is never null.
    for (int i = 0; i < 12; ++i) {
        if (!CmdBtn[i]) continue;
        connect(CmdBtn[i], &QPushButton::clicked, this,
                [this, i] { ui::guarded(kButtons[i], [this, i] { CmdBtn_Click(i); }); });
    }
    for (int i = 0; i < 4; ++i)
        connect(VendOpt[i], &QRadioButton::clicked, this,
                [this, i] { ui::guarded(kViews[i], [this, i] { VendOpt_Click(i); }); });
    connect(VendorGrid, &ui::DataGrid::headerClicked, this,
            [this](int c) { ui::guarded("Sort", [this, c] { VendorGrid_HeadClick(c); }); });
    connect(APDGrid, &ui::DataGrid::headerClicked, this,
            [this](int c) { ui::guarded("Sort", [this, c] { APDGrid_HeadClick(c); }); });
    // Ticking the box only sets the direction text; the lists show it at their next refresh.
    connect(ChkSortDirect, &QCheckBox::clicked, this, &frmGrpSetup::ChkSortDirect_Click);
    connect(VMapOpt, &QCheckBox::clicked, this, &frmGrpSetup::VMapOpt_Click);
    // The record changes, not every cell move: the choices belong to a record.
    connect(APLogData, &ui::DataControl::currentChanged, this,
            [this] { ui::guarded("Invoice Choices", [this] { APDGrid_RowColChange(); }); });
    // Invoice choices are prepared here only once moves on the grid come to rest;
    // APDGrid_RowColChange tells it of each move and cancels it when no record is current.
    choicesDue_ = new ui::SettledMoves(
        APDGrid->view(), [this] { ui::guarded("Invoice Choices", [this] { prepareCurrentChoices(); }); }, this);
    // Each activation runs Form_Activate, which reloads every list.
    auto* activation = new ui::FormActivation(this);
    connect(activation, &ui::FormActivation::activated, this,
            [this] { ui::guarded(windowTitle(), [this] { Form_Activate(); }); });
}

// Each mode 0 call only connects its control; the project and vendor passed to RefreshInvDrop go
// unused in that mode. The statements are set afterwards, since these calls do not read them, but
// every mode 1 refresh does.
void frmGrpSetup::Load() {
    memory_->place();
    RefreshVData(0, 0);
    RefreshAPData(0);
    RefreshVDrop(0);
    RefreshInvDrop(0, "XXXXXX", "XXXXX");
    // The four vendor statements, their counts and the captions share indexes with kViews; for
    // example, view 1 lists only vendors whose Sol4_VendorID is '00000'.
    VendSelect = {"SELECT * FROM VW_MasterVendorMap ",
                  "SELECT * FROM VW_MasterVendorMap WHERE Sol4_VendorID = '00000' ",
                  "SELECT * FROM VW_MasterVendorMap WHERE AP_VendorShortID <> Sol4_VendorID ",
                  "SELECT * FROM VW_MasterVendorMap WHERE AP_VendorName <> Sol4_VendorName "};
    VendCount = {"SELECT Count(*) FROM VW_MasterVendorMap ",
                 "SELECT Count(*) FROM VW_MasterVendorMap WHERE Sol4_VendorID = '00000' ",
                 "SELECT Count(*) FROM VW_MasterVendorMap WHERE AP_VendorShortID <> Sol4_VendorID ",
                 "SELECT Count(*) FROM VW_MasterVendorMap WHERE AP_VendorName <> Sol4_VendorName "};
    VendCaption = {"Full Vendor Map Listing", "Vendor ID/Name is Missing", "Vendor ID is Different",
                   "Vendor Name is Different"};
    VendView = 0;
    APSelect = "SELECT * FROM  VW_APDistUnlinked  ";
    APCount = "SELECT COUNT(*) FROM  VW_APDistUnlinked  ";
    S4VendSelect = "SELECT * FROM VW_S4VendorList ";
    S4VendOrder = " ORDER BY [NAME] ";
    InvSelect = "SELECT * From InvoiceChoice";
    // With no ORDER BY, the refreshes also drop the direction and showSortMark shows no mark.
    VendOrder.clear();
    VendDirection.clear();
    APOrder.clear();
    APDirection.clear();
}

// Each activation reloads from view 0, not from VendView, and prepares invoice choices for no
// record, so MapS4Invoice refuses until the user moves onto a record and its own choices settle.
void frmGrpSetup::Form_Activate() {
    RefreshVDrop(1);
    RefreshVData(1, 0);
    RefreshAPData(1);
    RefreshInvDrop(1, "XXXXXX", "XXXXX");
}

// Index 9 has no button and falls to the default, as does any index beyond 11.
void frmGrpSetup::CmdBtn_Click(int index) {
    switch (index) {
        case 0:
            // Setting the flag first lets the overridden reject pass the close through.
            closing_ = true;
            QDialog::reject();
            break;
        case 1:
            // The Solomon vendor drop-down is reloaded along with the vendor list, in the current
            // view.
            RefreshVDrop(1);
            RefreshVData(1, VendView);
            break;
        case 2: RefreshAPData(1); break;
        case 3: SendToGroupStamping(); break;
        case 4: ChangeVendorMap(1, "Clear Vendor Map! Not Reversible! Are You Sure?"); break;
        case 5: ChangeVendorMap(2, "Update Vendor Map! Are You Sure?"); break;
        case 6: APDGrid->print(); break;
        case 7: VendorGrid->print(); break;
        case 8: MapSolomonVendor(); break;
        case 10: MapS4Invoice(); break;
        case 11: ClearInvoiceMap(); break;
        default: break;
    }
}

// QDialog calls reject on Escape as well; without the flag set by the Close button, the call is
// ignored and the window stays open.
void frmGrpSetup::reject() {
    if (closing_) QDialog::reject();
}
