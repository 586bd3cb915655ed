/*
 * Builds the embedded server the group set-up tests run against and gives the SetupWindow fixture
 * its helpers. SetUp creates the databases, fills them through fillFixture, starts the common
 * layer on the same folder, puts the recorders over the embedded driver and only then opens the
 * window; TearDown destroys the window before closing the databases and dropping the utility
 * connection. The server helpers open a session of their own for each call, so what they write or
 * read goes past the window and its recorders. The gesture helpers drive the window with real
 * mouse and key events, through QTest or the shared gestures functions.
 */
#include "SetupFixture.h"

#include "Gestures.h"
#include "support/ServerRows.h"
#include "support/WindowSystem.h"

#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/DropDown.h"
#include "ui/GridView.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>

using server::DatabaseId;

namespace {

// Every inserted amount gets the scale kMoneyScale gives, whatever number of decimals the text
// has.
db::Value money(const char* amount) {
    return db::Decimal::parse(amount).rescaled(db::Decimal::kMoneyScale);
}

// Prepares the statement once and executes it for each row of values, in order. An empty list runs
// nothing, so a statement without parameters is given one empty row, as the StampGroup and
// GroupItem inserts below are. The session lives only for this call.
void run(const std::filesystem::path& folder, DatabaseId id, const std::string& sql,
         const std::vector<std::vector<db::Value>>& rows) {
    server::EmbeddedSession session(folder, id);
    const auto statement = session.prepare(sql);
    for (const auto& values : rows) statement->execute(values);
}

}  // namespace

// Precondition: control is a QAbstractButton, since the cast's result is used directly. Every '&'
// is removed, so "&Close" reads "Close".
QString caption(const QWidget* control) {
    return qobject_cast<const QAbstractButton*>(control)->text().remove('&');
}

// The rows the header describes; the amounts agree across tables, e.g. INV-1's two PJTRAN lines,
// 10.00 + 20.00, make the 30.00 of its APTran line under R1.
void fillFixture(const std::filesystem::path& folder) {
    run(folder, DatabaseId::Arveline, "INSERT INTO Vendor (VendId, Name) VALUES (?, ?)",
        {{"10001", "Atlas Glass"},
         {"10002", "Beacon Steel"},
         {"10003", "Cedar Supply"},
         {"10004", "Cedar Supply"},
         {"10005", "O'Brien Paving"}});
    run(folder, DatabaseId::Arveline,
        "INSERT INTO PJTRAN (fiscalno, system_cd, batch_id, detail_num, amount, project, vendor_num, tr_id02) "
        "VALUES ('202401', 'AP', ?, ?, ?, ?, ?, ?)",
        {{"000001", 1, money("10.00"), "24-101", "10001", "INV-1"},
         {"000001", 2, money("20.00"), "24-101", "10001", "INV-1"},
         {"000001", 3, money("12.50"), "24-101", "10001", "JO'N-2"},
         {"000002", 1, money("7.00"), "24-102", "10005", "INV-5"}});
    run(folder, DatabaseId::Arveline, "INSERT INTO APDoc (RefNbr, VendId, InvcNbr, PerPost) VALUES (?, ?, ?, ?)",
        {{"R1", "10001", "INV-1", "202401"},
         {"R2", "10001", "JO'N-2", "202401"},
         {"R3", "10001", "INV-3", "202402"},
         {"R4", "10005", "INV-5", "202402"}});
    run(folder, DatabaseId::Arveline, "INSERT INTO APTran (RefNbr, LineNbr, ProjectID, TranAmt) VALUES (?, 1, ?, ?)",
        {{"R1", "24-101", money("30.00")},
         {"R2", "24-101", money("12.50")},
         {"R3", "24-101", money("5.00")},
         {"R4", "24-102", money("7.00")}});
    run(folder, DatabaseId::Halvern, "INSERT INTO Project (Project, GlobalProject) VALUES (?, ?)",
        {{"24-101", "GP24-001"}, {"24-102", "GP24-002"}});
    // AP3 and AP5 get null Sol4_VendorID and MapSource through db::Value(); AP4's short id carries
    // a quote.
    run(folder, DatabaseId::Utility,
        "INSERT INTO MasterVendor (AP_VendorID, AP_VendorShortID, AP_VendorName, Sol4_VendorID, MapSource) "
        "VALUES (?, ?, ?, ?, ?)",
        {{"AP1", "10001", "ATLAS GLASS", "10001", "A"},
         {"AP2", "10002", "Beacon Steel Corp", "10002", "A"},
         {"AP3", "20003", "Cedar Supply", db::Value(), db::Value()},
         {"AP4", "O'B04", "O'Brien Paving", "10005", "M"},
         {"AP5", "80005", "City Water Department", db::Value(), db::Value()}});
    // Record 2 keeps its raw invoice "jo'n 2" beside the cleaned "JO'N 2", and record 5 has
    // neither; record 9 repeats record 4's vendor, project and invoice.
    run(folder, DatabaseId::Utility,
        "INSERT INTO APDist (RecordID, Vendor, Project, Invoice, Clean_Invoice, SumAmount, Name, Match_LVL) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {{1, "AP1", "24-101", "INV-1", "INV-1", money("30.00"), "ATLAS GLASS", 3},
         {2, "AP1", "24-101", "jo'n 2", "JO'N 2", money("12.50"), "ATLAS GLASS", 0},
         {3, "AP3", "24-101", "INV-9", "INV-9", money("9.00"), "Cedar Supply", 0},
         {4, "AP4", "24-102", "INV-5", "INV-5", money("7.00"), "O'Brien Paving", 3},
         {5, "AP1", "24-101", "", "", money("1.00"), "ATLAS GLASS", 0},
         {9, "AP4", "24-102", "INV-5", "INV-5", money("7.00"), "O'Brien Paving", 3}});
    run(folder, DatabaseId::Utility, "INSERT INTO StampGroup (RecordID, Invoice, SVendor) VALUES (9, 'INV-5', '10005')",
        {{}});
    run(folder, DatabaseId::Utility,
        "INSERT INTO GroupItem (fiscalno, system_cd, batch_id, detail_num, RecordID) "
        "VALUES ('202401', 'AP', '000002', 1, 9)",
        {{}});
}

// The databases must exist and hold their rows before StartUp connects, and the recorders must be
// in place before open, so that the statements sent on arrival are captured. A failing ASSERT here
// returns from SetUp, leaving the window unopened.
void SetupWindow::SetUp() {
    server::createDatabases(folder.path());
    fillFixture(folder.path());
    ASSERT_TRUE(common::StartUp("sqlite:" + folder.path().string(), folder.path().string()));
    recordUtilityCalls(embedded);
    open();
}

// The window goes first, so that it is destroyed while the databases are still open.
void SetupWindow::TearDown() {
    window.reset();
    common::CloseDatabases();
    common::globals().UtilityConnection.reset();
}

void SetupWindow::open() {
    // Each view's model gets a tester before Load, so every change made while loading is checked,
    // and a violation ends the test at once; the testers are children of the window and go with
    // it.
    window = std::make_unique<frmGrpSetup>();
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(window->VendorGrid->view()),
                                    static_cast<QAbstractItemView*>(window->APDGrid->view()),
                                    static_cast<QAbstractItemView*>(window->VDropCombo->listView()),
                                    static_cast<QAbstractItemView*>(window->InvoiceCombo->listView())})
        new QAbstractItemModelTester(view->model(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                     window.get());
    window->Load();
    window->show();
    ASSERT_TRUE(windowsystem::ready(*window));
    // Lets queued work from showing the window run before the test starts.
    QApplication::processEvents();
}

void SetupWindow::serverExecute(DatabaseId id, const std::string& sql, const std::vector<db::Value>& values) {
    run(folder.path(), id, sql, {values});
}

std::vector<std::string> SetupWindow::serverRows(const std::string& sql) {
    return ::serverRows(folder.path(), sql);
}

// "no row" stands for an empty result, so it is told apart from a row whose value is an empty
// text.
std::string SetupWindow::serverValue(const std::string& sql) {
    const std::vector<std::string> rows = serverRows(sql);
    return rows.empty() ? std::string("no row") : rows.front();
}

std::vector<std::string> SetupWindow::shown(QAbstractItemView& view, int columns) {
    return gestures::shown(view, columns);
}

std::vector<std::string> SetupWindow::vendorRows() const {
    return shown(*window->VendorGrid->view());
}

std::vector<std::string> SetupWindow::apRecordIds() const {
    return gestures::listedRecords(*window);
}

std::vector<std::string> SetupWindow::invoiceChoices() const {
    return shown(*window->InvoiceCombo->listView());
}

// -1 while no AP record is current, as on arrival.
int SetupWindow::currentApRow() const {
    return window->APLogData->currentRow();
}

// The prompts of the boxes in the order they were shown.
std::vector<QString> SetupWindow::prompts() const {
    std::vector<QString> out;
    for (const auto& box : dialogs.boxes) out.push_back(box.prompt);
    return out;
}

void SetupWindow::click(QWidget* widget) {
    // Refuses to click a hidden or disabled widget, where the click would do nothing without
    // notice.
    ASSERT_TRUE(widget->isVisible() && widget->isEnabled()) << widget->objectName().toStdString();
    // A check box or option button takes clicks on its mark and caption, not on the room beside.
    const bool marked = qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget);
    // Eight pixels in, at mid height, lands on the mark; a null point lets QTest click the
    // widget's centre.
    QTest::mouseClick(widget, Qt::LeftButton, {}, marked ? QPoint(8, widget->height() / 2) : QPoint());
}

void SetupWindow::clickHeader(ui::DataGrid& grid, int column) {
    QHeaderView* header = grid.view()->horizontalHeader();
    // sectionViewportPosition allows for scrolling, so the point is the section's middle as it is
    // now drawn; e.g. a section at 200 of width 100 is clicked at x 250.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void SetupWindow::clickRow(ui::DataGrid& grid, int row) {
    ui::GridView& view = *grid.view();
    // Scrolls first so that the cell's rectangle lies inside the viewport and the click reaches
    // it.
    view.scrollTo(view.model()->index(row, 0));
    const QRect cell = view.visualRect(view.model()->index(row, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
}

void SetupWindow::moveToRecord(int id) {
    // The second check makes sure the window's own record label followed the move, not only the
    // grid.
    ASSERT_TRUE(gestures::moveToRecord(*window, id)) << "record " << id << " is not listed";
    ASSERT_EQ(window->lblRecordID->text().toStdString(), std::to_string(id));
}

void SetupWindow::choose(ui::DropDown& dropDown, const QString& typed) {
    gestures::choose(dropDown, typed);
}
