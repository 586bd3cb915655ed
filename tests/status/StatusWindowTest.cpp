/*
 * Checks the AP status window against the fixture's server: its captions, the nine read-only
 * figure boxes in four frames, the report and task menus, and the batch drop-down. Each test
 * drives the window, then compares what it shows with the server's rows and with the statements
 * recorded on the utility database and connection. Calling sentOnDatabase() without using its
 * result sets aside what was sent earlier, so later checks see only the test's own statements.
 * UtilitySchemaDriver builds an altered schema, recordUtilityCalls points the window's calls at
 * it, and recordUtilityCalls(embedded) points them back.
 */
#include "StatusFixture.h"

#include "stamp/frmStamp.h"
#include "support/UtilitySchemaDriver.h"
#include "support/WindowSystem.h"
#include "ui/ActionGuard.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

TEST_F(StatusWindow, ShowsTheControlsTheFiguresOfTheServerAndItsBatches) {
    EXPECT_EQ(window->windowTitle(), "AP Transaction Processing Status");
    const std::pair<QGroupBox*, const char*> frames[] = {{window->TotalFrame, "Totals "},
                                                         {window->Frame1, "PJTran"},
                                                         {window->Frame2, "Check Requests"},
                                                         {window->Frame3, "Purchase Orders"}};
    // Maps each figure index to its frame: boxes 0–1 sit in Totals, 2–3 in PJTran, 4–5 in Check
    // Requests and 6–8 in Purchase Orders; for example TxtStatus[7] gives frameOf[7] = 3, which is
    // Frame3.
    const int frameOf[] = {0, 0, 1, 1, 2, 2, 3, 3, 3};
    for (const auto& [frame, caption] : frames) EXPECT_EQ(frame->title(), caption);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(window->LblStatus[i]->objectName(), QString("LblStatus(%1)").arg(i));
        EXPECT_EQ(window->TxtStatus[i]->objectName(), QString("TxtStatus(%1)").arg(i));
        EXPECT_TRUE(window->TxtStatus[i]->isReadOnly());
        EXPECT_EQ(window->TxtStatus[i]->parentWidget(), frames[frameOf[i]].first) << i;
    }
    EXPECT_EQ(ui::plainCaption(window->Label1->text()), "Auto-Batch Report Select->");
    EXPECT_EQ(window->BatchListDrop->accessibleName(), "Auto-Batch Report Select->");
    EXPECT_EQ(ui::plainCaption(window->CmdBtn->text()), "Close");
    EXPECT_EQ(window->BatchListData->caption(), "BatchListData");

    EXPECT_EQ(ui::plainCaption(window->ReportMenu->title()), "Status Reports");
    EXPECT_EQ(ui::plainCaption(window->TasksMenu->title()), "Follow-up Tasks");
    // Items 5 and 6 end with a blank, and the comparison keeps it, so the trailing space is part
    // of the expected caption.
    const char* reports[] = {"AP Distribution All Records",          "AP Distribution Matching Records",
                             "AP Distribution Non-Matching Records", "AP Distribution EIS Records",
                             "AP Distribution PO-Batch Records",     "Auto Batch Detail All Records ",
                             "Auto Batch Detail - No CSI Code ",     "Variance Threshold Exceeded"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ui::plainCaption(window->APReport[i]->text()), reports[i]);
        // The names put a zero before the index, so index 5 must be named APReport05.
        EXPECT_EQ(window->APReport[i]->objectName(), QString("APReport0%1").arg(i));
        EXPECT_TRUE(window->APReport[i]->isEnabled());
    }
    const char* tasks[] = {"Re-Sync AP Distribution to Solomon", "Run PO Auto-Batch", "Run EIS Auto-Batch",
                           "Run Auto Batch Post Processing Tasks"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ui::plainCaption(window->APTasks[i]->text()), tasks[i]);
        EXPECT_EQ(window->APTasks[i]->objectName(), QString("APTasks0%1").arg(i));
        EXPECT_TRUE(window->APTasks[i]->isEnabled());
    }

    // The labels are the view's own column names, the boxes its values.
    EXPECT_EQ(shownFigures(), serverFigures());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(window->TxtStatus[i]->accessibleName(), window->LblStatus[i]->text());
    // A figure reads as its label, "=", then its value; the seeded server holds 4 AP records, 3 of
    // them marked.
    EXPECT_EQ(shownFigures()[0], "Total AP Records=4");
    EXPECT_EQ(shownFigures()[7], "Marked For Auto-Batch=3");
    EXPECT_EQ(listedBatches(), (std::vector<std::string>{"000102|Open", "000101|Closed"}));
    // Column 1 holds the batch's description and column 2 its creation date, shown as
    // month/day/year.
    QAbstractItemModel* listModel = list()->model();
    EXPECT_EQ(listModel->headerData(2, Qt::Horizontal).toString(), "Created On");
    EXPECT_EQ(listModel->index(0, 1).data().toString(), "EIS charge entry from AP");
    EXPECT_EQ(listModel->index(0, 2).data().toString(), "05/20/2025");
    EXPECT_EQ(window->BatchListDrop->text(), "");

    // Loading reads the figures; the first activation reads the list.
    EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{kStatusStatement, kListStatement}));
    EXPECT_TRUE(sentOnConnection().empty());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(dialogs.busy);
}

TEST_F(StatusWindow, AFaultyStatusViewGetsItsBoxAndChangesNoFigure) {
    struct Case {
        const char* what;
        std::string select;                // empty: the view is missing
        std::vector<std::string> figures;  // shown afterwards; empty: those of before
        const char* box;                   // the box's prompt before "In Procedure GetSQLStatus()"
    };
    const std::vector<std::string> renamed = {"A=1", "B=2", "C=3", "D=4", "E=5", "F=6", "G=7", "H=8", "I=9"};
    const Case cases[] = {
        {"renamed columns rename the labels; a tenth is not shown",
         "SELECT 1 AS A, 2 AS B, 3 AS C, 4 AS D, 5 AS E, 6 AS F, 7 AS G, 8 AS H, 9 AS I, 10 AS J", renamed,
         nullptr},
        {"a null figure",
         "SELECT 1 AS A, 2 AS B, 3 AS C, 4 AS D, NULL AS E, 6 AS F, 7 AS G, 8 AS H, 9 AS I",
         {},
         "VW_APDistStatus gives no value for \"E\"."},
        {"no row",
         "SELECT 1 AS A, 2 AS B, 3 AS C, 4 AS D, 5 AS E, 6 AS F, 7 AS G, 8 AS H, 9 AS I WHERE 1 = 0",
         {},
         "VW_APDistStatus gives no row of figures."},
        {"eight figures",
         "SELECT 1 AS A, 2 AS B, 3 AS C, 4 AS D, 5 AS E, 6 AS F, 7 AS G, 8 AS H",
         {},
         "VW_APDistStatus gives 8 figures instead of 9."},
        {"no view", "", {}, "no such table: VW_APDistStatus"},
    };
    // Kept so the end of the test can show the real figures come back once the real schema does.
    const std::vector<std::string> original = shownFigures();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UtilitySchemaDriver faulty(folder.path());
        if (c.select.empty())
            faulty.removeView("VW_APDistStatus");
        else
            faulty.replaceView("VW_APDistStatus", c.select);
        recordUtilityCalls(faulty);
        // Taken per case because the first case renames the labels; every later case expects A=1
        // to I=9 to stay, not the original figures.
        const std::vector<std::string> before = shownFigures();
        dialogs.boxes.clear();

        window->GetSQLStatus();

        EXPECT_EQ(sentOnDatabase(), std::vector<std::string>{kStatusStatement});
        EXPECT_EQ(shownFigures(), c.figures.empty() ? before : c.figures);
        if (c.box) {
            ASSERT_EQ(dialogs.boxes.size(), 1u);
            EXPECT_TRUE(dialogs.boxes[0].prompt.startsWith(c.box)) << dialogs.boxes[0].prompt.toStdString();
            EXPECT_TRUE(dialogs.boxes[0].prompt.endsWith("In Procedure GetSQLStatus()"));
            EXPECT_EQ(dialogs.boxes[0].title, "");
            EXPECT_EQ(dialogs.boxes[0].buttons, ui::Buttons::Ok);
        } else {
            EXPECT_TRUE(dialogs.boxes.empty());
        }
        EXPECT_FALSE(dialogs.busy);
        EXPECT_TRUE(window->isVisible());
    }
    // Back on the intact schema, one more read restores the original labels and values, so a
    // faulty view leaves nothing lasting.
    recordUtilityCalls(embedded);
    window->GetSQLStatus();
    EXPECT_EQ(shownFigures(), original);
}

TEST_F(StatusWindow, TheListIsReadAgainEachTimeTheUserArrivesFromAnotherWindow) {
    sentOnDatabase();
    serverExecute(
        "INSERT INTO AutoBatch (Batch_Id, Kind, Descr, CreatedOn, Status) VALUES "
        "('000103', 'PO', 'PO charge entry from AP', '2025-06-20 14:00:00', 'O')");

    // The application in the background and back: no arrival.
    ASSERT_TRUE(windowsystem::activate(*window));
    // Leaving for another program and coming back is not an arrival: nothing is sent, and batch
    // 000103, already on the server, is not listed yet.
    windowsystem::leaveForAnotherProgram();
    windowsystem::comeBackFromAnotherProgram(*window);
    EXPECT_TRUE(sentOnDatabase().empty());
    EXPECT_EQ(listedBatches().size(), 2u);

    // Another window of the application opened over it and closed: an arrival.
    ASSERT_TRUE(windowsystem::arriveFromAnotherWindow(*window));
    // An arrival rereads only the list, not the figures, and the new batch now heads it.
    EXPECT_EQ(sentOnDatabase(), std::vector<std::string>{kListStatement});
    EXPECT_EQ(listedBatches(), (std::vector<std::string>{"000103|Open", "000102|Open", "000101|Closed"}));
    EXPECT_GE(dialogs.eventRuns, 1);
}

TEST_F(StatusWindow, TheMainWindowsButtonOpensItModallyAndBothWaysOfClosingEndIt) {
    // Drops the fixture's window so the only status window is the one the main window's button
    // opens; the last check finds none left.
    window.reset();
    frmStamp main;
    ASSERT_TRUE(main.Load());
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    // Each opening reads the server afresh: the second finds another clerk's new record.
    for (const bool titleBar : {false, true}) {
        SCOPED_TRACE(titleBar ? "title bar" : "Close button");
        // The Close-button round sees the 4 seeded records; it then inserts record 5, so the
        // title-bar round must see 5.
        const std::string total = titleBar ? "5" : "4";
        std::vector<std::string> seen;
        // Queued before the click because the modal window runs its own event loop inside
        // mouseClick; the timer fires within that loop, inspects the window, then closes it.
        QTimer::singleShot(0, &main, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* status = qobject_cast<frmStatus*>(modal);
            EXPECT_NE(status, nullptr);
            if (status) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(status));
                // Lets the window's first activation read the batch list before its rows are
                // counted.
                QApplication::processEvents();
                for (int i = 0; i < 9; ++i) seen.push_back(status->TxtStatus[i]->text().toStdString());
                EXPECT_EQ(status->BatchListDrop->listView()->model()->rowCount(), 2);
            }
            // The first round ends the window with its Close button, the second by closing it as
            // the title bar would.
            if (status && !titleBar)
                QTest::mouseClick(status->CmdBtn, Qt::LeftButton);
            else if (modal)
                modal->close();
        });
        QTest::mouseClick(main.cmdButton[6], Qt::LeftButton);
        // Once mouseClick returns, the modal window has ended and no modal widget remains.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_EQ(seen.size(), 9u);
        EXPECT_EQ(seen[0], total);
        EXPECT_TRUE(main.isVisible());
        if (!titleBar)
            serverExecute(
                "INSERT INTO APDist (RecordID, Vendor, Project, Invoice, Clean_Invoice, SumAmount) VALUES "
                "(5, 'AP3', '24-104', 'INV-5', 'INV-5', 2)");
    }
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(main.findChildren<frmStatus*>().size(), 0);
}

TEST_F(StatusWindow, MenusAndTheDropDownAnswerTheKeyboard) {
    ASSERT_TRUE(windowsystem::activate(*window));
    sentOnDatabase();

    // Tab reaches the drop-down; Down opens it, Enter takes the highlighted batch.
    window->TxtStatus[8]->setFocus();
    // Tab from the last figure box must reach the drop-down's editor.
    QTest::keyClick(window->TxtStatus[8], Qt::Key_Tab);
    ASSERT_TRUE(window->BatchListDrop->editor()->hasFocus());
    QTest::keyClick(window->BatchListDrop->editor(), Qt::Key_Down);
    ASSERT_TRUE(window->BatchListDrop->isDroppedDown());
    // The list shows 000102 then 000101, so these two Downs and Enter take the second row, 000101.
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(window->BatchListDrop->text(), "000101");

    // Alt+F opens "Follow-up Tasks"; Down to "Run PO Auto-Batch", Enter runs it.
    dialogs.answers = {ui::Answer::Cancel};
    QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(window->TasksMenu->isVisible());
    // One Down from the first item reaches index 1, "Run PO Auto-Batch".
    QTest::keyClick(window->TasksMenu, Qt::Key_Down);
    QTest::keyClick(window->TasksMenu, Qt::Key_Return);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].prompt, "Create Solomon PO Batch, Are You Sure?");
    EXPECT_EQ(dialogs.boxes[1].prompt, "User Cancelled, PO Batch Will Not Be Created");
    // Escape does not close the window.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
}
