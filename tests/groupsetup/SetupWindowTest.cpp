/*
 * Tests the group set-up window as a user meets it: what it shows and asks of the server on
 * arrival, reading every list again when the user comes from another window, opening modally from
 * the main window, keyboard order and accessible names, report previews, failing server calls, and
 * an empty AP list. Each test starts from the fixture's freshly opened window and checks both the
 * widgets and the statements the recorders captured. A call to sentOnDatabase or sentOnConnection
 * whose result is dropped empties that record, so a later check sees only what the steps after it
 * sent.
 */
#include "SetupFixture.h"

#include "stamp/frmStamp.h"
#include "support/UtilitySchemaDriver.h"
#include "support/WindowSystem.h"
#include "ui/ActionGuard.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/DropDown.h"
#include "ui/Formats.h"
#include "ui/GridView.h"
#include "ui/PageView.h"
#include "ui/PrintPreview.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

TEST_F(SetupWindow, ShowsItsControlsAndWhatTheServerHoldsOnArrival) {
    EXPECT_EQ(window->windowTitle(), "Group Setup Information");
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // No button has index 9: its entry is null and CmdBtn[9] must be null too. The captions are
    // checked exactly as written.
    const char* buttons[] = {"Close",
                             "Vendor Data Refresh",
                             "AP Data Refresh",
                             "Send To Grp Stamp",
                             "Clear Vendor Map",
                             "Update Vendor Map",
                             "AP Exception Report",
                             "Vendor Map Report",
                             "Map This Solomon Vendor to Selcted AP Vendor -->",
                             nullptr,
                             "Map to Solomon Invoice  -->",
                             "Clear All Invoice Mapping"};
    for (int i = 0; i < 12; ++i) {
        if (!buttons[i]) {
            EXPECT_EQ(window->CmdBtn[i], nullptr);
            continue;
        }
        EXPECT_EQ(caption(window->CmdBtn[i]), buttons[i]) << i;
        EXPECT_EQ(window->CmdBtn[i]->objectName(), QString("CmdBtn(%1)").arg(i));
        // Only "Send To Grp Stamp", index 3, starts disabled, as no AP record is current on
        // arrival.
        EXPECT_EQ(window->CmdBtn[i]->isEnabled(), i != 3) << i;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(window->CmdBtn[i])->text(QAccessible::Name),
                  buttons[i]);
    }
    // The trailing and doubled spaces belong to the captions and are compared as they stand.
    const char* views[] = {"Full Vendor Map", "Check For Missing Vendor ID/Name ",
                           "Check For  Difference in Vendor ID ", "Check For  Difference in Vendor Name "};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(caption(window->VendOpt[i]), views[i]);
        EXPECT_EQ(window->VendOpt[i]->isChecked(), i == 0);
    }
    EXPECT_EQ(window->Frame1->title(), "Vendor Status Check");
    EXPECT_EQ(window->lblCntDesc->text(), "Number Of Vendor Items");
    EXPECT_EQ(window->lblAPDist->text(), "Number Of AP Records ");
    EXPECT_EQ(window->lblRDescr->text(), "ID");
    EXPECT_EQ(caption(window->VMapOpt), "Map S4 Vendor");
    EXPECT_FALSE(window->VMapOpt->isChecked());
    EXPECT_FALSE(window->VDropFrame->isVisible());
    EXPECT_EQ(caption(window->ChkSortDirect), "Sort Descending");
    EXPECT_FALSE(window->ChkSortDirect->isChecked());
    EXPECT_EQ(window->VendDCtrl->caption(), "Data1");
    EXPECT_EQ(window->APLogData->caption(), "Data1");
    EXPECT_EQ(window->VDropData->caption(), "VDropData");
    EXPECT_EQ(window->InvoiceDropData->caption(), "InvoiceDropData");
    for (const QLabel* figure : {window->lblVendCount, window->lblAPCount, window->lblRecordID})
        EXPECT_EQ(figure->palette().color(QPalette::Window), QColor(255, 255, 192));

    // The vendor grid: five columns, each named by its field; view 0 as the server has it.
    const std::vector<std::pair<const char*, const char*>> vendorColumns = {
        {"AP Vendor Name", "AP_VendorName"},
        {"AP Vendor ID", "AP_VendorID"},
        {"AP Vendor Short-ID", "AP_VendorShortID"},
        {"Sol4 Vendor Name", "Sol4_VendorName"},
        {"Sol4 Vendor ID", "Sol4_VendorID"}};
    ASSERT_EQ(window->VendorGrid->columnCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(window->VendorGrid->column(i).caption, vendorColumns[i].first);
        EXPECT_EQ(window->VendorGrid->columnName(i), vendorColumns[i].second);
    }
    EXPECT_EQ(window->VendorGrid->caption(), "Full Vendor Map Listing");
    // The grid shows the server view's rows in the server's order.
    EXPECT_EQ(
        vendorRows(),
        serverRows("SELECT AP_VendorName, AP_VendorID, AP_VendorShortID, Sol4_VendorName, Sol4_VendorID "
                   "FROM VW_MasterVendorMap"));
    EXPECT_EQ(window->lblVendCount->text(), "5");

    // The AP grid: 25 columns; the unlinked records; no record current until the user moves.
    ASSERT_EQ(window->APDGrid->columnCount(), 25);
    EXPECT_EQ(window->APDGrid->caption(), "AP Distribution Exception Log");
    EXPECT_EQ(window->APDGrid->column(8).caption, "Invoice Mapped");
    EXPECT_EQ(window->APDGrid->columnName(8), "Clean_Invoice");
    EXPECT_EQ(window->APDGrid->column(24).caption, "TransactionGroup");
    EXPECT_EQ(window->APDGrid->columnName(24), "RecordID");
    EXPECT_EQ(window->APDGrid->columnName(1), "Acctg Date");
    EXPECT_EQ(apRecordIds(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    const QString amount = ui::formatValue(db::Decimal::parse("12.50"), ui::Pattern::Currency);
    // Record 2's row, with the raw invoice in column 7 and the cleaned one in column 8, the amount
    // formatted as the Currency pattern shows it.
    EXPECT_EQ(QString::fromStdString(shown(*window->APDGrid->view())[1]),
              "|||||||jo'n 2|JO'N 2|||1|1|ATLAS GLASS||24-101|0|" + amount + "||AP1|||0|1|2");
    EXPECT_EQ(window->lblAPCount->text(), "5");
    EXPECT_EQ(currentApRow(), -1);
    EXPECT_EQ(window->lblRecordID->text(), "");

    // The Solomon vendors by name; the invoice choices prepared for no record.
    EXPECT_EQ(shown(*window->VDropCombo->listView()),
              (std::vector<std::string>{"Atlas Glass|10001", "Beacon Steel|10002", "Cedar Supply|10003",
                                        "Cedar Supply|10004", "O'Brien Paving|10005"}));
    EXPECT_TRUE(invoiceChoices().empty());
    EXPECT_EQ(window->InvoiceCombo->text(), "");
    const QString invoiceColumns[] = {"Solomon Invoice", "Global Project", "Vendor Name", "PERIOD", "Amount"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(window->InvoiceCombo->column(i).caption, invoiceColumns[i]);

    // Arrival loads the Solomon vendors, view 0, the AP records and the choices, in that order.
    EXPECT_EQ(sentOnDatabase(),
              (std::vector<std::string>{kS4List, kFullMap, kFullCount, kApList, kApCount, kChoices}));
    EXPECT_EQ(sentOnConnection(), std::vector<std::string>{kNoChoices});
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(dialogs.busy);
}

TEST_F(SetupWindow, EveryListIsReadAgainWhenTheUserArrivesFromAnotherWindow) {
    // Leaves view 0 so that the arrival below has to bring it back.
    click(window->VendOpt[2]);
    sentOnDatabase();
    sentOnConnection();
    // A sixth AP vendor, so the count read again after arrival becomes 6.
    serverExecute(
        "INSERT INTO MasterVendor (AP_VendorID, AP_VendorShortID, AP_VendorName) VALUES ('AP6', '60006', "
        "'Delta Paving')");

    // The window's own boxes and previews are no arrival.
    QTimer::singleShot(0, window.get(), [] {
        if (QWidget* preview = QApplication::activeModalWidget()) preview->close();
    });
    click(window->CmdBtn[7]);
    ASSERT_TRUE(windowsystem::activate(*window));
    // Closing the window's own preview and activating the window again send nothing.
    EXPECT_TRUE(sentOnDatabase().empty());

    ASSERT_TRUE(windowsystem::arriveFromAnotherWindow(*window));
    EXPECT_EQ(sentOnDatabase(),
              (std::vector<std::string>{kS4List, kFullMap, kFullCount, kApList, kApCount, kChoices}));
    EXPECT_EQ(sentOnConnection(), std::vector<std::string>{kNoChoices});
    // Arrival returns to view 0 even though view 2 was chosen before.
    EXPECT_TRUE(window->VendOpt[0]->isChecked());
    EXPECT_EQ(window->lblVendCount->text(), "6");
    EXPECT_EQ(window->VendorGrid->caption(), "Full Vendor Map Listing");
}

TEST_F(SetupWindow, TheMainWindowsButtonOpensItModallyAndOnlyCloseEndsIt) {
    // Drops the fixture's window, so the instance opened by the main window is the only one.
    window.reset();
    frmStamp main;
    ASSERT_TRUE(main.Load());
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(main.cmdButton[5]->isEnabled());
    EXPECT_EQ(ui::plainCaption(main.cmdButton[5]->text()), "Preparations");

    bool seen = false;
    // The click below blocks in the set-up window's modal loop; this timer runs inside that loop
    // and checks the window from there.
    QTimer::singleShot(0, &main, [&] {
        auto* setup = qobject_cast<frmGrpSetup*>(QApplication::activeModalWidget());
        ASSERT_NE(setup, nullptr);
        // Its mnemonics need the window system's focus, which may come later than the window
        // counts itself active (it shares its parent's activation until then).
        EXPECT_TRUE(QTest::qWaitFor([setup] { return QApplication::activeWindow() == setup; }, 30000));
        // Waits for the AP count, which loading fills, before checking the vendor count.
        seen = QTest::qWaitFor([setup] { return setup->lblAPCount->text() == "5"; }) &&
               setup->lblVendCount->text() == "5";
        // Escape and the window system's close leave it open.
        QTest::keyClick(setup, Qt::Key_Escape);
        setup->close();
        EXPECT_TRUE(setup->isVisible());
        QTest::keyClick(setup, Qt::Key_O, Qt::AltModifier);
        // Ends the modal loop even when the key failed, so that the failure is reported, not a hang.
        if (!QTest::qWaitFor([setup] { return !setup->isVisible(); })) {
            ADD_FAILURE() << "Alt+O left the window open";
            setup->CmdBtn[0]->click();
        }
    });
    QTest::mouseClick(main.cmdButton[5], Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(main.isVisible());
    // Closing leaves no set-up window among the main window's children.
    EXPECT_EQ(main.findChildren<frmGrpSetup*>().size(), 0);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Every control is reached with Tab in the order of the layout, and tells assistive tools what
// it is.
TEST_F(SetupWindow, TheKeyboardReachesEveryControlInTheOrderOfTheLayout) {
    // Showing the drop-down frame brings its controls into the Tab chain, and button 3 is enabled
    // by hand because Tab skips disabled widgets.
    window->VMapOpt->click();
    ASSERT_TRUE(window->VDropFrame->isVisible());
    window->CmdBtn[3]->setEnabled(true);
    const std::vector<QWidget*> expected = {window->VendOpt[0],
                                            window->CmdBtn[4],
                                            window->CmdBtn[5],
                                            window->CmdBtn[7],
                                            window->CmdBtn[6],
                                            window->VendorGrid->view(),
                                            window->VMapOpt,
                                            window->CmdBtn[8],
                                            window->VDropCombo->editor(),
                                            window->CmdBtn[1],
                                            window->APDGrid->view(),
                                            window->CmdBtn[3],
                                            window->CmdBtn[2],
                                            window->ChkSortDirect,
                                            window->CmdBtn[11],
                                            window->CmdBtn[10],
                                            window->InvoiceCombo->editor(),
                                            window->CmdBtn[0]};
    window->VendOpt[0]->setFocus();
    std::vector<QWidget*> visited;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The widget is taken before each Tab, so the first expected entry is the one focused by
        // hand above.
        visited.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, expected);

    EXPECT_EQ(window->VendorGrid->view()->accessibleName(), "Full Vendor Map Listing");
    EXPECT_EQ(window->APDGrid->view()->accessibleName(), "AP Distribution Exception Log");
    EXPECT_EQ(window->VDropCombo->editor()->accessibleName(), "Solomon Vendors");
    EXPECT_EQ(window->InvoiceCombo->editor()->accessibleName(), "Solomon Invoices");
    EXPECT_EQ(window->lblVendCount->accessibleName(), "Number Of Vendor Items");
    EXPECT_EQ(window->lblAPCount->accessibleName(), "Number Of AP Records");
    EXPECT_EQ(window->lblRecordID->accessibleName(), "ID");

    // The arrows move among the views, each loading its own; a mnemonic reaches a button.
    window->VendOpt[0]->setFocus();
    // Down on an option button checks the next one, and that view loads at once.
    QTest::keyClick(window->VendOpt[0], Qt::Key_Down);
    EXPECT_TRUE(window->VendOpt[1]->isChecked());
    EXPECT_EQ(window->VendorGrid->caption(), "Vendor ID/Name is Missing");
    sentOnDatabase();
    // A button's mnemonic presses it, and lets it go a moment later.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    std::vector<std::string> sent;
    // The button sends its statements only after it is let go, so the wait polls; each poll's
    // statements are kept because reading the record empties it.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (std::string& s : sentOnDatabase()) sent.push_back(std::move(s));
        return sent.size() >= 2;
    }));
    EXPECT_EQ(sent, (std::vector<std::string>{kApList, kApCount}));
}

// Each report shows the grid as it is in the preview, asking nothing of the server.
TEST_F(SetupWindow, TheReportButtonsPreviewTheirGrids) {
    // Loads view 1 and then empties the record, so the final check covers the reports only.
    click(window->VendOpt[1]);
    sentOnDatabase();
    for (const auto& [button, grid] :
         {std::pair{window->CmdBtn[7], window->VendorGrid}, std::pair{window->CmdBtn[6], window->APDGrid}}) {
        int pages = 0;
        // Keeps the preview's page count and closes it so the click returns.
        QTimer::singleShot(0, window.get(), [&] {
            auto* preview = qobject_cast<ui::PrintPreview*>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            pages = preview->view()->pageCount();
            preview->close();
        });
        click(button);
        EXPECT_GE(pages, 1) << grid->caption().toStdString();
        const QString pdf = QString::fromStdString((folder.path() / "report.pdf").string());
        // The same grid printed to a file must give a file that is not empty.
        grid->printToPdf(pdf);
        EXPECT_GT(QFileInfo(pdf).size(), 0);
    }
    EXPECT_TRUE(sentOnDatabase().empty());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(window->isVisible());
}

// A failing call shows the server's own text in a box named by the action, brings the normal
// pointer back, and leaves the window usable: the same action works once the server does.
TEST_F(SetupWindow, AFailureShowsTheServersTextAndLeavesTheWindowUsable) {
    struct Case {
        const char* view;
        std::function<void()> act;
        const char* title;
    };
    // Invoice choices are read only when a record becomes current, so the last case refreshes the
    // AP list and moves onto record 1.
    const Case cases[] = {
        {"VW_MasterVendorMap", [this] { click(window->VendOpt[3]); },
         "Check For  Difference in Vendor Name "},
        {"VW_S4VendorList", [this] { click(window->CmdBtn[1]); }, "Vendor Data Refresh"},
        {"VW_APDistUnlinked", [this] { click(window->CmdBtn[2]); }, "AP Data Refresh"},
        {"InvoiceChoice",
         [this] {
             click(window->CmdBtn[2]);
             moveToRecord(1);
         },
         "Invoice Choices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // A driver whose schema lacks the named view; each case removes one view and sends the
        // window's calls through it.
        UtilitySchemaDriver faulty(folder.path());
        faulty.removeView(c.view);
        recordUtilityCalls(faulty);
        dialogs.boxes.clear();
        c.act();
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        // SQLite's own message for the missing view is shown as it comes.
        EXPECT_EQ(dialogs.boxes[0].prompt, QString("no such table: ") + c.view);
        EXPECT_EQ(dialogs.boxes[0].title, c.title);
        EXPECT_FALSE(dialogs.busy);
        EXPECT_TRUE(window->isVisible());

        // The same action repeated through the embedded driver must succeed without a box.
        recordUtilityCalls(embedded);
        dialogs.boxes.clear();
        c.act();
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_FALSE(dialogs.busy);
    }
    EXPECT_EQ(window->VendorGrid->caption(), "Vendor Name is Different");
    EXPECT_EQ(window->lblRecordID->text(), "1");
    // Record 1 belongs to AP1 on 24-101, so its three Solomon invoices INV-1, INV-3 and JO'N-2 are
    // offered.
    EXPECT_EQ(invoiceChoices().size(), 3u);
}

TEST_F(SetupWindow, WithNoUnlinkedRecordsNothingIsCurrentAndNothingFails) {
    // Record 9 is not among the listed records even on arrival, so keeping it alone leaves the AP
    // list empty.
    serverExecute("DELETE FROM APDist WHERE RecordID <> 9");
    sentOnConnection();
    click(window->CmdBtn[2]);
    EXPECT_TRUE(apRecordIds().empty());
    EXPECT_EQ(window->lblAPCount->text(), "0");
    EXPECT_EQ(window->lblRecordID->text(), "");
    EXPECT_FALSE(window->CmdBtn[3]->isEnabled());
    EXPECT_TRUE(sentOnConnection().empty());
    window->APDGrid->view()->setFocus();
    // A move key on the empty list asks for no invoice choices.
    QTest::keyClick(window->APDGrid->view(), Qt::Key_Down);
    EXPECT_TRUE(sentOnConnection().empty());
    EXPECT_TRUE(dialogs.boxes.empty());
}
