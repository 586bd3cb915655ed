/*
 * Builds and runs the GL journal window: a records grid and a codes grid, each fed by a
 * DataControl on the utility database, with status buttons per list, sort controls, CSI and vendor
 * drop lists and a panel of totals read from a stats source. The constructor must create the
 * window memory before the controls, build every control before laying them out, and wire the
 * handlers last. Load sets the query state, then calls RefreshGLData with mode 0 and then mode 1,
 * and several buttons and checkboxes change that state and read again the same way. Each statement
 * is a select, a bracketed ORDER BY field and a direction joined as text, and the grids' sort
 * marks are parsed back from the statements last shown.
 */
#include "glprocessor/frmGLProcessor.h"

#include "common/Common.h"
#include "common/WindowMenus.h"
#include "ui/ActionGuard.h"
#include "ui/BoundField.h"
#include "ui/BusyPointer.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/DropDown.h"
#include "ui/FormActivation.h"
#include "ui/Formats.h"
#include "ui/GridView.h"
#include "ui/WindowLook.h"
#include "ui/WindowMemory.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// Captions as the user reads them; '&' marks the key that reaches the control with Alt.
constexpr const char* kButtons[] = {
    "&Close",          "&Set Selected",   "Re&fresh",         "S&et Selected",
    "&Refresh ",       "E&xclude APA",    "&Include APA",     "Create Solomon &Batch From Selected Records ",
    "UnSet Se&lected", "UnSet Selecte&d", "Set &All Records", "Se&t All Records",
    "&UnSet All",      "U&nSet All "};
// What each button does, for assistive tools: several captions are shared by the two lists.
constexpr const char* kButtonRoles[] = {"Closes the window",
                                        "Sets the selected journal records active",
                                        "Reads the lists again",
                                        "Sets the selected codes active",
                                        "Reads the lists again",
                                        "Leaves APA entries out of the journal data",
                                        "Takes APA entries into the journal data",
                                        "Creates the Solomon GL journal batch",
                                        "Removes the active status of the selected journal records",
                                        "Removes the active status of the selected codes",
                                        "Sets all journal records active",
                                        "Sets all codes active",
                                        "Removes the active status of all journal records",
                                        "Removes the active status of all codes"};

// The buttons of each frame, in the order they stand.
constexpr int kRecordButtons[] = {10, 12, 1, 8, 2};
// Position for position the codes' row mirrors the records' row: set all, unset all, set selected,
// unset selected, refresh; an index is also the number CmdBtn_Click switches on, so both arrays
// must stay in step with kButtons and kButtonRoles.
constexpr int kCodeButtons[] = {11, 13, 3, 9, 4};

// One grid column as declared here; the format and alignment default to none and left, so most
// entries give only caption, field and width.
struct Column {
    const char* caption;
    const char* field;
    int width;
    const char* format = "";
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;

// A column's name is what HeadClick puts between the brackets of an ORDER BY and what showOrderOf
// matches against the parsed field, so a column renamed here changes the SQL a heading click
// sends.
const Column kRecordColumns[] = {{"Active ", "StatusMark", 50, "", kCentre},
                                 {"Excel Row", "ExcelRow", 70, "", kRight},
                                 {"Journal Date", "JournalDate", 100, "", kCentre},
                                 {"Journal ID", "JournalID", 100},
                                 {"Seq", "Seq", 50, "", kRight},
                                 {"Line", "Line", 45, "", kRight},
                                 {"Account", "Account", 80},
                                 {"Fund", "Fund", 55},
                                 {"Department", "Department", 85},
                                 {"Project", "Project", 100},
                                 {"Debit", "Debit", 120, "Currency", kRight},
                                 {"Credit", "Credit", 120, "Currency", kRight}};
const Column kCodeColumns[] = {{"Active ", "ActiveStatus", 50, "", kCentre},
                               {"Code", "Code", 50},
                               {"Journal ID", "JournalID", 100},
                               {"CSI", "CSI", 80},
                               {"Vendor ID", "VendId", 80},
                               {"Debit", "Debit", 115, "Currency", kRight},
                               {"Credit", "Credit", 115, "Currency", kRight}};

// Copies the half-open range [first, last) in order, so std::begin and std::end of one table give
// every column of that grid.
std::vector<ui::GridColumn> gridColumns(const Column* first, const Column* last) {
    std::vector<ui::GridColumn> columns;
    for (const Column* c = first; c != last; ++c)
        columns.emplace_back(c->caption, c->field, c->width, c->format, c->alignment);
    return columns;
}

// The field between the brackets of an order clause ("ORDER BY [Code] ").
QString orderField(const std::string& statement) {
    // rfind takes the last bracket pair, the ORDER BY one. Example: "SELECT * FROM GLJ_CodeLookup
    // ORDER BY [CODE] ASC" gives CODE; no brackets, or a ']' before the last '[', gives an empty
    // field.
    const auto open = statement.rfind('[');
    const auto close = statement.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    return QString::fromStdString(statement.substr(open + 1, close - open - 1));
}

void showOrderOf(ui::DataGrid& grid, const std::string& statement) {
    const QString field = orderField(statement);
    // Stays -1 when no column matches; the loop keeps the last match, and the case-insensitive
    // compare lets Load's [CODE] match a column named Code.
    int column = -1;
    for (int i = 0; i < grid.columnCount(); ++i)
        if (grid.columnName(i).compare(field, Qt::CaseInsensitive) == 0) column = i;
    // The direction is read from the statement's last four characters: "... [JournalDate] DESC" is
    // descending, while "... ASC" or any shorter statement falls back to ascending.
    const bool descending = statement.size() >= 4 && statement.compare(statement.size() - 4, 4, "DESC") == 0;
    grid.setSortColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

}  // namespace

// No close button: Close is the way out.
frmGLProcessor::frmGLProcessor(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint) {
    setWindowTitle("Global GL Journal Entry Processing");
    ui::applyWindowLook(*this);
    // Created before buildControls because buildGrids registers both grids with it and
    // arrangeControls hands it to the window menus.
    memory_ = new ui::WindowMemory(*this, "frmGLProcessor", QSize(1180, 840));
    buildControls();
    arrangeControls();
    setAppearance();
    connectHandlers();
}

void frmGLProcessor::buildControls() {
    BtnFrame1 = ui::frame(this, QString(), "BtnFrame1");
    Frame1 = ui::frame(this, QString(), "Frame1");
    TotalFrame = ui::frame(this, QString(), "TotalFrame");
    ControlFrame = ui::frame(this, QString(), "ControlFrame");

    // Assigns a frame to each of the 14 buttons: five each to the records' and the codes' frames,
    // the batch button (7) beside the records' buttons, and Close, Exclude and Include APA (0, 5,
    // 6) in the totals panel.
    QGroupBox* home[14] = {};
    for (int i : kRecordButtons) home[i] = BtnFrame1;
    for (int i : kCodeButtons) home[i] = Frame1;
    home[7] = BtnFrame1;
    home[0] = home[5] = home[6] = ControlFrame;
    for (int i = 0; i < 14; ++i) {
        CmdBtn[i] = new QPushButton(kButtons[i], home[i]);
        CmdBtn[i]->setObjectName(QString("CmdBtn(%1)").arg(i));
        // In a QDialog a push button is auto-default, so Enter would press it; switched off, Enter
        // stays free for the drop lists' editors and Ctrl+Enter for sorting in the grids.
        CmdBtn[i]->setAutoDefault(false);
        CmdBtn[i]->setAccessibleName(ui::plainCaption(kButtons[i]));
        CmdBtn[i]->setAccessibleDescription(kButtonRoles[i]);
    }
    const auto check = [](const char* caption, QWidget* parent, const char* name) {
        auto* box = new QCheckBox(caption, parent);
        box->setObjectName(name);
        box->setAccessibleName(ui::plainCaption(caption));
        return box;
    };
    OptBaseSort = check("Reverse S&ort  ", BtnFrame1, "OptBaseSort");
    OptBaseSort->setAccessibleDescription("Journal records in descending order from the next reading");
    // Each checkbox only changes a stored direction when clicked (see connectHandlers); the grids
    // change order at the next reading.
    OptCodeSort = check("Reverse Sort", Frame1, "OptCodeSort");
    OptCodeSort->setAccessibleDescription("Codes in descending order from the next reading");
    ChkMultiSel01 = check("Click to Enter &Multi-Select Mode ", TotalFrame, "ChkMultiSel01");
    ChkTotals = check("Calculate Totals for Selected Transactions Onl&y ", TotalFrame, "ChkTotals");

    const auto source = [this](const char* name, const char* caption) {
        auto* d = new ui::DataControl(this);
        d->setObjectName(name);
        d->setCaption(caption);
        return d;
    };
    // Five sources: journal records, the totals, the codes, and the two drop lists' contents;
    // RefreshGLData treats them as one set in this order.
    GLData = source("GLData", "GLData");
    GLStats = source("GLStats", "GLStats");
    GLCode = source("GLCode", "GLCode");
    CSIData = source("CSIData", "CSIDrop");
    VendorData = source("VendorData", "VendorData");

    buildGrids();
    buildDropLists();

    lblTransactions = ui::label(ControlFrame, "Transactions:", ui::LabelLook::Plain, "lblTransactions");
    Label1 = ui::label(ControlFrame, "Total Debits:", ui::LabelLook::Plain, "Label1");
    lblCredits = ui::label(ControlFrame, "Total Credits:", ui::LabelLook::Plain, "lblCredits");
    // Each totals box pairs with its label, which gives the box its accessible name and becomes
    // its buddy, so the label's mnemonic, if it has one, moves focus to the box.
    const std::pair<QLineEdit**, QLabel*> totals[] = {
        {&txtTransactions, lblTransactions}, {&txtDebits, Label1}, {&txtCredits, lblCredits}};
    const char* names[] = {"txtTransactions", "txtDebits", "txtCredits"};
    const char* fields[] = {"Total Transactions", "Total Debits", "Total Credits"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QLineEdit(ControlFrame);
        box->setObjectName(names[i]);
        box->setAlignment(Qt::AlignRight);
        box->setAccessibleName(totals[i].second->text());
        totals[i].second->setBuddy(box);
        // The box takes the raw value; its change event puts it into the total's format.
        new ui::BoundField(box, GLStats, QString(fields[i]), QString(), ui::BoxAccess::ReadOnly);
        *totals[i].first = box;
    }
    lblAPA = ui::label(ControlFrame, "APA Entries:", ui::LabelLook::Plain, "lblAPA");
    lblAPAStatus = ui::label(ControlFrame, QString(), ui::LabelLook::Value, "lblAPAStatus");
    lblAPAStatus->setAccessibleName("APA Entries");
    // The APA status label is bound to the same stats source, so it changes with every reading of
    // the totals.
    new ui::BoundField(lblAPAStatus, GLStats, QString("APA Entries"));
}

void frmGLProcessor::buildGrids() {
    GLJGrid = new ui::DataGrid(this);
    GLJGrid->setObjectName("GLJGrid");
    GLJGrid->setCaption("GL Global Journal Entry Transactions");
    GLJGrid->setColumns(gridColumns(std::begin(kRecordColumns), std::end(kRecordColumns)));
    // Each grid shows whichever record set its DataControl was last handed; the grids hold no data
    // of their own.
    GLJGrid->setDataSource(GLData);
    GLJCodeList = new ui::DataGrid(this);
    GLJCodeList->setObjectName("GLJCodeList");
    GLJCodeList->setCaption("GL Journal ID Code Listing");
    GLJCodeList->setColumns(gridColumns(std::begin(kCodeColumns), std::end(kCodeColumns)));
    GLJCodeList->setDataSource(GLCode);
    memory_->remember(*GLJGrid);
    memory_->remember(*GLJCodeList);
}

void frmGLProcessor::buildDropLists() {
    lblCSI = ui::label(TotalFrame, "CSI Code Drop List", ui::LabelLook::Caption, "lblCSI");
    CSICombo = new ui::DropDown(TotalFrame);
    CSICombo->setObjectName("CSICombo");
    // The list shows code and description, but only CSI_Code becomes the text; that text is bound
    // to the CSI field of the codes' current record.
    CSICombo->setColumns({{"CSI_Code", "CSI_Code", 80}, {"Description", "Description", 260}});
    CSICombo->setTextField("CSI_Code");
    CSICombo->setListSource(CSIData);
    CSICombo->bindText(GLCode, "CSI");
    CSICombo->setLabel(lblCSI);
    CSICombo->setToolTip("Choose the CSI code of the code; an empty text and Enter assign none");
    // The Assignment's fields in order: combo, field, procedure, value for an empty text, what it
    // holds, and the title for failures; the CSI list's empty text assigns None.
    csi_ = {CSICombo, "CSI", "EXEC SPBV_CSIGLJCodeLookup ?,?", "None", "CSI code", "CSI Code Drop List"};

    lblVendor = ui::label(TotalFrame, "Vendor Drop List", ui::LabelLook::Caption, "lblVendor");
    VendorCombo = new ui::DropDown(TotalFrame);
    VendorCombo->setObjectName("VendorCombo");
    VendorCombo->setColumns({{"Vendor ID", "Vendor_ID", 80}, {"Vendor Name", "Vendor_Name", 240}});
    VendorCombo->setTextField("Vendor_ID");
    VendorCombo->setListSource(VendorData);
    VendorCombo->bindText(GLCode, "VendId");
    VendorCombo->setLabel(lblVendor);
    VendorCombo->setToolTip("Choose the vendor of the code; an empty text and Enter assign none");
    // The vendor list follows the same pattern as the CSI list, with its own procedure and its own
    // value for an empty text.
    vendor_ = {VendorCombo, "VendID", "EXEC SPBV_VendorGLJCodeLookup ?,?", "", "vendor", "Vendor Drop List"};

    // The mnemonics go on once the drop lists are named after the captions as read.
    lblCSI->setText("CSI Code Dro&p List");
    lblVendor->setText("&Vendor Drop List");
}

void frmGLProcessor::arrangeControls() {
    // The records' buttons follow kRecordButtons, then the sort box; the stretch pushes the batch
    // button to the far right.
    auto* records = new QHBoxLayout(BtnFrame1);
    for (int i : kRecordButtons) records->addWidget(CmdBtn[i]);
    records->addWidget(OptBaseSort);
    records->addStretch();
    records->addWidget(CmdBtn[7]);

    auto* codes = new QHBoxLayout(Frame1);
    for (int i : kCodeButtons) codes->addWidget(CmdBtn[i]);
    codes->addWidget(OptCodeSort);
    codes->addStretch();

    auto* lists = new QVBoxLayout(TotalFrame);
    lists->addWidget(lblCSI);
    lists->addWidget(CSICombo);
    lists->addWidget(lblVendor);
    lists->addWidget(VendorCombo);
    lists->addSpacing(6);
    lists->addWidget(ChkMultiSel01);
    lists->addWidget(ChkTotals);
    lists->addStretch();

    // Each figure takes a row, label in column 0 and value across columns 1 and 2; the APA buttons
    // and Close share the row after the last figure with equal stretch.
    auto* control = new QGridLayout(ControlFrame);
    const std::pair<QLabel*, QWidget*> figures[] = {{lblTransactions, txtTransactions},
                                                    {Label1, txtDebits},
                                                    {lblCredits, txtCredits},
                                                    {lblAPA, lblAPAStatus}};
    int line = 0;
    for (const auto& [label, box] : figures) {
        control->addWidget(label, line, 0);
        control->addWidget(box, line++, 1, 1, 2);
    }
    auto* buttons = new QHBoxLayout;
    for (int i : {6, 5, 0}) buttons->addWidget(CmdBtn[i], 1);
    control->addLayout(buttons, line, 0, 1, 3);
    control->setColumnStretch(1, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(TotalFrame, 1);
    right->addWidget(ControlFrame);
    auto* left = new QVBoxLayout;
    left->addWidget(GLJCodeList, 1);
    left->addWidget(Frame1);
    // The codes side takes three parts of the lower width to the right side's two; the records
    // grid gets three parts of the height to the lower row's two.
    auto* lower = new QHBoxLayout;
    lower->addLayout(left, 3);
    lower->addLayout(right, 2);
    auto* menus = new QMenuBar(this);
    common::addWindowMenus(*menus, *this, *memory_);
    auto* window = new QVBoxLayout(this);
    window->setMenuBar(menus);
    window->addWidget(GLJGrid, 3);
    window->addWidget(BtnFrame1);
    window->addLayout(lower, 2);

    // Tab follows the layout: the records and their buttons, the codes and theirs, then the right.
    QWidget* order[] = {GLJGrid->view(),
                        CmdBtn[10],
                        CmdBtn[12],
                        CmdBtn[1],
                        CmdBtn[8],
                        CmdBtn[2],
                        OptBaseSort,
                        CmdBtn[7],
                        GLJCodeList->view(),
                        CmdBtn[11],
                        CmdBtn[13],
                        CmdBtn[3],
                        CmdBtn[9],
                        CmdBtn[4],
                        OptCodeSort,
                        CSICombo->editor(),
                        VendorCombo->editor(),
                        ChkMultiSel01,
                        ChkTotals,
                        txtTransactions,
                        txtDebits,
                        txtCredits,
                        CmdBtn[6],
                        CmdBtn[5],
                        CmdBtn[0]};
    // Chains each widget to the next, so the array's order is the whole tab cycle from the records
    // grid to Close.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void frmGLProcessor::setAppearance() {
    for (ui::DataGrid* grid : {GLJGrid, GLJCodeList}) {
        // Without this filter the grids' key presses never reach eventFilter, and Ctrl+Enter would
        // not sort.
        grid->view()->installEventFilter(this);
        grid->view()->setAccessibleDescription(
            "Click a column heading, or press Ctrl+Enter in a column, to sort by that column");
    }
    for (QLineEdit* box : {txtTransactions, txtDebits, txtCredits})
        ui::setGround(*box, QPalette::Base, ui::Ground::Peach);
    ui::setTextColour(*ChkTotals, QColor(192, 64, 0));
    ui::setTextColour(*ChkMultiSel01, QColor(128, 0, 128));
    for (QLabel* l : {lblCSI, lblVendor}) {
        ui::setGround(*l, QPalette::Window, ui::Ground::Value);
        ui::setTextColour(*l, QColor(128, 64, 0));
    }
    for (QLabel* l : {lblTransactions, Label1, lblCredits}) {
        l->setAlignment(Qt::AlignCenter);
        ui::setTextColour(*l, QColor(0, 64, 64));
    }
}

void frmGLProcessor::connectHandlers() {
    // i is captured by value so every button passes its own index to CmdBtn_Click; the caption is
    // the title ui::guarded gets.
    for (int i = 0; i < 14; ++i)
        connect(CmdBtn[i], &QPushButton::clicked, this,
                [this, i] { ui::guarded(kButtons[i], [this, i] { CmdBtn_Click(i); }); });
    connect(ChkTotals, &QCheckBox::clicked, this,
            [this] { ui::guarded(ChkTotals->text(), [this] { ChkTotals_Click(); }); });
    connect(ChkMultiSel01, &QCheckBox::clicked, this, &frmGLProcessor::ChkMultiSel01_Click);
    connect(OptBaseSort, &QCheckBox::clicked, this,
            [this](bool checked) { GLJSortDir = checked ? "DESC" : "ASC"; });
    connect(OptCodeSort, &QCheckBox::clicked, this,
            [this](bool checked) { CodeSortDir = checked ? "DESC" : "ASC"; });
    connect(GLJGrid, &ui::DataGrid::headerClicked, this,
            [this](int c) { ui::guarded("Sort", [this, c] { HeadClick(true, c); }); });
    connect(GLJCodeList, &ui::DataGrid::headerClicked, this,
            [this](int c) { ui::guarded("Sort", [this, c] { HeadClick(false, c); }); });
    for (QLineEdit* box : {txtTransactions, txtDebits, txtCredits})
        connect(box, &QLineEdit::textChanged, this, [this, box] { FormatTotal(box); });
    // The lambdas keep a pointer to a member Assignment, which lives as long as the window and so
    // outlives these connections.
    for (const Assignment* a : {&csi_, &vendor_}) {
        connect(a->combo, &ui::DropDown::closeUp, this,
                [this, a] { ui::guarded(a->action, [this, a] { CloseUp(*a); }); });
        connect(a->combo->editor(), &QLineEdit::returnPressed, this,
                [this, a] { ui::guarded(a->action, [this, a] { TypedChoice(*a); }); });
    }
    auto* activation = new ui::FormActivation(this);
    connect(activation, &ui::FormActivation::activated, this,
            [] { ui::Dialogs::instance().processEvents(); });
}

void frmGLProcessor::Load() {
    // Restores the size and place kept by the window memory before anything is read.
    memory_->place();
    MultiSelMode = 0;
    // setChecked does not emit clicked, so ChkMultiSel01_Click does not run; the two calls below
    // set single-row selection directly.
    ChkMultiSel01->setChecked(false);
    // The trailing spaces matter: the statements are built by plain concatenation, e.g. "SELECT *
    // FROM VW_GLJ_Download " + "ORDER BY [JournalDate] " + "ASC".
    GLJSelect = "SELECT * FROM VW_GLJ_Download ";
    StatsSelect = "SELECT * FROM VW_GLJStats";
    CodeSelect = "SELECT * FROM GLJ_CodeLookup ";
    CSISelect = "SELECT * FROM VW_BMGetCSICodes ORDER BY [CSI_Code]";
    VendorSelect = "SELECT * FROM VW_GLJVendorList ORDER By [Vendor_Name]";
    GLJOrderBy = "ORDER BY [JournalDate] ";
    GLJSortDir = "ASC";
    CodeOrderBy = "ORDER BY [CODE] ";
    CodeSortDir = "ASC";
    GLJGrid->setRowSelection(ui::RowSelection::One);
    GLJCodeList->setRowSelection(ui::RowSelection::One);
    // Mode 0 reattaches the sources to the database; mode 1 then reads their rows.
    RefreshGLData(0);
    RefreshGLData(1);
}

void frmGLProcessor::RefreshGLData(std::int16_t mode) {
    ui::BusyPointer busy;
    ui::DataControl* sources[] = {GLData, GLStats, GLCode, CSIData, VendorData};
    if (mode == 0) {
        for (ui::DataControl* d : sources) {
            // Clearing connection and record source first detaches each source before it is
            // attached again and refreshed.
            d->setConnect({});
            d->setRecordSource({});
            d->setConnect(common::UtilityDb().connect());
            d->refresh();
        }
    } else if (mode == 1) {
        db::Database& utility = common::UtilityDb();
        const std::string records = GLJSelect + GLJOrderBy + GLJSortDir;
        const std::string codes = CodeSelect + CodeOrderBy + CodeSortDir;
        // All five are opened before any is handed over, so should an open throw, every source
        // keeps what it had and the shown statements stay unchanged.
        db::RecordSet opened[] = {utility.openRecordSet(records), utility.openRecordSet(StatsSelect),
                                  utility.openRecordSet(codes), utility.openRecordSet(CSISelect),
                                  utility.openRecordSet(VendorSelect)};
        for (int i = 0; i < 5; ++i) sources[i]->setRecordSet(std::move(opened[i]));
        // Kept only after a successful hand-over, so the sort marks always describe the rows
        // actually shown.
        shownRecordStatement_ = records;
        shownCodeStatement_ = codes;
        showSortOrder();
        ui::Dialogs::instance().processEvents();
    }
}

void frmGLProcessor::showSortOrder() {
    showOrderOf(*GLJGrid, shownRecordStatement_);
    showOrderOf(*GLJCodeList, shownCodeStatement_);
}

void frmGLProcessor::CmdBtn_Click(int index) {
    switch (index) {
        case 0: done(Accepted); break;
        case 2: RefreshGLData(1); break;
        // The codes' Refresh also reattaches the sources before reading, where the records'
        // Refresh (2) only reads.
        case 4:
            RefreshGLData(0);
            RefreshGLData(1);
            break;
        case 5:
        case 6:
            // Include APA (6) sets filter 1 and Exclude APA (5) sets 0; both read everything again
            // so lists, totals and APA status agree.
            SetAPAFilter(index == 6 ? 1 : 0);
            RefreshGLData(0);
            RefreshGLData(1);
            break;
        case 7: CreateBatch(); break;
        case 1:
        case 3:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        // The eight set and unset buttons, for either list, go through a confirmation before their
        // status change.
        case 13: ConfirmStatusChange(index); break;
        default: break;
    }
}

void frmGLProcessor::CreateBatch() {
    const QString message = common::CreateGLJBatch();
    ui::inform(message, "System Administration");
    // The batched records leave the lists; nothing may be sent for them afterwards.
    if (message == "GLJ Batch Created, Please check Solomon for confirmation.") {
        RefreshGLData(0);
        RefreshGLData(1);
    }
}

void frmGLProcessor::ChkTotals_Click() {
    // Switches the totals between all transactions and the selected ones; since only the statement
    // changes, both refresh modes must follow to reread.
    StatsSelect = ChkTotals->isChecked() ? "SELECT * FROM VW_GLJStats_Selected" : "SELECT * FROM VW_GLJStats";
    RefreshGLData(0);
    RefreshGLData(1);
}

void frmGLProcessor::ChkMultiSel01_Click() {
    MultiSelMode = ChkMultiSel01->isChecked() ? 1 : 0;
    // Both grids always share one selection mode; Several when the box is checked.
    const ui::RowSelection kind = MultiSelMode == 1 ? ui::RowSelection::Several : ui::RowSelection::One;
    GLJGrid->setRowSelection(kind);
    GLJCodeList->setRowSelection(kind);
}

void frmGLProcessor::HeadClick(bool records, int column) {
    ui::DataGrid& grid = records ? *GLJGrid : *GLJCodeList;
    // Ignores a column outside the grid, such as a click that reaches no column.
    if (column < 0 || column >= grid.columnCount()) return;
    (records ? GLJOrderBy : CodeOrderBy) = "ORDER BY [" + grid.columnName(column).toStdString() + "] ";
    RefreshGLData(1);
}

void frmGLProcessor::FormatTotal(QLineEdit* box) {
    const QString text = box->text();
    if (text.isEmpty()) return;
    const ui::Pattern pattern =
        box == txtTransactions ? ui::patternNamed(u"###,###,###") : ui::patternNamed(u"$#,###,###,###.##");
    QString shown = ui::formatValue(db::Value(text.toStdString()), pattern);
    // The patterns make nothing, or a bare "$.", of a zero total: it shows as a figure.
    if (shown == ui::formatValue(db::Value(0), pattern) && text != shown)
        shown = pattern == ui::Pattern::WholeNumber ? QString("0") : "$0" + QLocale().decimalPoint() + "00";
    if (shown != text) box->setText(shown);
}

void frmGLProcessor::keyPressEvent(QKeyEvent* event) {
    // The window closes by its Close button only.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handler would reject the dialog on Escape; accepting the event here ends
        // it instead.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmGLProcessor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && key->modifiers().testFlag(Qt::ControlModifier)) {
            for (ui::DataGrid* grid : {GLJGrid, GLJCodeList}) {
                if (watched != grid->view()) continue;
                // A view with no current cell reports column -1, so max sends column 0; emitting
                // the signal runs the same guarded HeadClick path as a heading click.
                emit grid->headerClicked(std::max(grid->view()->currentIndex().column(), 0));
                // Returning true consumes the key so the view does not also act on Enter.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmGLProcessor::closeEvent(QCloseEvent* event) {
    // No close box: the window system's own request to close is not the user's Close.
    if (event->spontaneous())
        event->ignore();
    else
        QDialog::closeEvent(event);
}
