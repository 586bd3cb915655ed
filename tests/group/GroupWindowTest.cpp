/*
 * Tests of the group stamping window, driven through a fixture that records each statement sent on
 * the database and on the connection and each dialog box shown. The window is checked against the
 * embedded server's own tables. A call such as sentOnDatabase() returns what was sent since the
 * previous call, so a bare call throws away earlier traffic before the step under test. Most tests
 * use the fixture's already activated window. A few reset it so they can load the form themselves
 * or open it from the main stamping window.
 */
#include "group/GroupFixture.h"

#include "stamp/frmStamp.h"
#include "support/WindowSystem.h"
#include "ui/ActionGuard.h"
#include "ui/Formats.h"

#include <QAccessible>
#include <QTimer>

#include <algorithm>

namespace {

// Sorts a copy taken by value, so tests can compare the listed rows as a set and ignore the
// window's order.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// An amount the server gives, in the currency format. A MONEY column reads as a decimal; a sum
// computed over one comes as a number of currency units, an integer when whole.
QString currency(const db::Value& amount) {
    // An integer sum is multiplied by 10000 before it goes to Decimal::money, so a sum of 15
    // becomes money(150000) and formats like a MONEY column read as a decimal; any other value is
    // formatted unchanged.
    return ui::formatValue(
        amount.type() == db::Type::Integer ? db::Value(db::Decimal::money(amount.integer() * 10000)) : amount,
        ui::Pattern::Currency);
}

// The five unstamped row keys in sorted order, each fiscalno|system_cd|batch_id|detail_num. The
// ADJ'02 batch carries an apostrophe, which the quote doubling in the figures test has to match.
const std::vector<std::string> kUnstampedRows = {"202401|AP|000101|1", "202401|AP|000101|2",
                                                 "202402|AP|ADJ'02|1", "202402|AP|ADJ'02|2",
                                                 "202404|AP|000104|1"};

}  // namespace

TEST_F(GroupWindow, ShowsItsControlsAndListsTheUnstampedRows) {
    EXPECT_EQ(window->windowTitle(), "Automatic Group Stamping to Global Period");
    // Button array index paired with caption; index 3 is left out on purpose and checked to be
    // null below.
    const std::pair<int, const char*> buttons[] = {{0, "Close"},
                                                   {1, "Refresh"},
                                                   {2, " ** Stamp This Group **"},
                                                   {4, "** Rollback Last Stamp **"},
                                                   {5, "Hide Selected Items"},
                                                   {6, "UnHide All Hidden Items"},
                                                   {7, "S4 Stamp Report"},
                                                   {8, "AP Stamp Report"}};
    for (const auto& [i, caption] : buttons) {
        EXPECT_EQ(ui::plainCaption(window->CmdBtn[i]->text()), caption);
        // Each button's object name carries its array index, e.g. index 7 gives "CmdBtn(7)".
        EXPECT_EQ(window->CmdBtn[i]->objectName(), QString("CmdBtn(%1)").arg(i));
    }
    // The button array has a gap: slot 3 holds no button.
    EXPECT_EQ(window->CmdBtn[3], nullptr);
    const std::pair<QLabel*, const char*> labels[] = {
        {window->lblGrpDescr[8], "Result Count"},   {window->lblGrpDescr[0], "Solomon Amount"},
        {window->lblGrpDescr[1], "Global Amount"},  {window->lblTransactions, "Number of Transactions"},
        {window->lblRecordID, "Transaction Group"}, {window->lblRecLocator, "Transaction ID"},
        {window->lblVariance, "Variance "},         {window->Label[7], "Enter Period:  (yyyymm)"}};
    for (const auto& [label, text] : labels) EXPECT_EQ(ui::plainCaption(label->text()), text);
    EXPECT_EQ(ui::plainCaption(window->GrpChkStamped->text()), "Show Stamped");
    EXPECT_EQ(ui::plainCaption(window->GrpMultiMode->text()), "Multi-Select Mode");
    EXPECT_EQ(ui::plainCaption(window->ChkSortDirect->text()), "Sort Descending");
    for (QCheckBox* c : {window->GrpChkStamped, window->GrpMultiMode, window->ChkSortDirect})
        EXPECT_FALSE(c->isChecked());
    EXPECT_EQ(window->GrpDCtrl->caption(), "Data1");
    // The two counts and the period box share one light yellow background; labels use the Window
    // role, the line edit the Base role.
    const QColor yellow(255, 255, 192);
    EXPECT_EQ(window->lblGrpCount->palette().color(QPalette::Window), yellow);
    EXPECT_EQ(window->lblBMCount->palette().color(QPalette::Window), yellow);
    EXPECT_EQ(window->TBox[1]->palette().color(QPalette::Base), yellow);
    // Only the horizontal right flag is tested, so vertical alignment flags may also be set.
    EXPECT_EQ(window->lblGrpCount->alignment() & Qt::AlignRight, Qt::AlignRight);

    // Each column is named by its field; three carry a caption of their own.
    const struct {
        ui::DataGrid* grid;
        const char* caption;
        int columns;
        std::vector<std::pair<int, const char*>> captioned;
    } grids[] = {{window->Grp01DWGrid,
                  "Solomon Project Transactions ",
                  28,
                  {{21, "TransactionID"}, {27, "TransactionGroup"}}},
                 {window->Grp02DWGrid,
                  "AP Distribution Transactions",
                  24,
                  {{8, "Invoice Mapped"}, {23, "TransactionGroup"}}}};
    for (const auto& g : grids) {
        EXPECT_EQ(g.grid->caption(), g.caption);
        // An assertion, because the captioned column indices checked next would be out of range on
        // a shorter grid.
        ASSERT_EQ(g.grid->columnCount(), g.columns);
        for (const auto& [c, caption] : g.captioned)
            EXPECT_EQ(model(g.grid)->headerData(c, Qt::Horizontal).toString(), caption);
    }
    // Column 27 is captioned "TransactionGroup" but its field is RecordID, so caption and field
    // name must be checked separately.
    EXPECT_EQ(window->Grp01DWGrid->columnName(27), "RecordID");
    EXPECT_EQ(window->Grp02DWGrid->columnName(17), "Sum Amount");
    EXPECT_EQ(model(window->Grp02DWGrid)->headerData(1, Qt::Horizontal).toString(), "acctg Date");

    // Loading reads nothing; the first activation lists the unstamped rows and counts them.
    EXPECT_EQ(window->GrpSelect, "SELECT * FROM VW_GroupStampReady  ");
    EXPECT_EQ(window->GrpCount, "SELECT COUNT(*) FROM VW_GroupStampReady  ");
    // The list is read first and its count second, both on the database; nothing goes over the
    // connection.
    EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{kUnstamped, kUnstampedCount}));
    EXPECT_TRUE(sentOnConnection().empty());
    EXPECT_EQ(sorted(listed()), kUnstampedRows);
    EXPECT_EQ(window->lblGrpCount->text(), "5");
    EXPECT_EQ(window->StampMode, 0);
    for (ui::DataGrid* grid : {window->Grp01DWGrid, window->Grp02DWGrid}) {
        EXPECT_TRUE(grid->isEnabled());
        EXPECT_EQ(grid->scrollBars(), ui::ScrollBars::Both);
        EXPECT_EQ(grid->selectedCount(), 0);
        EXPECT_EQ(grid->row(), 0);
    }
    EXPECT_EQ(window->lblBMCount->text(), "0");
    // Row 0 is current after the first read, so the figure boxes already hold its group's values
    // before any click.
    EXPECT_FALSE(window->txtVariance->text().isEmpty());
    for (QLineEdit* box : {window->txtTransactions, window->txtRecordID, window->txtRecLocator,
                           window->txtVariance, window->TAPGlobalAmount, window->TSol4Amount})
        EXPECT_TRUE(box->isReadOnly());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(dialogs.busy);
}

// For every row of both lists, each box and money cell shows what the server's own tables give
// for that row's group.
TEST_F(GroupWindow, EveryFigureShownIsTheServersForEveryRow) {
    // The first pass checks the unstamped list; one click on "Show Stamped" switches to the
    // stamped list for the second pass. Each pass needs at least one row, or the loop would prove
    // nothing.
    for (const bool stamped : {false, true}) {
        SCOPED_TRACE(stamped ? "stamped" : "unstamped");
        if (stamped) click(window->GrpChkStamped);
        ASSERT_GT(rows(), 0);
        for (int r = 0; r < rows(); ++r) {
            clickRow(window->Grp01DWGrid, r);
            // Clicking a row of the upper grid moves the lower grid to the same row.
            ASSERT_EQ(window->Grp02DWGrid->row(), r);
            // Column 21 of the upper grid holds the row's key, the TransactionID.
            const std::string locator = cell(window->Grp01DWGrid, r, 21).toStdString();
            SCOPED_TRACE(locator);
            std::string quoted;
            // Doubles each single quote so the key can sit inside a SQL string literal; ADJ'02
            // becomes ADJ''02.
            for (char c : locator) quoted += c == '\'' ? std::string("''") : std::string(1, c);
            // A separate session on the utility database in the test folder computes the expected
            // figures: 0 the count of unhidden items in the row's group, 1 the group's RecordID, 2
            // the sum of its PJTRAN amounts, 3 the APDist SumAmount, 4 that sum's variance, 5 the
            // row's own amount.
            const db::RecordSet s = server::EmbeddedSession(folder.path(), server::DatabaseId::Utility)
                                        .query(
                                            "SELECT COUNT(*), i.RecordID, SUM(t.amount), a.SumAmount, "
                                            "a.SumAmount - SUM(t.amount), "
                                            "(SELECT amount FROM ARVELINE.PJTRAN x WHERE x.fiscalno || '|' "
                                            "|| x.system_cd || '|' || x.batch_id "
                                            "|| '|' || x.detail_num = '" +
                                            quoted +
                                            "') "
                                            "FROM GroupItem i JOIN ARVELINE.PJTRAN t ON t.fiscalno = "
                                            "i.fiscalno AND t.system_cd = i.system_cd "
                                            "AND t.batch_id = i.batch_id AND t.detail_num = i.detail_num "
                                            "JOIN APDist a ON a.RecordID = i.RecordID "
                                            "WHERE i.Hidden = 0 AND i.RecordID = (SELECT RecordID FROM "
                                            "GroupItem WHERE fiscalno || '|' || "
                                            "system_cd || '|' || batch_id || '|' || detail_num = '" +
                                            quoted + "')");
            EXPECT_EQ(window->txtTransactions->text().toStdString(), s.value(0, 0).toString());
            EXPECT_EQ(window->txtRecordID->text().toStdString(), s.value(0, 1).toString());
            EXPECT_EQ(window->txtRecLocator->text().toStdString(), locator);
            EXPECT_EQ(window->TSol4Amount->text(), currency(s.value(0, 2)));
            EXPECT_EQ(window->TAPGlobalAmount->text(), currency(s.value(0, 3)));
            EXPECT_EQ(window->txtVariance->text(), currency(s.value(0, 4)));
            // Upper grid column 7 is the row's own amount, 24 the group's sum and 26 its variance;
            // lower grid column 17 is the AP sum and 23 the group id.
            EXPECT_EQ(cell(window->Grp01DWGrid, r, 7), currency(s.value(0, 5)));
            EXPECT_EQ(cell(window->Grp01DWGrid, r, 24), currency(s.value(0, 2)));
            EXPECT_EQ(cell(window->Grp01DWGrid, r, 26), currency(s.value(0, 4)));
            EXPECT_EQ(cell(window->Grp02DWGrid, r, 17), currency(s.value(0, 3)));
            EXPECT_EQ(cell(window->Grp02DWGrid, r, 23).toStdString(), s.value(0, 1).toString());
        }
    }
    // A variance of 1234.5 in United States settings.
    serverExecute(server::DatabaseId::Utility, "UPDATE APDist SET SumAmount = 1334.5 WHERE RecordID = 1");
    // "Show Stamped" was left checked by the loop, so this click returns to the unstamped list and
    // reads it again, picking up the changed SumAmount.
    click(window->GrpChkStamped);
    int shown = 0;
    for (int r = 0; r < rows(); ++r) {
        clickRow(window->Grp01DWGrid, r);
        if (window->txtRecordID->text() != "1") continue;
        // SumAmount 1334.5 less the group's transaction sum of 100 gives 1234.5, shown as
        // "$1,234.50".
        EXPECT_EQ(window->txtVariance->text(), "$1,234.50");
        ++shown;
    }
    // Group 1 has two unstamped rows (batch 000101, details 1 and 2), so the variance shows on
    // exactly two rows.
    EXPECT_EQ(shown, 2);
}

TEST_F(GroupWindow, ShowStampedAndSortingKeepEachOtherAndEmptyThePeriod) {
    // Discards the statements sent so far, so only the sort's reread is compared.
    sentOnDatabase();
    // A header clicked before "Sort Descending" was ever clicked sends no direction.
    clickHeader(window->Grp01DWGrid, 7);
    EXPECT_EQ(sentOnDatabase(),
              (std::vector<std::string>{kUnstamped + " ORDER BY [AMOUNT] ", kUnstampedCount}));
    EXPECT_EQ(listed().front(), "202404|AP|000104|1");  // $7.50, the smallest

    // Checking "Sort Descending" alone sends nothing and leaves the typed period in place; only
    // the next sort uses the direction.
    type(window->TBox[1], "202405");
    click(window->ChkSortDirect);
    EXPECT_TRUE(sentOnDatabase().empty());
    EXPECT_EQ(window->TBox[1]->text(), "202405");
    // The lower grid's header sorts the one list by its own field.
    clickHeader(window->Grp02DWGrid, 17);
    EXPECT_EQ(sentOnDatabase(),
              (std::vector<std::string>{kUnstamped + " ORDER BY [Sum Amount]  DESC ", kUnstampedCount}));
    // Rereading the list for the sort empties the period box.
    EXPECT_EQ(window->TBox[1]->text(), "");
    EXPECT_EQ(listed().front().substr(0, 6), "202401");  // its group's AP record is the largest
    QHeaderView* header = window->Grp02DWGrid->view()->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), 17);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Only the grid whose header was clicked shows a sort indicator.
    EXPECT_FALSE(window->Grp01DWGrid->view()->horizontalHeader()->isSortIndicatorShown());

    // The stamped rows keep order and direction; a short stamp is listed in neither list.
    type(window->TBox[1], "202405");
    click(window->GrpChkStamped);
    EXPECT_EQ(sentOnDatabase(),
              (std::vector<std::string>{kStamped + " ORDER BY [Sum Amount]  DESC ", kStampedCount}));
    EXPECT_EQ(window->StampMode, 1);
    // The stamped list holds a single row.
    EXPECT_EQ(listed(), std::vector<std::string>{"202403|AP|000103|1"});
    EXPECT_EQ(window->lblGrpCount->text(), "1");
    EXPECT_EQ(window->TBox[1]->text(), "");
    // Unchecking returns to mode 0 and the full unstamped set.
    click(window->GrpChkStamped);
    EXPECT_EQ(window->StampMode, 0);
    EXPECT_EQ(sorted(listed()), kUnstampedRows);
}

TEST_F(GroupWindow, AnEmptyListDisablesBothGridsAndEmptiesTheBoxes) {
    // Setting every StampGroup status to 'C' leaves no unstamped row, so the refresh returns an
    // empty list.
    serverExecute(server::DatabaseId::Utility, "UPDATE StampGroup SET Status = 'C'");
    click(window->CmdBtn[1]);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(window->lblGrpCount->text(), "0");
    for (ui::DataGrid* grid : {window->Grp01DWGrid, window->Grp02DWGrid}) {
        EXPECT_FALSE(grid->isEnabled());
        EXPECT_EQ(grid->scrollBars(), ui::ScrollBars::None);
    }
    for (QLineEdit* box : {window->txtTransactions, window->txtRecordID, window->txtRecLocator,
                           window->txtVariance, window->TAPGlobalAmount, window->TSol4Amount})
        EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
}

TEST_F(GroupWindow, TheGridsMoveTogetherAndTheSelectionCountFollows) {
    // A click on the lower grid moves the upper grid, and the boxes follow the upper grid's row.
    clickRow(window->Grp02DWGrid, 3);
    EXPECT_EQ(window->Grp01DWGrid->row(), 3);
    EXPECT_EQ(window->txtRecLocator->text(), cell(window->Grp01DWGrid, 3, 21));
    // One row at a time: a click selects that row alone.
    clickRow(window->Grp01DWGrid, 1);
    // In single selection mode the second click replaces the first, so the count stays 1.
    clickRow(window->Grp01DWGrid, 2);
    EXPECT_EQ(window->Grp01DWGrid->selectedCount(), 1);
    EXPECT_EQ(window->lblBMCount->text(), "1");

    // Multi-select mode changes only the upper grid; the lower grid keeps selecting one row.
    click(window->GrpMultiMode);
    EXPECT_EQ(window->Grp01DWGrid->rowSelection(), ui::RowSelection::Several);
    EXPECT_EQ(window->Grp02DWGrid->rowSelection(), ui::RowSelection::One);
    clickRow(window->Grp01DWGrid, 0);
    // Rows 0 and 4 join row 2, which was already selected, making three.
    clickRow(window->Grp01DWGrid, 4);
    EXPECT_EQ(window->lblBMCount->text(), "3");
    // The keyboard selects too, and the count follows it.
    QTest::keyClick(window->Grp01DWGrid->view(), Qt::Key_Up);
    QTest::keyClick(window->Grp01DWGrid->view(), Qt::Key_Space);
    EXPECT_EQ(window->lblBMCount->text(), "4");

    click(window->GrpMultiMode);
    // Leaving multi-select mode clears the selection and the count.
    EXPECT_EQ(window->Grp01DWGrid->selectedCount(), 0);
    EXPECT_EQ(window->lblBMCount->text(), "0");
    clickRow(window->Grp01DWGrid, 2);
    EXPECT_EQ(window->lblBMCount->text(), "1");
    // After a refresh nothing is selected, and the count says so.
    click(window->CmdBtn[1]);
    EXPECT_EQ(window->Grp01DWGrid->selectedCount(), 0);
    EXPECT_EQ(window->lblBMCount->text(), "0");
}

TEST_F(GroupWindow, TheListIsReadAgainEachTimeTheUserArrivesFromAnotherWindow) {
    ASSERT_TRUE(windowsystem::activate(*window));
    click(window->GrpChkStamped);
    sentOnDatabase();
    // Setting User1 on batch 000104 makes it stamped, as another clerk's stamping would.
    serverExecute(server::DatabaseId::Arveline,
                  "UPDATE PJTRAN SET User1 = '202311' WHERE batch_id = '000104'");

    // Switching away to another program and back sends nothing.
    windowsystem::leaveForAnotherProgram();
    windowsystem::comeBackFromAnotherProgram(*window);
    EXPECT_TRUE(sentOnDatabase().empty());

    // Only arrival from another window of this program reads the list again, and it keeps the
    // "Show Stamped" choice.
    ASSERT_TRUE(windowsystem::arriveFromAnotherWindow(*window));
    // "Show Stamped" is still set: the stamped rows, another clerk's among them.
    EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{kStamped, kStampedCount}));
    EXPECT_EQ(sorted(listed()), (std::vector<std::string>{"202403|AP|000103|1", "202404|AP|000104|1"}));
}

TEST_F(GroupWindow, AFailedLoadShowsItsBoxAndClosesTheDatabases) {
    // The fixture's window is dropped and the utility database taken away, so a fresh form's Load
    // fails.
    window.reset();
    common::globals().UtilityDb.reset();
    frmGroup group;
    EXPECT_FALSE(group.Load());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Database Error -- Group Form Load");
    EXPECT_FALSE(dialogs.boxes[0].prompt.isEmpty());
    // After the failure both global database handles are null.
    EXPECT_EQ(common::globals().SourceDb, nullptr);
    EXPECT_EQ(common::globals().UtilityDb, nullptr);
}

TEST_F(GroupWindow, TheMainWindowsButtonOpensItModallyAndOnlyCloseEndsIt) {
    // The main window is loaded on its own, and the group window is opened from its button.
    window.reset();
    frmStamp main;
    ASSERT_TRUE(main.Load());
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(main.cmdButton[4]->isEnabled());
    // Two openings check that each one reads the list afresh.
    for (int opening = 0; opening < 2; ++opening) {
        int listedRows = -1;
        bool stillOpen = false;
        // Runs inside the modal loop: the button click below does not return until the group
        // window ends, so the checks must be queued before it.
        QTimer::singleShot(0, &main, [&] {
            auto* group = qobject_cast<frmGroup*>(QApplication::activeModalWidget());
            ASSERT_NE(group, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(group));
            // Lets the activation's read fill the upper grid before its rows are counted.
            QApplication::processEvents();
            listedRows = group->Grp01DWGrid->view()->model()->rowCount();
            // Neither Escape nor the title bar closes it.
            QTest::keyClick(group, Qt::Key_Escape);
            group->close();
            // Read after the Escape and the close request, and before Close, so it records whether
            // either of them ended the window.
            stillOpen = group->isVisible();
            QTest::mouseClick(group->CmdBtn[0], Qt::LeftButton);
        });
        QTest::mouseClick(main.cmdButton[4], Qt::LeftButton);
        EXPECT_TRUE(stillOpen);
        // After Close no modal window is left.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Each opening loads afresh: another clerk's stamping shows at the second.
        EXPECT_EQ(listedRows, opening == 0 ? 5 : 3);
        serverExecute(server::DatabaseId::Arveline,
                      "UPDATE PJTRAN SET User1 = '202311' WHERE batch_id = '000101'");
    }
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(GroupWindow, TheKeyboardReachesEveryControlAndSorts) {
    ASSERT_TRUE(windowsystem::activate(*window));
    // The expected tab order, starting from "Show Stamped" and ending with the Close button.
    std::vector<QWidget*> expected = {window->GrpChkStamped,
                                      window->GrpMultiMode,
                                      window->TSol4Amount,
                                      window->TAPGlobalAmount,
                                      window->Grp01DWGrid->view(),
                                      window->txtTransactions,
                                      window->txtRecordID,
                                      window->txtRecLocator,
                                      window->txtVariance,
                                      window->Grp02DWGrid->view(),
                                      window->TBox[1]};
    for (int i : {2, 4, 5, 6}) expected.push_back(window->CmdBtn[i]);
    expected.push_back(window->ChkSortDirect);
    for (int i : {7, 8, 1, 0}) expected.push_back(window->CmdBtn[i]);
    window->GrpChkStamped->setFocus();
    std::vector<QWidget*> visited;
    // Tab is pressed once per expected widget, and the focused widget is recorded before each
    // press.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        visited.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);
    // Every visible widget reachable by Tab must carry a non-empty accessible name. A widget with
    // no accessible interface is not checked.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible()) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        EXPECT_FALSE(a && a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    }
    EXPECT_EQ(window->txtVariance->accessibleName(), "Variance");
    EXPECT_EQ(window->TBox[1]->accessibleName(), "Enter Period:  (yyyymm)");

    // Ctrl+Enter in a grid sorts by its current column, as the header click does.
    sentOnDatabase();
    clickRow(window->Grp02DWGrid, 0);
    QTableView* view = window->Grp02DWGrid->view();
    // Column 13 of the lower grid is the Name field; since "Sort Descending" is unchecked, the
    // clause has no direction.
    view->setCurrentIndex(view->model()->index(0, 13));
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(sentOnDatabase(),
              (std::vector<std::string>{kUnstamped + " ORDER BY [Name] ", kUnstampedCount}));
    // Alt with the underlined letter works the check boxes and buttons.
    QTest::keyClick(window->windowHandle(), Qt::Key_P, Qt::AltModifier);
    // The button is pressed and let go, as by a click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->GrpChkStamped->isChecked(); }));
    EXPECT_EQ(window->StampMode, 1);
}
