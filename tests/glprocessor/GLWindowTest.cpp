/*
 * Drives the GL journal window of the GLWindow fixture through mouse and key clicks, and checks
 * what it sent against the recorder and what it shows against the server's own queries. Each test
 * clears the recorded statements with sent() before the step it checks. A test that opens the
 * window from the main window cannot run code after its click, since the click enters the window's
 * modal loop. WhenJournalShows handles that case: a timer fires inside that loop, finds the
 * journal window and acts on it. accessibleName reads the name that assistive tools get for a
 * widget.
 */
#include "GLFixture.h"

#include "stamp/frmStamp.h"
#include "support/UtilitySchemaDriver.h"
#include "ui/ActionGuard.h"

#include <QAccessible>
#include <QGroupBox>
#include <QTimer>

#include <functional>

namespace {

// Acts once on the journal window when it is up modally, however long its loading takes. A
// window that never showed is a failure when this ends; the test then goes on.
class WhenJournalShows {
public:
    // Polls every 5 ms. The timer fires inside whatever event loop is running, including the modal
    // one that the main window's click enters. The object must therefore live across that click,
    // which is why the tests put it in a block around the click.
    explicit WhenJournalShows(std::function<void(frmGLProcessor&)> act) : act_(std::move(act)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* journal = qobject_cast<frmGLProcessor*>(QApplication::activeModalWidget());
            // No modal widget yet, or another dialog, or a journal not yet visible: keep polling.
            if (!journal || !journal->isVisible()) return;
            // Stopping before acting keeps the timer from firing again while act runs its own
            // event loops (waits, clicks), so act runs at most once.
            poll_.stop();
            acted_ = true;
            act_(*journal);
        });
        poll_.start(5);
    }
    // Runs when the test's block ends, after the modal click has returned.
    ~WhenJournalShows() {
        if (!acted_) ADD_FAILURE() << "the journal window did not show";
    }

private:
    std::function<void(frmGLProcessor&)> act_;
    // The timeout lambda captures this, so the object stays where it was built; QTimer makes it
    // non-copyable anyway.
    QTimer poll_;
    bool acted_ = false;
};

// Widgets with no accessible interface give an empty name, which the caption checks treat as
// missing.
QString accessibleName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

}  // namespace

TEST_F(GLWindow, LoadsTheFiveSourcesInOrderAndShowsWhatTheServerHolds) {
    EXPECT_EQ(window->windowTitle(), "Global GL Journal Entry Processing");
    EXPECT_EQ(sent(), kLoadStatements);
    // Attached and emptied, then handed over: once each, in both steps.
    EXPECT_EQ(handovers, 10);

    // Keeps each server row's first field, the text up to the first '|'. A one-column query gives
    // its whole row, e.g. "2" from "2".
    const auto serverColumn = [&](const std::string& sql) {
        std::vector<std::string> keys;
        for (const std::string& row : serverRows(sql)) keys.push_back(row.substr(0, row.find('|')));
        return keys;
    };
    EXPECT_EQ(shown(window->GLJGrid, 1),
              serverColumn("SELECT ExcelRow FROM VW_GLJ_Download ORDER BY [JournalDate] ASC"));
    // The earliest journal date is APA-1's 2025-01-10, shown month first.
    EXPECT_EQ(shown(window->GLJGrid, 2).front(), "01/10/2025");
    EXPECT_EQ(shown(window->GLJCodeList, 2),
              serverColumn("SELECT JournalID FROM GLJ_CodeLookup ORDER BY [CODE] ASC"));
    // Sorted by Code: ACC-1 and ACC'2 both read ACC, and the key of blanks is ADJ.
    EXPECT_EQ(shown(window->GLJCodeList, 1), (std::vector<std::string>{"ACC", "ACC", "ADJ", "APA", "REV"}));
    // The totals of every listed record, as the server sums them.
    expectServerSums("", 8, "1234727.75", "1234727.75");
    // The four balanced entries: 100.00 + 50.00 + 1234567.50 + 10.25 = 1234727.75 each side, over
    // 8 records.
    EXPECT_EQ(shownTotals(), (std::vector<std::string>{"8", "$1,234,727.75", "$1,234,727.75"}));
    EXPECT_EQ(window->lblAPAStatus->text(), "Included");
    // The drop lists show the first code's CSI code and vendor.
    ASSERT_EQ(currentCode(), shown(window->GLJCodeList, 2).front());
    EXPECT_EQ(window->CSICombo->text().toStdString(), shown(window->GLJCodeList, 3).front());
    EXPECT_EQ(window->VendorCombo->text().toStdString(), shown(window->GLJCodeList, 4).front());
    // The three inserted CSI codes.
    EXPECT_EQ(window->CSICombo->listView()->model()->rowCount(), 3);
    // The vendor list is ordered by name, so Atlas Steel comes before Bay Glass and O'Neil
    // Utilities. Column 1 holds the name.
    EXPECT_EQ(window->VendorCombo->listView()->model()->index(0, 1).data().toString(), "Atlas Steel");

    EXPECT_EQ(window->GLJGrid->rowSelection(), ui::RowSelection::One);
    EXPECT_EQ(window->GLJCodeList->rowSelection(), ui::RowSelection::One);
    for (QCheckBox* box :
         {window->ChkMultiSel01, window->ChkTotals, window->OptBaseSort, window->OptCodeSort})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    // No message box was shown and the busy state was left off.
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(dialogs.busy);
}

TEST_F(GLWindow, ShowsEveryCaptionAsWritten) {
    // Captions are compared with their trailing spaces. Entry i belongs to CmdBtn[i], and frameOf
    // holds the same buttons' frames in the same order.
    const char* buttons[] = {
        "Close",          "Set Selected",   "Refresh",         "Set Selected",
        "Refresh ",       "Exclude APA",    "Include APA",     "Create Solomon Batch From Selected Records ",
        "UnSet Selected", "UnSet Selected", "Set All Records", "Set All Records",
        "UnSet All",      "UnSet All "};
    QGroupBox* frameOf[] = {
        window->ControlFrame, window->BtnFrame1,    window->BtnFrame1, window->Frame1,    window->Frame1,
        window->ControlFrame, window->ControlFrame, window->BtnFrame1, window->BtnFrame1, window->Frame1,
        window->BtnFrame1,    window->Frame1,       window->BtnFrame1, window->Frame1};
    // Each of the 14 buttons must match its caption, its "CmdBtn(i)" object name, its frame and
    // its accessible name.
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(ui::plainCaption(window->CmdBtn[i]->text()), buttons[i]) << i;
        EXPECT_EQ(window->CmdBtn[i]->objectName(), QString("CmdBtn(%1)").arg(i));
        EXPECT_EQ(window->CmdBtn[i]->parentWidget(), frameOf[i]) << i;
        EXPECT_EQ(accessibleName(window->CmdBtn[i]), buttons[i]) << i;
    }
    const std::pair<QWidget*, const char*> texts[] = {
        {window->OptBaseSort, "Reverse Sort  "},
        {window->OptCodeSort, "Reverse Sort"},
        {window->ChkMultiSel01, "Click to Enter Multi-Select Mode "},
        {window->ChkTotals, "Calculate Totals for Selected Transactions Only "},
        {window->lblCSI, "CSI Code Drop List"},
        {window->lblVendor, "Vendor Drop List"},
        {window->lblTransactions, "Transactions:"},
        {window->Label1, "Total Debits:"},
        {window->lblCredits, "Total Credits:"},
    };
    for (const auto& [w, text] : texts) {
        // Any entry that is not a label must be a check box, since the second cast is used
        // unchecked.
        const QString shownText =
            qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text() : qobject_cast<QCheckBox*>(w)->text();
        EXPECT_EQ(ui::plainCaption(shownText), text) << w->objectName().toStdString();
    }
    EXPECT_EQ(window->GLJGrid->caption(), "GL Global Journal Entry Transactions");
    EXPECT_EQ(window->GLJCodeList->caption(), "GL Journal ID Code Listing");
    const std::vector<std::string> recordCaptions = {"Active ",    "Excel Row", "Journal Date", "Journal ID",
                                                     "Seq",        "Line",      "Account",      "Fund",
                                                     "Department", "Project",   "Debit",        "Credit"};
    const std::vector<std::string> codeCaptions = {"Active ",   "Code",  "Journal ID", "CSI",
                                                   "Vendor ID", "Debit", "Credit"};
    // Reads each column's horizontal header text, in column order.
    const auto captions = [](const QAbstractItemModel* m) {
        std::vector<std::string> out;
        for (int c = 0; c < m->columnCount(); ++c)
            out.push_back(m->headerData(c, Qt::Horizontal).toString().toStdString());
        return out;
    };
    EXPECT_EQ(captions(window->GLJGrid->view()->model()), recordCaptions);
    EXPECT_EQ(captions(window->GLJCodeList->view()->model()), codeCaptions);
    // The CSI list shows its raw field name as a header, unlike the vendor list.
    EXPECT_EQ(captions(window->CSICombo->listView()->model()),
              (std::vector<std::string>{"CSI_Code", "Description"}));
    EXPECT_EQ(captions(window->VendorCombo->listView()->model()),
              (std::vector<std::string>{"Vendor ID", "Vendor Name"}));
    const std::pair<ui::DataControl*, const char*> sources[] = {{window->GLData, "GLData"},
                                                                {window->GLStats, "GLStats"},
                                                                {window->GLCode, "GLCode"},
                                                                {window->CSIData, "CSIDrop"},
                                                                {window->VendorData, "VendorData"}};
    // CSIData's caption reads "CSIDrop", not its member name.
    for (const auto& [source, caption] : sources) EXPECT_EQ(source->caption(), caption);

    // Boxes and lists are named after what names them on screen; every control has a name.
    EXPECT_EQ(accessibleName(window->txtDebits), "Total Debits:");
    EXPECT_EQ(accessibleName(window->CSICombo->editor()), "CSI Code Drop List");
    EXPECT_EQ(accessibleName(window->GLJCodeList->view()), "GL Journal ID Code Listing");
    // Only visible widgets that take Tab focus must be named; hidden ones and ones reached only by
    // mouse are skipped.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible()) continue;
        EXPECT_FALSE(accessibleName(w).isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
}

// The sort keys are the columns' fields; the direction boxes act at the next reading of any kind.
TEST_F(GLWindow, SortsByTheClickedFieldInTheDirectionOfTheNextReading) {
    sent();
    // Checking the box alone reads nothing; the grid keeps its ascending dates until the next
    // reading.
    click(window->OptBaseSort);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(shown(window->GLJGrid, 2).front(), "01/10/2025");

    // Column 1 is Excel Row. All five sources are read again, with records descending because the
    // box is checked and codes in their default order.
    clickHeader(window->GLJGrid, 1);
    EXPECT_EQ(sent(), requery("ORDER BY [ExcelRow] DESC", "ORDER BY [CODE] ASC"));
    EXPECT_EQ(shown(window->GLJGrid, 1), (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2"}));
    EXPECT_EQ(window->GLJGrid->view()->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(window->GLJGrid->view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    click(window->OptCodeSort);
    clickHeader(window->GLJCodeList, 2);
    EXPECT_EQ(sent(), requery("ORDER BY [ExcelRow] DESC", "ORDER BY [JournalID] DESC"));
    // Descending by JournalID: '-' sorts after the quote, so ACC-1 comes before ACC'2, and the key
    // of blanks sorts last.
    EXPECT_EQ(shown(window->GLJCodeList, 2),
              (std::vector<std::string>{"REV-1", "APA-1", "ACC-1", "ACC'2", "  "}));
    // Both grids start again at their first row.
    EXPECT_EQ(currentCode(), "REV-1");
    EXPECT_EQ(window->GLJGrid->row(), 0);

    // Refresh of the records re-reads without re-binding; that of the codes re-binds first.
    click(window->OptBaseSort);
    // Counted from zero so that each refresh's handovers can be told apart.
    handovers = 0;
    // The records' Refresh hands each of the five sources one record set, with no emptying step.
    click(window->CmdBtn[2]);
    EXPECT_EQ(sent(), requery("ORDER BY [ExcelRow] ASC", "ORDER BY [JournalID] DESC"));
    EXPECT_EQ(handovers, 5);
    handovers = 0;
    // The codes' Refresh empties the five sources and then hands them over, twice five.
    click(window->CmdBtn[4]);
    EXPECT_EQ(sent(), requery("ORDER BY [ExcelRow] ASC", "ORDER BY [JournalID] DESC"));
    EXPECT_EQ(handovers, 10);
    // With the record box cleared the order is ascending again, so the lowest Excel Row, 2, comes
    // first.
    EXPECT_EQ(shown(window->GLJGrid, 1).front(), "2");

    // From the keyboard: Ctrl+Enter sorts by the current cell's column.
    window->GLJCodeList->view()->setFocus();
    // Moves the current cell one column right, onto Code. The sort key then uses that field's own
    // spelling, [Code], still descending as the code box is checked.
    QTest::keyClick(window->GLJCodeList->view(), Qt::Key_Right);
    QTest::keyClick(window->GLJCodeList->view(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(sent(), requery("ORDER BY [ExcelRow] ASC", "ORDER BY [Code] DESC"));

    // Other modes run nothing.
    window->RefreshGLData(2);
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(dialogs.busy);
}

TEST_F(GLWindow, TotalsOfAllOrOfTheSelectedRecordsAreTheServersSums) {
    sent();
    // Checking the box reads at once, swapping the stats source for the selected view.
    click(window->ChkTotals);
    EXPECT_EQ(sent(), requery("ORDER BY [JournalDate] ASC", "ORDER BY [CODE] ASC",
                              "SELECT * FROM VW_GLJStats_Selected"));
    // Selected: active records of active codes.
    expectServerSums(" WHERE r.StatusMark = 1 AND c.ActiveStatus = 1", 3, "1234617.50", "1234567.50");
    // Active codes are APA-1 and ACC'2, and their active records are rows 4, 6 and 7: 50.00 +
    // 1234567.50 debit, 1234567.50 credit. ACC-1's row 3 and REV-1's row 9 are active but their
    // codes are not. A whole-cent total shows without its trailing zero.
    EXPECT_EQ(shownTotals(), (std::vector<std::string>{"3", "$1,234,617.5", "$1,234,567.5"}));

    // A zero total shows as a figure.
    serverExecute("UPDATE JournalCode SET ActiveStatus = 0");
    // With every code inactive, the selected view sums nothing.
    click(window->CmdBtn[2]);
    EXPECT_EQ(shownTotals(), (std::vector<std::string>{"0", "$0.00", "$0.00"}));

    sent();
    // Clearing the box returns the stats statement, second of the five, to the full view.
    click(window->ChkTotals);
    EXPECT_EQ(sent().at(1), "SELECT * FROM VW_GLJStats");
    EXPECT_EQ(shownTotals(), (std::vector<std::string>{"8", "$1,234,727.75", "$1,234,727.75"}));
    // A total already shown keeps its form.
    window->txtTransactions->setText("1234");
    EXPECT_EQ(window->txtTransactions->text(), "1,234");
}

TEST_F(GLWindow, MultiSelectModeChangesBothGridsAndSendsNothing) {
    sent();
    // One-row mode: the second click replaces the first selection.
    clickRow(window->GLJGrid, 1);
    clickRow(window->GLJGrid, 3);
    EXPECT_EQ(window->GLJGrid->selectedCount(), 1);

    click(window->ChkMultiSel01);
    EXPECT_EQ(window->GLJGrid->rowSelection(), ui::RowSelection::Several);
    EXPECT_EQ(window->GLJCodeList->rowSelection(), ui::RowSelection::Several);
    // In several-row mode a plain click adds rows 3 and 5 together, keeping the row chosen before
    // the switch.
    clickRow(window->GLJGrid, 5);
    clickRow(window->GLJCodeList, 0);
    clickRow(window->GLJCodeList, 2);
    // Ctrl+click on row 0 removes it again, so row 2 is the only one left.
    clickRow(window->GLJCodeList, 0, Qt::ControlModifier);
    EXPECT_EQ(window->GLJGrid->selectedCount(), 2);
    ASSERT_EQ(window->GLJCodeList->selectedCount(), 1);
    EXPECT_EQ(window->GLJCodeList->selectedBookmark(0), 2u);

    click(window->ChkMultiSel01);
    EXPECT_EQ(window->GLJGrid->rowSelection(), ui::RowSelection::One);
    EXPECT_EQ(window->GLJCodeList->rowSelection(), ui::RowSelection::One);
    // Switching the mode both ways only changes the grids.
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(GLWindow, AFailedReadingShowsTheServersTextAndKeepsWhatWasShown) {
    const auto before = shown(window->GLJGrid, 1);
    const auto codesBefore = shown(window->GLJCodeList, 2);
    // A driver whose schema lacks the vendor view, so a reading fails at the fifth statement after
    // the first four have run.
    UtilitySchemaDriver faulty(folder.path());
    faulty.removeView("VW_GLJVendorList");
    recordUtilityCalls(faulty);
    // A server change that only a successful reading would show.
    serverExecute("DELETE FROM GLJRecord WHERE ExcelRow = 2");

    click(window->CmdBtn[2]);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].prompt.contains("VW_GLJVendorList"))
        << dialogs.boxes[0].prompt.toStdString();
    // The box takes its title from the caption of the button that was clicked.
    EXPECT_EQ(dialogs.boxes[0].title, "Refresh");
    EXPECT_FALSE(dialogs.busy);
    // Nothing was handed over: the grids show what they showed.
    EXPECT_EQ(shown(window->GLJGrid, 1), before);
    EXPECT_EQ(shown(window->GLJCodeList, 2), codesBefore);

    // The window stays usable: with the view back the same button reads the server.
    recordUtilityCalls(embedded);
    click(window->CmdBtn[2]);
    // The row deleted on the server is gone after this reading.
    EXPECT_EQ(shown(window->GLJGrid, 1).size(), before.size() - 1);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(GLWindow, TheMainWindowsButtonOpensItModallyAndOnlyCloseEndsIt) {
    // Drops the fixture's window so the only journal window is the one the main window opens.
    window.reset();
    frmStamp main;
    ASSERT_TRUE(main.Load());
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(main.cmdButton[7]->isEnabled());
    sent();

    std::vector<std::string> seen;
    bool stillOpen = false;
    {
        WhenJournalShows act([&](frmGLProcessor& journal) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&journal));
            seen = shown(journal.GLJGrid, 1);
            // Escape must leave the window open; stillOpen records it before Close is clicked.
            QTest::keyClick(&journal, Qt::Key_Escape);
            stillOpen = journal.isVisible();
            // Close ends the modal loop, so the main window's click returns.
            click(journal.CmdBtn[0]);
        });
        // Blocks until the journal closes; act's destructor then checks that it ran.
        click(main.cmdButton[7]);
    }
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(seen.size(), 8u);
    // Opening sends no APA filter: what the server holds stays in force.
    EXPECT_EQ(sent(), kLoadStatements);
    EXPECT_TRUE(dialogs.boxes.empty());
    // No journal window remains under the main window once it is closed.
    EXPECT_TRUE(main.findChildren<frmGLProcessor*>().empty());
}

TEST_F(GLWindow, AWindowThatCouldNotReadOpensEmptyAndItsRefreshTriesAgain) {
    window.reset();
    UtilitySchemaDriver faulty(folder.path());
    faulty.removeView("VW_GLJStats");
    recordUtilityCalls(faulty);
    frmStamp main;
    ASSERT_TRUE(main.Load());
    main.show();
    // Start values that an act which never ran would fail on both.
    std::size_t rowsBefore = 99, rowsAfter = 0;
    {
        WhenJournalShows act([&](frmGLProcessor& journal) {
            rowsBefore = shown(journal.GLJGrid, 1).size();
            // Restores the full schema before trying again.
            recordUtilityCalls(embedded);
            // The codes' Refresh reads all five sources, records included.
            click(journal.CmdBtn[4]);
            rowsAfter = shown(journal.GLJGrid, 1).size();
            click(journal.CmdBtn[0]);
        });
        click(main.cmdButton[7]);
    }
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].prompt.contains("VW_GLJStats"));
    // A failed opening titles its box after the window, not after a button.
    EXPECT_EQ(dialogs.boxes[0].title, "GL Processing");
    EXPECT_EQ(rowsBefore, 0u);
    EXPECT_EQ(rowsAfter, 8u);
    EXPECT_FALSE(dialogs.busy);
}

TEST_F(GLWindow, TabFollowsTheLayoutAndAltReachesTheButtons) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const std::vector<QWidget*> expected = {window->GLJGrid->view(),
                                            window->CmdBtn[10],
                                            window->CmdBtn[12],
                                            window->CmdBtn[1],
                                            window->CmdBtn[8],
                                            window->CmdBtn[2],
                                            window->OptBaseSort,
                                            window->CmdBtn[7],
                                            window->GLJCodeList->view(),
                                            window->CmdBtn[11],
                                            window->CmdBtn[13],
                                            window->CmdBtn[3],
                                            window->CmdBtn[9],
                                            window->CmdBtn[4],
                                            window->OptCodeSort,
                                            window->CSICombo->editor(),
                                            window->VendorCombo->editor(),
                                            window->ChkMultiSel01,
                                            window->ChkTotals,
                                            window->txtTransactions,
                                            window->txtDebits,
                                            window->txtCredits,
                                            window->CmdBtn[6],
                                            window->CmdBtn[5],
                                            window->CmdBtn[0]};
    // Starts at the records grid and records the focus before each Tab, once per expected widget,
    // ending on Close.
    window->GLJGrid->setFocus();
    std::vector<QWidget*> visited;
    QStringList names;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        visited.push_back(QApplication::focusWidget());
        // Object names, with "none" when nothing has focus, for the failure message.
        names << (visited.back() ? visited.back()->objectName() : QString("none"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected) << names.join(", ").toStdString();

    // Alt+M enters multi-select mode; Alt+S asks for "Set Selected" of the records. A key clicks
    // its control the way a button shows a click: a moment later.
    QTest::keyClick(window.get(), Qt::Key_M, Qt::AltModifier);
    // The check box changes a moment after the key, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->ChkMultiSel01->isChecked(); }));
    EXPECT_EQ(window->GLJGrid->rowSelection(), ui::RowSelection::Several);
    // The scripted Cancel answers the confirmation, so no status is changed.
    dialogs.answers = {ui::Answer::Cancel};
    QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs.boxes.empty(); }));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].prompt, "Set Active Status on Selected Records, Are You Sure ?");
}
