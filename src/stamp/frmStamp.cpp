/*
 * The main window. It builds its controls and searches VW_BV_GETTRANS through TransactionQuery,
 * feeding a DataControl that backs a multi-select DataGrid. It stamps the selected rows with a
 * global period in the ledger database and opens the other windows modally. Search sets the
 * exact-match search and drops any sort, and RefreshData opens an arriving record set and fills
 * the result and selection counts. Header clicks set the order and refresh. Load must succeed
 * before the window is used. closeEvent saves the last search, sets unloaded_ and closes the
 * databases, and RefreshData checks that flag after letting events run. The result count
 * (Label[9]) is cleared whenever the criteria change, until the next search.
 */
#include "stamp/frmStamp.h"

#include "common/Common.h"
#include "common/Period.h"
#include "common/WindowMenus.h"
#include "glprocessor/frmGLProcessor.h"
#include "group/frmGroup.h"
#include "groupsetup/frmGrpSetup.h"
#include "status/frmStatus.h"
#include "ui/ActionGuard.h"
#include "ui/BusyPointer.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Formats.h"
#include "ui/PreparedLook.h"
#include "ui/WindowLook.h"
#include "ui/WindowMemory.h"
#include "ui/WorkProgress.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace {

struct TypeOption {
    const char* caption;
    const char* code;
};
// The index matches optType and the first entry is the default, agreeing with the "CN" default in
// TransactionQuery and with Load.
constexpr TypeOption kTypes[] = {{"Co&ntract", "CN"}, {"Pro&ject Charge", "PA"}, {"&Receipt", "AP"}};

// The index of each entry matches optFindBy and the integer saved as the last search key.
struct SearchKey {
    const char* caption;
    const char* column;
};
// " Request #" searches TRSTATUS, not the REQUESTNO shown under "Request #".
constexpr SearchKey kSearchKeys[] = {{" Glo&bal PO #", "GLOBALPO"},
                                     {" In&voice #", "INVOICENO"},
                                     {" Re&quest #", "TRSTATUS"},
                                     {" C&IP #", "CIPNO"}};

// Entry i is grid column i. SetupDWGrid and DWGrid_HeadClick both assume the ten entries.
struct ListColumn {
    const char* caption;
    const char* field;
    int width;
};
// A header click sorts by the column's own field.
constexpr ListColumn kColumns[] = {{"Per Stamp", "PERIODSTAMP", 75}, {"Log #", "LOGNO", 85},
                                   {"Request #", "REQUESTNO", 80},   {"GblPO #", "GLOBALPO", 80},
                                   {"Invoice #", "INVOICENO", 80},   {"Inv. Date", "INVOICEDATE", 85},
                                   {"Amount", "AMOUNT", 110},        {"Description", "DESCRIPTION", 250},
                                   {"Vendor #", "VENDORNO", 70},     {"Vendor Name", "VENDORNAME", 250}};

// Captions as the user reads them; '&' marks the key that reaches the control with Alt.
constexpr const char* kButtons[] = {"&Search",         "S&tamp Period", "&Close",          "C&lear Select",
                                    "&Group Stamping", "&Preparations", "&AP Dist Status", "GL Pr&ocessing"};

// What the navigation buttons cmdButton(4) to cmdButton(7) open, each window shown modally over
// this one.
using Opener = void (*)(QWidget& owner);
// Button index minus this gives the opener. For example, cmdButton(6) gives 6 - 4 = 2, which opens
// frmStatus.
constexpr int kFirstNavigation = 4;
constexpr std::array<Opener, 4> kOpeners = {
    [](QWidget& owner) {
        frmGroup group(&owner);
        // A window that cannot load has closed the databases: the process ends.
        if (!group.Load()) {
            // Closing the main window runs closeEvent before the exit code 1 ends the event loop.
            owner.close();
            QCoreApplication::exit(1);
            return;
        }
        // exec blocks until the window closes, so the window's destructor runs right after.
        group.exec();
    },
    [](QWidget& owner) {
        frmGrpSetup setup(&owner);
        // Setup and status windows open whatever their Load did.
        setup.Load();
        setup.exec();
    },
    [](QWidget& owner) {
        frmStatus status(&owner);
        status.Load();
        status.exec();
    },
    [](QWidget& owner) {
        frmGLProcessor journal(&owner);
        // A window that could not read its lists still opens: its Refresh tries again.
        ui::guarded("GL Processing", [&journal] { journal.Load(); });
        journal.exec();
    },
};

// Indexes outside 4 to 7 give nullptr, which cmdButton_Click skips.
Opener openerOf(int button) {
    const int i = button - kFirstNavigation;
    return i >= 0 && i < static_cast<int>(kOpeners.size()) ? kOpeners[static_cast<std::size_t>(i)] : nullptr;
}

// The grid column that sorts by a field; -1 for none.
int columnSortingBy(const std::string& field) {
    // An empty field, which is how "no order" is held, matches no column and gives -1, clearing
    // the sort mark.
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        if (field == kColumns[i].field) return i;
    return -1;
}

// The user moved the focus into the box. The box keeps the window's focus while another window
// or a box is in front, so the focus coming back with the window is no move of the user's.
bool movedInto(const QFocusEvent& event) {
    // Focus coming back from window activation or from a closed popup does not count, so those
    // returns neither select the text nor clear the count.
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}

// The settings of the last search the user ran.
constexpr const char* kSearchKeySetting = "frmStamp/searchKey";
// The key is stored as an optFindBy index and the text as typed. Both are read only at Load.
constexpr const char* kSearchTextSetting = "frmStamp/searchText";

}  // namespace

// No close button: Close is the way out, and it closes the databases first.
frmStamp::frmStamp(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint) {
    // The order of the calls matters: memory_ must exist before buildControls registers the grid
    // with it and arrangeControls builds menus from it, and handlers are connected only once every
    // control exists.
    setWindowTitle("Transaction Date Stamping to Global Period");
    setWindowIcon(ui::stampIcon());
    ui::applyWindowLook(*this);
    memory_ = new ui::WindowMemory(*this, "frmStamp", QSize(1200, 820));
    buildControls();
    arrangeControls();
    connectHandlers();
}

void frmStamp::buildControls() {
    const char* frames[] = {"Find Transaction By", "Period Date Stamping", "Transaction Type"};
    // Frame[0] holds the search, Frame[1] the stamping and Frame[2] the transaction type.
    for (int i = 0; i < 3; ++i) Frame[i] = ui::frame(this, frames[i], QString("Frame(%1)").arg(i));
    for (int i = 0; i < 3; ++i) {
        optType[i] = new QRadioButton(kTypes[i].caption, Frame[2]);
        optType[i]->setObjectName(QString("optType(%1)").arg(i));
    }
    // This agrees with the type filter that Load sets.
    optType[0]->setChecked(true);
    chkStamped = new QCheckBox("Show Stamp&ed", Frame[2]);
    chkStamped->setObjectName("chkStamped");
    for (int i = 0; i < 4; ++i) {
        optFindBy[i] = new QRadioButton(kSearchKeys[i].caption, Frame[0]);
        optFindBy[i]->setObjectName(QString("optFindBy(%1)").arg(i));
    }
    // The first search key stays selected unless restoreLastSearch picks another.
    optFindBy[0]->setChecked(true);

    // Label[9] shows the result count, Label[10] the selection count, and Label[2], Label[4] and
    // Label[6] the current row's CIP, project and description.
    const struct {
        int index;
        const char* text;
        ui::LabelLook look;
    } labels[] = {{0, "Search &For:", ui::LabelLook::Plain},
                  {1, "CIP#", ui::LabelLook::Caption},
                  {2, "125000-xxxx", ui::LabelLook::Value},
                  {3, "Project #", ui::LabelLook::Caption},
                  {4, "yy-xxx", ui::LabelLook::Value},
                  {5, "Desc.", ui::LabelLook::Caption},
                  {6, "", ui::LabelLook::Value},
                  {7, "Global Perio&d:  (yyyymm)", ui::LabelLook::Plain},
                  {8, "Result Count", ui::LabelLook::Caption},
                  {9, "", ui::LabelLook::Count},
                  {10, "", ui::LabelLook::Count},
                  {11, "Selection Count", ui::LabelLook::Caption}};
    for (const auto& l : labels)
        Label[l.index] = ui::label(this, l.text, l.look, QString("Label(%1)").arg(l.index));

    for (int i = 0; i < 2; ++i) {
        TBox[i] = new QLineEdit(this);
        TBox[i]->setObjectName(QString("TBox(%1)").arg(i));
    }
    for (int i = 0; i < 8; ++i) {
        cmdButton[i] = new QPushButton(kButtons[i], this);
        cmdButton[i]->setObjectName(QString("cmdButton(%1)").arg(i));
        // Enter in the search box is taken by eventFilter rather than by any button.
        cmdButton[i]->setAutoDefault(false);
    }

    DCtrl = new ui::DataControl(this);
    DCtrl->setObjectName("DCtrl");
    DCtrl->setCaption("Data1");
    DWGrid = new ui::DataGrid(this);
    DWGrid->setObjectName("DWGrid");
    DWGrid->setListName("Transactions");
    DWGrid->setRowSelection(ui::RowSelection::Several);
    std::vector<ui::GridColumn> columns;
    // The grid's stored layout binds each column to its field; SetupDWGrid gives captions and widths.
    for (const ListColumn& c : kColumns) columns.emplace_back(QString(), c.field);
    DWGrid->setColumns(std::move(columns));
    DWGrid->setDataSource(DCtrl);
    memory_->remember(*DWGrid);

    // Boxes and the grid are named by the label or frame beside them, values by their captions.
    TBox[0]->setAccessibleName(ui::plainCaption(Label[0]->text()));
    TBox[1]->setAccessibleName(ui::plainCaption(Label[7]->text()));
    // The pairs are {value label, caption label}. For example, Label[9] is read out as "Result
    // Count".
    constexpr std::pair<int, int> kValueCaptions[] = {{9, 8}, {10, 11}, {2, 1}, {4, 3}, {6, 5}};
    for (const auto& [value, caption] : kValueCaptions)
        Label[value]->setAccessibleName(Label[caption]->text());
    // Buddies make the Alt keys of "Search &For" and "Global Perio&d" move the focus into the
    // boxes.
    Label[0]->setBuddy(TBox[0]);
    Label[7]->setBuddy(TBox[1]);
}

void frmStamp::arrangeControls() {
    auto* type = new QVBoxLayout(Frame[2]);
    for (QRadioButton* o : optType) type->addWidget(o);
    type->addSpacing(6);
    type->addWidget(chkStamped);
    type->addStretch();

    auto* find = new QGridLayout(Frame[0]);
    find->addWidget(optFindBy[0], 0, 0);
    find->addWidget(optFindBy[1], 0, 1);
    find->addWidget(optFindBy[2], 1, 0);
    find->addWidget(optFindBy[3], 1, 1);
    find->addWidget(Label[0], 2, 0);
    // The search box spans both columns under the four keys.
    find->addWidget(TBox[0], 3, 0, 1, 2);
    find->addWidget(cmdButton[0], 4, 0);
    auto* result = new QHBoxLayout;
    result->addWidget(Label[8]);
    result->addWidget(Label[9]);
    find->addLayout(result, 4, 1);

    auto* stamp = new QGridLayout(Frame[1]);
    stamp->addWidget(Label[7], 0, 0, 1, 2);
    stamp->addWidget(TBox[1], 1, 0, 1, 2);
    stamp->addWidget(cmdButton[1], 2, 0);
    stamp->addWidget(cmdButton[3], 2, 1);
    stamp->addWidget(Label[11], 3, 0);
    stamp->addWidget(Label[10], 3, 1);

    auto* buttons = new QVBoxLayout;
    // Close and the navigation buttons stand in a column of their own. Buttons 0, 1 and 3 live in
    // the frames.
    for (int i : {2, 4, 5, 6, 7}) buttons->addWidget(cmdButton[i]);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(Frame[2]);
    top->addWidget(Frame[0], 1);
    top->addWidget(Frame[1]);
    top->addLayout(buttons);

    auto* info = new QHBoxLayout;
    info->addWidget(Label[1]);
    info->addWidget(Label[2], 1);
    info->addWidget(Label[3]);
    info->addWidget(Label[4], 1);
    info->addWidget(Label[5]);
    info->addWidget(Label[6], 4);

    auto* menus = new QMenuBar(this);
    common::addWindowMenus(*menus, *this, *memory_);
    auto* window = new QVBoxLayout(this);
    window->setMenuBar(menus);
    window->addLayout(top);
    window->addLayout(info);
    window->addWidget(DWGrid, 1);

    // The tab order follows the layout: left to right along the top, then the grid.
    QWidget* order[] = {optType[0],   optType[1],   optType[2],   chkStamped,   optFindBy[0],
                        optFindBy[1], optFindBy[2], optFindBy[3], TBox[0],      cmdButton[0],
                        TBox[1],      cmdButton[1], cmdButton[3], cmdButton[2], cmdButton[4],
                        cmdButton[5], cmdButton[6], cmdButton[7], DWGrid};
    // Each call links one widget to the next, chaining the whole order.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void frmStamp::connectHandlers() {
    // Each click runs inside ui::guarded with the button's caption as its title.
    for (int i = 0; i < 8; ++i)
        connect(cmdButton[i], &QPushButton::clicked, this,
                [this, i] { ui::guarded(kButtons[i], [this, i] { cmdButton_Click(i); }); });
    for (int i = 0; i < 3; ++i)
        connect(optType[i], &QRadioButton::clicked, this, [this, i] { optType_Click(i); });
    for (int i = 0; i < 4; ++i)
        connect(optFindBy[i], &QRadioButton::clicked, this, [this, i] { optFindBy_Click(i); });
    // Toggling Show Stamped changes the criteria but does not rerun the search, so the old count
    // is cleared rather than left showing.
    connect(chkStamped, &QCheckBox::clicked, this, [this] { Label[9]->clear(); });
    // The filter gives the search box its select-on-entry and Enter-to-search behaviour.
    TBox[0]->installEventFilter(this);
    connect(DWGrid, &ui::DataGrid::headerClicked, this,
            [this](int c) { ui::guarded("Sort", [this, c] { DWGrid_HeadClick(c); }); });
    connect(DWGrid, &ui::DataGrid::rowColChanged, this, &frmStamp::DWGrid_RowColChange);
    // Selection changes update only the selection count.
    connect(DWGrid, &ui::DataGrid::selectionChanged, this, &frmStamp::DWGrid_SelChange);
}

bool frmStamp::Load() {
    memory_->place();
    // Each Load starts with the default type and no sort.
    query_.setTypeFilter(kTypes[0].code);
    query_.setOrderBy(std::nullopt);
    try {
        // The connection is cleared and then set again, so the control always opens a fresh
        // connection to the source database.
        DCtrl->setConnect({});
        DCtrl->setRecordSource({});
        DCtrl->setConnect(common::SourceDb().connect());
        DCtrl->refresh();
        SetupDWGrid();
        // The grid stays disabled, without scroll bars, and empty until the first search.
        DWGrid->setScrollBars(ui::ScrollBars::None);
        DWGrid->setEnabled(false);
        DWGrid->clearSelection();
        Label[10]->setText("0");
        Label[9]->setText("0");
        Label[10]->repaint();
        Label[9]->repaint();
    } catch (const std::exception& e) {
        ui::inform(QString::fromUtf8(e.what()), "Database Error -- Form Load");
        common::CloseDatabases();
        // Returning false here skips restoring the last search.
        return false;
    }
    restoreLastSearch();
    return true;
}

// The key and text of the last search come back, ready to run; nothing is searched.
void frmStamp::restoreLastSearch() {
    const ui::UserSettings settings;
    // A stored key outside 0 to 3 is ignored, leaving the first key checked.
    const int key = settings.value(kSearchKeySetting, 0).toInt();
    if (key >= 0 && key < static_cast<int>(optFindBy.size()))
        optFindBy[static_cast<std::size_t>(key)]->setChecked(true);
    TBox[0]->setText(settings.value(kSearchTextSetting).toString());
}

void frmStamp::saveLastSearch() const {
    ui::UserSettings settings;
    // The radios share Frame[0], so at most one is checked. If none were, the index stored would
    // be 4, which restoreLastSearch rejects.
    const auto key =
        std::find_if(optFindBy.begin(), optFindBy.end(), [](QRadioButton* o) { return o->isChecked(); });
    settings.change(kSearchKeySetting, static_cast<int>(key - optFindBy.begin()));
    settings.change(kSearchTextSetting, TBox[0]->text());
}

void frmStamp::SetupDWGrid() {
    // This sets captions and widths for columns 0 to 9. Column 5 is INVOICEDATE and column 6 is
    // AMOUNT, which get their formats below.
    for (int i = 0; i < 10; ++i) {
        ui::GridColumn c = DWGrid->column(i);
        c.caption = kColumns[i].caption;
        c.width = kColumns[i].width;
        DWGrid->setColumn(i, c);
    }
    ui::GridColumn date = DWGrid->column(5);
    date.format = "mm/dd/yyyy";
    date.alignment = Qt::AlignCenter;
    DWGrid->setColumn(5, date);
    ui::GridColumn amount = DWGrid->column(6);
    amount.format = "$#,###,###,###.00";
    DWGrid->setColumn(6, amount);
}

// The list shows its first rows at once; the rest arrive while the user reads them, and its count
// follows the last. A list still arriving from the search before ends here, quietly, with its
// count.
void frmStamp::RefreshData() {
    ui::BusyPointer busy;
    const bool showStamped = chkStamped->isChecked();
    DCtrl->stopArriving();
    // Cutting the earlier search's single-shot count handler keeps its count from landing over
    // this one's.
    disconnect(counting_);
    // No row is current until the user moves onto one: only the user's moves select rows and
    // fill the information line.
    DCtrl->setRecordSet(common::SourceDb().openArriving(query_.listStatement(showStamped), kFirstRows),
                        ui::DataControl::Start::NoRecord);
    // Letting events run paints the first rows before the count is taken.
    ui::Dialogs::instance().processEvents();
    // Close may have been pressed meanwhile: the databases are closed and the process is ending.
    if (unloaded_) return;
    const std::string countStatement = query_.countStatement(showStamped);
    // While rows are still arriving, the count is deferred (-1 is never shown) and the grid is
    // enabled as soon as any row has come. Once all rows are in, CountRecords runs now, and a
    // count of 0 leaves the grid disabled without scroll bars.
    const bool arriving = DCtrl->isArriving();
    const std::int32_t count = arriving ? -1 : common::CountRecords(common::SourceDb(), countStatement);
    const bool listed = arriving ? DCtrl->recordSet().rowCount() > 0 : count != 0;
    DWGrid->setEnabled(listed);
    DWGrid->setScrollBars(listed ? ui::ScrollBars::Both : ui::ScrollBars::None);
    DWGrid->clearSelection();
    DWGrid->refresh();
    // The selection was just cleared, so this normally reads 0.
    Label[10]->setText(ui::countText(DWGrid->selectedCount()));
    Label[9]->setText(arriving ? QString() : ui::countText(count));
    Label[10]->repaint();
    Label[9]->repaint();
    // The count statement is captured by value, so later changes to query_ cannot alter this
    // count. SingleShotConnection removes the handler after its first call, and counting_ lets the
    // next refresh remove it sooner.
    if (arriving)
        counting_ = connect(
            DCtrl, &ui::DataControl::loaded, this,
            [this, countStatement] {
                if (unloaded_) return;
                Label[9]->setText(ui::countText(common::CountRecords(common::SourceDb(), countStatement)));
                Label[9]->repaint();
            },
            Qt::SingleShotConnection);
}

void frmStamp::cmdButton_Click(int index) {
    switch (index) {
        case 0: Search(); break;
        case 1: StampPeriod(); break;
        case 2:
            // close() runs closeEvent, which saves the search and closes the databases, before
            // quit ends the loop.
            close();
            QCoreApplication::quit();
            break;
        case 3: ClearSelect(); break;
        default:
            if (const Opener open = openerOf(index)) open(*this);
            break;
    }
}

void frmStamp::Search() {
    // Every new search starts unsorted, and the header's sort mark is cleared to match.
    query_.setOrderBy(std::nullopt);
    showSortOrder();
    const int key = static_cast<int>(
        std::find_if(optFindBy.begin(), optFindBy.end(), [](QRadioButton* o) { return o->isChecked(); }) -
        optFindBy.begin());
    // The text is trimmed and must equal the chosen column exactly.
    query_.setSearch(kSearchKeys[key].column, common::TrimBlanks(TBox[0]->text()).toStdString());
    RefreshData();
}

void frmStamp::StampPeriod() {
    const QString period = common::TrimBlanks(TBox[1]->text());
    // The period is checked before anything else, and on failure the focus returns to the period
    // box.
    if (!common::IsValidPeriod(period)) {
        common::ReportInvalidPeriod();
        TBox[1]->setFocus();
        return;
    }
    ui::BusyPointer busy;
    // Bookmarks from the grid's selection index rows of the DataControl's record set, whose fields
    // give each row's key.
    const int n = DWGrid->selectedCount();
    if (n > 0) {
        const db::RecordSet& rows = DCtrl->recordSet();
        const std::size_t fiscalNo = rows.fieldIndex("FISCALNO"), systemCd = rows.fieldIndex("SYSTEM_CD"),
                          batchId = rows.fieldIndex("BATCH_ID"), detailNum = rows.fieldIndex("DETAIL_NUM");
        const db::Value p(period.toStdString());
        db::ParameterRows keys;
        keys.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const ui::DataControl::Bookmark row = DWGrid->selectedBookmark(i);
            // The values follow the order of the ? marks: the period, then the four key columns.
            keys.push_back({p, rows.value(row, fiscalNo), rows.value(row, systemCd), rows.value(row, batchId),
                            rows.value(row, detailNum)});
        }
        // One statement for every row, all in one transaction: every row is stamped, or none.
        ui::WorkProgress progress("Stamp Period", "Stamping %1 transactions...");
        common::LedgerDb()
            .prepare(
                "UPDATE arveline.dbo.PJTRAN SET User1 = ? WHERE FISCALNO = ? AND SYSTEM_CD = ? AND BATCH_ID = ? "
                "AND DETAIL_NUM = ?")
            ->executeBatch(keys, progress.reporter());
    }
    // The search runs again even when nothing was selected. Stamped rows then drop out of the list
    // unless Show Stamped is checked.
    Search();
}

void frmStamp::ClearSelect() {
    DWGrid->clearSelection();
    showSelectionCount();
}

void frmStamp::optType_Click(int index) {
    // This takes effect at the next Search.
    query_.setTypeFilter(kTypes[index].code);
    Label[9]->clear();
}

void frmStamp::optFindBy_Click(int) {
    // Moving the focus into the box goes through eventFilter, which selects its text.
    TBox[0]->setFocus();
    Label[9]->clear();
}

void frmStamp::TBox0_GotFocus() {
    // The text is selected so typing replaces the old search.
    TBox[0]->setSelection(0, 100);
    Label[9]->clear();
}

void frmStamp::DWGrid_HeadClick(int column) {
    // A column outside 0 to 9 keeps the current order, but the list still refreshes.
    if (column >= 0 && column < 10) query_.setOrderBy(kColumns[column].field);
    showSortOrder();
    RefreshData();
}

void frmStamp::showSortOrder() {
    DWGrid->setSortColumn(columnSortingBy(query_.orderBy()));
}

void frmStamp::DWGrid_RowColChange() {
    // Row -1 means no current row, so the information line is emptied.
    if (DWGrid->row() < 0) {
        for (int i : {2, 4, 6}) Label[i]->clear();
    } else if (DCtrl->hasRecordSet()) {
        // Moving onto a row also adds it to the selection, so moves build up the selection and its
        // count.
        DWGrid->addSelected(DCtrl->bookmark());
        Label[10]->setText(ui::countText(DWGrid->selectedCount()));
        const auto show = [this](int label, const char* field) {
            // Each value is shown after one leading space.
            Label[label]->setText(" " + QString::fromStdString(DCtrl->field(field).toString()));
        };
        show(2, "CIPNO");
        show(4, "PROJECT");
        show(6, "PRJDESCR");
    }
    for (int i : {2, 4, 6, 10}) Label[i]->repaint();
}

void frmStamp::DWGrid_SelChange() {
    showSelectionCount();
}

void frmStamp::showSelectionCount() {
    Label[10]->setText(ui::countText(DWGrid->selectedCount()));
    Label[10]->repaint();
}

bool frmStamp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TBox[0]) {
        // Only focus the user moved in qualifies, per movedInto.
        if (event->type() == QEvent::FocusIn && movedInto(*static_cast<QFocusEvent*>(event))) {
            // Let the box finish taking the focus before its text is selected.
            QMetaObject::invokeMethod(
                this, [this] { TBox0_GotFocus(); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::KeyPress) {
            const auto key = static_cast<QKeyEvent*>(event)->key();
            // Returning true consumes the key, so the box itself never sees Enter.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ui::guarded("Search", [this] { Search(); });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmStamp::changeEvent(QEvent* event) {
    // Becoming active again, for example after a modal window closes, repaints the whole window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) update();
    QWidget::changeEvent(event);
}

void frmStamp::closeEvent(QCloseEvent* event) {
    // The search is saved first. unloaded_ is set before the databases close, so a RefreshData or
    // count handler that resumes afterwards returns without touching them.
    saveLastSearch();
    unloaded_ = true;
    common::CloseDatabases();
    event->accept();
}
