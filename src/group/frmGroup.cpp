/*
 * Builds and runs a dialog that lists rows of VW_GroupStampReady in two grids fed by one data
 * control, with the current row's figures in read-only boxes between them. The constructor builds
 * the widgets, the grids, the layout and the connections, in that order. Load then connects the
 * data control, and every activation reapplies the stamped or unstamped filter and refreshes.
 * RefreshData joins GrpSelect, GrpFilter and the optional GrpOrder and GrpDirection into one
 * SELECT, and runs a separate count with the same filter to enable the grids and show the result
 * count. Header clicks and Ctrl+Enter set GrpOrder, and a flag lets only the Close button shut the
 * window.
 */
#include "group/frmGroup.h"

#include "common/Common.h"
#include "common/Period.h"
#include "common/WindowMenus.h"
#include "group/GroupColumns.h"
#include "ui/ActionGuard.h"
#include "ui/BoundField.h"
#include "ui/BusyPointer.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FormActivation.h"
#include "ui/Formats.h"
#include "ui/WindowLook.h"
#include "ui/WindowMemory.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Captions as the window shows them; the mnemonic marks only underline a letter.
struct Button {
    // Serves as both the slot in CmdBtn and the case in CmdBtn_Click; the set has no 3.
    int index;
    const char* caption;
};
constexpr Button kButtons[] = {{0, "&Close"},
                               {1, "R&efresh"},
                               {2, " ** S&tamp This Group **"},
                               {4, "** &Rollback Last Stamp **"},
                               {5, "H&ide Selected Items"},
                               {6, "&UnHide All Hidden Items"},
                               {7, "S&4 Stamp Report"},
                               {8, "&AP Stamp Report"}};

QLineEdit* figureBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // Right-aligned because most of these boxes hold amounts or counts; txtRecLocator is set back
    // to the left afterwards.
    box->setAlignment(Qt::AlignRight);
    return box;
}

}  // namespace

// No close button: Close is the way out.
frmGroup::frmGroup(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint) {
    setWindowTitle("Automatic Group Stamping to Global Period");
    ui::applyWindowLook(*this);
    // Created before buildGrids, which registers both grids with it, and before arrangeControls,
    // whose window menus take it.
    memory_ = new ui::WindowMemory(*this, "frmGroup", QSize(1200, 760));
    // The order matters: buildGrids binds the boxes that buildControls made, and arrangeControls
    // places the grids and reaches the boxes through their labels' buddies.
    buildControls();
    buildGrids();
    arrangeControls();
    connectHandlers();
}

void frmGroup::buildControls() {
    lblGrpDescr[8] = ui::label(this, "Result Count", ui::LabelLook::Caption, "lblGrpDescr(8)");
    lblGrpCount = ui::label(this, "0", ui::LabelLook::Count, "lblGrpCount");
    GrpChkStamped = new QCheckBox("Show Stam&ped", this);
    GrpChkStamped->setObjectName("GrpChkStamped");
    GrpMultiMode = new QCheckBox("&Multi-Select Mode", this);
    GrpMultiMode->setObjectName("GrpMultiMode");
    lblBMCount = ui::label(this, "0", ui::LabelLook::Count, "lblBMCount");
    lblBMCount->setAccessibleName("Selected rows");
    // Light yellow, the window's colour for the counts and what the user types.
    for (QLabel* count : {lblGrpCount, lblBMCount}) {
        ui::setGround(*count, QPalette::Window, ui::Ground::LightYellow);
        // Leaves room for a seven-digit count with separators plus 8 pixels, so the labels keep
        // their width as the counts grow.
        count->setMinimumWidth(count->fontMetrics().horizontalAdvance("9,999,999") + 8);
    }
    lblGrpCount->setAccessibleName("Result Count");

    const struct {
        QLabel** label;
        QLineEdit** box;
        const char* caption;
        const char* labelName;
        const char* boxName;
    } figures[] = {
        {&lblGrpDescr[0], &TSol4Amount, "Solomon Amount", "lblGrpDescr(0)", "TSol4Amount"},
        {&lblGrpDescr[1], &TAPGlobalAmount, "Global Amount", "lblGrpDescr(1)", "TAPGlobalAmount"},
        {&lblTransactions, &txtTransactions, "Number of Transactions", "lblTransactions", "txtTransactions"},
        {&lblRecordID, &txtRecordID, "Transaction Group", "lblRecordID", "txtRecordID"},
        {&lblRecLocator, &txtRecLocator, "Transaction ID", "lblRecLocator", "txtRecLocator"},
        {&lblVariance, &txtVariance, "Variance ", "lblVariance", "txtVariance"},
    };
    // Each caption label becomes the buddy of its box, so the label's mnemonic focuses the box and
    // arrangeControls can find the box from the label; the accessible name drops the trailing
    // space of "Variance ".
    for (const auto& f : figures) {
        *f.label = ui::label(this, f.caption, ui::LabelLook::Caption, f.labelName);
        *f.box = figureBox(this, f.boxName);
        (*f.label)->setBuddy(*f.box);
        (*f.box)->setAccessibleName(QString(f.caption).trimmed());
    }
    txtRecLocator->setAlignment(Qt::AlignLeft);

    // Each button is stored at its own index, so CmdBtn[2] is Stamp This Group. Auto-default is
    // off, so a focused button does not become the dialog's default for Enter.
    for (const Button& b : kButtons) {
        auto* button = new QPushButton(b.caption, this);
        button->setObjectName(QString("CmdBtn(%1)").arg(b.index));
        button->setAutoDefault(false);
        CmdBtn[static_cast<std::size_t>(b.index)] = button;
    }
    // The inactive border colour of the system is the window's own grey.
    Label[7] = ui::label(this, "E&nter Period:  (yyyymm)", ui::LabelLook::Plain, "Label(7)");
    TBox[1] = new QLineEdit(this);
    TBox[1]->setObjectName("TBox(1)");
    ui::setGround(*TBox[1], QPalette::Base, ui::Ground::LightYellow);
    Label[7]->setBuddy(TBox[1]);
    TBox[1]->setAccessibleName("Enter Period:  (yyyymm)");
    ChkSortDirect = new QCheckBox("S&ort Descending", this);
    ChkSortDirect->setObjectName("ChkSortDirect");
}

void frmGroup::buildGrids() {
    GrpDCtrl = new ui::DataControl(this);
    GrpDCtrl->setObjectName("GrpDCtrl");
    GrpDCtrl->setCaption("Data1");
    const struct {
        ui::DataGrid** grid;
        const char* name;
        const char* caption;
        std::vector<ui::GridColumn> columns;
    } grids[] = {{&Grp01DWGrid, "Grp01DWGrid", "Solomon Project Transactions ", group::projectColumns()},
                 {&Grp02DWGrid, "Grp02DWGrid", "AP Distribution Transactions", group::apColumns()}};
    for (const auto& g : grids) {
        auto* grid = new ui::DataGrid(this);
        grid->setObjectName(g.name);
        grid->setCaption(g.caption);
        grid->setColumns(g.columns);
        // Wide enough for its caption at least.
        for (int c = 0; c < grid->columnCount(); ++c) {
            ui::GridColumn column = grid->column(c);
            // Widths only ever grow. For example, a 45-wide Line column widens to its header's
            // size hint plus 8 if the caption needs more room.
            column.width = std::max(column.width, grid->view()->horizontalHeader()->sectionSizeHint(c) + 8);
            grid->setColumn(c, column);
        }
        grid->setRowSelection(ui::RowSelection::One);
        grid->setDataSource(GrpDCtrl);
        grid->view()->setAccessibleDescription(
            "Click a column heading, or press Ctrl+Enter in a column, to sort by that column");
        // The window filters the grids' key presses so that Ctrl+Enter becomes a sort.
        grid->view()->installEventFilter(this);
        memory_->remember(*grid);
        *g.grid = grid;
    }
    // The current row's figures; the amounts in the currency format.
    const struct {
        QLineEdit* box;
        const char* field;
        const char* format;
    } bound[] = {{TSol4Amount, "BalanceCheck", "Currency"}, {TAPGlobalAmount, "Sum Amount", "Currency"},
                 {txtTransactions, "Transactions", ""},     {txtRecordID, "RecordID", ""},
                 {txtRecLocator, "RECLOCATOR", ""},         {txtVariance, "Variance", "Currency"}};
    // Each BoundField shows one field of the data control's current row in its box, read-only, so
    // the boxes follow that row.
    for (const auto& b : bound)
        new ui::BoundField(b.box, GrpDCtrl, QString(b.field), b.format, ui::BoxAccess::ReadOnly);
}

void frmGroup::arrangeControls() {
    auto* top = new QHBoxLayout;
    top->addWidget(lblGrpDescr[8]);
    top->addWidget(lblGrpCount);
    top->addSpacing(12);
    top->addWidget(GrpChkStamped);
    top->addWidget(GrpMultiMode);
    top->addWidget(lblBMCount);
    top->addStretch();
    for (QLabel* l : {lblGrpDescr[0], lblGrpDescr[1]}) {
        top->addWidget(l);
        top->addWidget(l->buddy());
        QWidget* box = l->buddy();
        // Wide enough for a negative nine-digit dollar amount plus padding.
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance("-$999,999,999.99") + 12);
    }

    auto* figures = new QHBoxLayout;
    for (QLabel* l : {lblTransactions, lblRecordID, lblRecLocator, lblVariance}) {
        figures->addWidget(l);
        // Transaction ID gets twice the stretch of the other three boxes.
        figures->addWidget(l->buddy(), l == lblRecLocator ? 2 : 1);
    }

    // The period and the stamping, the hiding, the sort direction, the printouts, and leaving.
    auto* bottom = new QGridLayout;
    bottom->addWidget(Label[7], 0, 0);
    bottom->addWidget(TBox[1], 1, 0);
    bottom->addWidget(CmdBtn[2], 0, 1);
    bottom->addWidget(CmdBtn[4], 1, 1);
    bottom->setColumnMinimumWidth(2, 16);
    bottom->addWidget(CmdBtn[5], 0, 3);
    bottom->addWidget(CmdBtn[6], 1, 3);
    bottom->addWidget(ChkSortDirect, 0, 4);
    bottom->setColumnMinimumWidth(5, 16);
    bottom->addWidget(CmdBtn[7], 0, 6);
    bottom->addWidget(CmdBtn[8], 1, 6);
    // Columns 2 and 5 are empty 16-pixel gaps, and column 7 takes the stretch, which pushes
    // Refresh and Close to the right edge.
    bottom->setColumnStretch(7, 1);
    bottom->addWidget(CmdBtn[1], 0, 8);
    bottom->addWidget(CmdBtn[0], 1, 8);

    auto* menus = new QMenuBar(this);
    common::addWindowMenus(*menus, *this, *memory_);
    auto* window = new QVBoxLayout(this);
    window->setMenuBar(menus);
    window->addLayout(top);
    // The project grid gets three parts of the spare height to the AP grid's two.
    window->addWidget(Grp01DWGrid, 3);
    window->addLayout(figures);
    window->addWidget(Grp02DWGrid, 2);
    window->addLayout(bottom);

    // The tab order follows the layout, row by row.
    QWidget* order[] = {GrpChkStamped,   GrpMultiMode, TSol4Amount,   TAPGlobalAmount, Grp01DWGrid->view(),
                        txtTransactions, txtRecordID,  txtRecLocator, txtVariance,     Grp02DWGrid->view(),
                        TBox[1],         CmdBtn[2],    CmdBtn[4],     CmdBtn[5],       CmdBtn[6],
                        ChkSortDirect,   CmdBtn[7],    CmdBtn[8],     CmdBtn[1],       CmdBtn[0]};
    // Links each widget to the next; setTabOrder works in pairs, so the loop starts at the second
    // entry.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void frmGroup::connectHandlers() {
    for (const Button& b : kButtons)
        connect(CmdBtn[static_cast<std::size_t>(b.index)], &QPushButton::clicked, this, [this, b] {
            // Each click runs inside ui::guarded under the button's caption trimmed of its leading
            // space, for example "** S&tamp This Group **".
            ui::guarded(QString(b.caption).trimmed(), [this, b] { CmdBtn_Click(b.index); });
        });
    connect(GrpChkStamped, &QCheckBox::clicked, this,
            [this] { ui::guarded("Show Stamped", [this] { GrpChkStamped_Click(); }); });
    // The sort direction and multi-select clicks are connected directly, without ui::guarded.
    connect(ChkSortDirect, &QCheckBox::clicked, this, &frmGroup::ChkSortDirect_Click);
    connect(GrpMultiMode, &QCheckBox::clicked, this, &frmGroup::GrpMultiMode_Click);
    for (ui::DataGrid* grid : {Grp01DWGrid, Grp02DWGrid})
        connect(grid, &ui::DataGrid::headerClicked, this,
                [this, grid](int c) { ui::guarded("Sort", [this, grid, c] { HeadClick(*grid, c); }); });
    // The count follows every change of the selection, by mouse or keyboard.
    connect(Grp01DWGrid, &ui::DataGrid::clicked, this, &frmGroup::showSelectionCount);
    connect(Grp01DWGrid, &ui::DataGrid::selectionChanged, this, &frmGroup::showSelectionCount);
    auto* activation = new ui::FormActivation(this);
    // Each activation of the window runs Form_Activate, so returning to the window re-queries the
    // view.
    connect(activation, &ui::FormActivation::activated, this,
            [this] { ui::guarded("Group Stamping", [this] { Form_Activate(); }); });
}

bool frmGroup::Load() {
    memory_->place();
    try {
        // The trailing spaces let GrpFilter, which starts with a space, and an ORDER BY be
        // appended directly.
        GrpSelect = "SELECT * FROM VW_GroupStampReady  ";
        GrpCount = "SELECT COUNT(*) FROM VW_GroupStampReady  ";
        GrpOrder.clear();
        GrpDirection.clear();
        // Clears the connection and the record source before connecting again, so a repeated Load
        // starts from an empty control.
        GrpDCtrl->setConnect({});
        GrpDCtrl->setRecordSource({});
        GrpDCtrl->setConnect(common::UtilityDb().connect());
        GrpDCtrl->refresh();
        // The grids stay disabled and without scroll bars until the first RefreshData finds rows.
        for (ui::DataGrid* grid : {Grp01DWGrid, Grp02DWGrid}) {
            grid->setRowSelection(ui::RowSelection::One);
            grid->setScrollBars(ui::ScrollBars::None);
            grid->setEnabled(false);
            grid->clearSelection();
        }
    } catch (const std::exception& e) {
        // On failure the message is shown, the databases are closed, and false tells the caller
        // the window did not load.
        ui::inform(QString::fromUtf8(e.what()), "Database Error -- Group Form Load");
        common::CloseDatabases();
        return false;
    }
    return true;
}

void frmGroup::Form_Activate() {
    // Lets pending events run so the window is drawn before the query, then applies the Show
    // Stamped state, which refreshes.
    ui::Dialogs::instance().processEvents();
    GrpChkStamped_Click();
}

// The filters trim with the functions every SQL Server has, as the statements reach it unchanged.
void frmGroup::GrpChkStamped_Click() {
    // A partially checked state keeps the previous filter but still refreshes.
    switch (GrpChkStamped->checkState()) {
        case Qt::Unchecked:
            GrpFilter = " WHERE LEN(LTRIM(RTRIM(PERIODSTAMP))) = 0";
            StampMode = 0;
            break;
        case Qt::Checked:
            // Stamped rows have more than four characters in PERIODSTAMP after trimming; a stamp
            // of one to four characters matches neither filter.
            GrpFilter = " WHERE LEN(LTRIM(RTRIM(PERIODSTAMP))) > 4 ";
            StampMode = 1;
            break;
        default: break;
    }
    RefreshData();
}

void frmGroup::RefreshData() {
    // Clears the typed period each time the list reloads.
    TBox[1]->clear();
    ui::BusyPointer busy;
    // For example, unchecked and sorted descending by AMOUNT gives SELECT * FROM
    // VW_GroupStampReady   WHERE LEN(LTRIM(RTRIM(PERIODSTAMP))) = 0 ORDER BY [AMOUNT]  DESC .
    std::string statement = GrpSelect + GrpFilter;
    const bool ordered = !common::TrimBlanks(QString::fromStdString(GrpOrder)).isEmpty();
    // Without a sort column the direction is left out as well, even if Sort Descending is checked.
    if (ordered) statement += GrpOrder + GrpDirection;
    GrpDCtrl->setRecordSet(common::UtilityDb().openRecordSet(statement));
    ui::Dialogs::instance().processEvents();
    // Counted by a second query with the same filter; a zero count disables both grids and hides
    // their scroll bars.
    const std::int32_t n = common::CountRecords(common::UtilityDb(), GrpCount + GrpFilter);
    for (ui::DataGrid* grid : {Grp01DWGrid, Grp02DWGrid}) {
        grid->setScrollBars(n != 0 ? ui::ScrollBars::Both : ui::ScrollBars::None);
        grid->setEnabled(n != 0);
        grid->clearSelection();
        grid->refresh();
    }
    showSortOrder();
    lblGrpCount->setText(ui::countText(n));
    lblGrpCount->repaint();
    // The count says what is selected now: nothing, after a refresh.
    showSelectionCount();
}

void frmGroup::CmdBtn_Click(int index) {
    switch (index) {
        case 0:
            // Sets the flag that closeEvent checks, so only this button can close the window.
            closing_ = true;
            close();
            break;
        case 1: RefreshData(); break;
        case 2: StampGroup(); break;
        case 4: RecallStamp(); break;
        case 5: HideAndRefresh(); break;
        case 6:
            // Unhides all hidden items through the shared helper, then reloads.
            common::SwitchGroupItems(3, 0, "");
            RefreshData();
            break;
        case 7: Grp01DWGrid->print(); break;
        case 8: Grp02DWGrid->print(); break;
        default: break;
    }
}

void frmGroup::ChkSortDirect_Click() {
    switch (ChkSortDirect->checkState()) {
        // Only stores the direction; the list is re-sorted at the next header click or refresh.
        case Qt::Checked: GrpDirection = " DESC "; break;
        case Qt::Unchecked: GrpDirection = " ASC "; break;
        default: break;
    }
}

void frmGroup::HeadClick(const ui::DataGrid& grid, int column) {
    // The column's name is its field name, bracketed so that names with spaces, such as Sum
    // Amount, stay one identifier.
    GrpOrder = " ORDER BY [" + grid.columnName(column).toStdString() + "] ";
    ui::Dialogs::instance().processEvents();
    RefreshData();
}

// The sort mark on the column the list is sorted by, in whichever grid shows it.
void frmGroup::showSortOrder() {
    const std::string order = common::TrimBlanks(QString::fromStdString(GrpOrder)).toStdString();
    // GrpDirection is stored with padding, so it is trimmed before the comparison.
    const bool descending = common::TrimBlanks(QString::fromStdString(GrpDirection)) == "DESC";
    for (ui::DataGrid* grid : {Grp01DWGrid, Grp02DWGrid}) {
        int sorted = -1;
        // The first column whose bracketed name matches the stored ORDER BY gets the mark, and -1
        // clears it. RecordID appears in both grids, so a sort by it marks both.
        for (int c = 0; c < grid->columnCount() && sorted < 0; ++c)
            if (order == "ORDER BY [" + grid->columnName(c).toStdString() + "]") sorted = c;
        grid->setSortColumn(sorted, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

void frmGroup::GrpMultiMode_Click() {
    switch (GrpMultiMode->checkState()) {
        // Only the project grid takes several rows; the AP grid keeps single selection.
        case Qt::Checked: Grp01DWGrid->setRowSelection(ui::RowSelection::Several); break;
        case Qt::Unchecked:
            Grp01DWGrid->setRowSelection(ui::RowSelection::One);
            // Leaving multi-select drops the selection, so the count goes back to zero.
            Grp01DWGrid->clearSelection();
            break;
        // Returns before the count update, unlike the checked and unchecked cases.
        default: return;
    }
    showSelectionCount();
}

void frmGroup::showSelectionCount() {
    lblBMCount->setText(ui::countText(Grp01DWGrid->selectedCount()));
    lblBMCount->repaint();
}

void frmGroup::keyPressEvent(QKeyEvent* event) {
    // The window closes by its Close button only.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key stops QDialog's own Escape handling, which would reject the dialog
        // without passing through closeEvent.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmGroup::closeEvent(QCloseEvent* event) {
    if (closing_)
        event->accept();
    else
        event->ignore();
    // Reset on every close attempt, so the next close that does not come from the Close button is
    // refused again.
    closing_ = false;
}

// Ctrl+Enter in a grid sorts by its current column, as a click on that column's header does.
bool frmGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && key->modifiers().testFlag(Qt::ControlModifier)) {
            for (ui::DataGrid* grid : {Grp01DWGrid, Grp02DWGrid}) {
                if (watched != grid->view()) continue;
                // With no current cell the column is -1, so std::max sorts by the first column;
                // emitting headerClicked reuses the click's sort path.
                emit grid->headerClicked(std::max(grid->view()->currentIndex().column(), 0));
                // The key is consumed, so the grid does not also act on Enter.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
