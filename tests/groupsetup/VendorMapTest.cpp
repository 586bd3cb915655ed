/*
 * Drives the vendor-map part of the setup window and checks it against the server. Each of the
 * four views sends a fixed select and count pair. Header clicks add an ORDER BY whose direction
 * the ChkSortDirect box can turn. The map button sends SPBV_UpdateVendorMap with the chosen AP and
 * Sol4 vendors or refuses with a box. The clear and update buttons ask before they send. Most
 * checks compare the grid and the count label with what the same statements return when run on the
 * server directly.
 */
#include "SetupFixture.h"

#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/DropDown.h"
#include "ui/GridView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <ostream>

namespace {

// Indexed by VendOpt position, as the captions in the first test show: 0 full listing, 1 missing,
// 2 id different, 3 name different. The trailing space is part of the sent text, so a sort appends
// as "  ORDER BY" with two spaces.
const char* const kSelect[] = {"SELECT * FROM VW_MasterVendorMap ",
                               "SELECT * FROM VW_MasterVendorMap WHERE Sol4_VendorID = '00000' ",
                               "SELECT * FROM VW_MasterVendorMap WHERE AP_VendorShortID <> Sol4_VendorID ",
                               "SELECT * FROM VW_MasterVendorMap WHERE AP_VendorName <> Sol4_VendorName "};
// Same order as kSelect, and each load sends its count right after its select.
const char* const kCount[] = {"SELECT Count(*) FROM VW_MasterVendorMap ",
                              "SELECT Count(*) FROM VW_MasterVendorMap WHERE Sol4_VendorID = '00000' ",
                              "SELECT Count(*) FROM VW_MasterVendorMap WHERE AP_VendorShortID <> Sol4_VendorID ",
                              "SELECT Count(*) FROM VW_MasterVendorMap WHERE AP_VendorName <> Sol4_VendorName "};

// The AP vendor ids the vendor grid lists, in order.
std::vector<std::string> listedVendors(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& row : rows) {
        // A row is the grid's columns joined by '|', and AP_VendorID is the second column. For
        // "Name|AP2|x" the substring runs from just after the first bar to the next bar, giving
        // "AP2". With no bar, npos + 1 wraps to 0 and the whole row is taken.
        const auto from = row.find('|') + 1;
        out.push_back(row.substr(from, row.find('|', from) - from));
    }
    return out;
}

}  // namespace

TEST_F(SetupWindow, EachViewListsAndCountsWhatTheServerHolds) {
    const struct {
        const char* caption;
        std::vector<std::string> vendors;
    } views[] = {
        {"Full Vendor Map Listing", {"AP1", "AP2", "AP3", "AP4", "AP5"}},
        {"Vendor ID/Name is Missing", {"AP3", "AP5"}},
        {"Vendor ID is Different", {"AP3", "AP4", "AP5"}},
        // "ATLAS GLASS" is Solomon's "Atlas Glass": names differ regardless of letter case.
        {"Vendor Name is Different", {"AP2", "AP3", "AP5"}},
    };
    // Drains what the window sent while opening, so each later call returns only what the last
    // click sent.
    sentOnDatabase();
    for (int i : {3, 1, 2, 0}) {
        // Tags any failure with the view index.
        SCOPED_TRACE(i);
        click(window->VendOpt[i]);
        EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{kSelect[i], kCount[i]}));
        EXPECT_EQ(window->VendorGrid->caption(), views[i].caption);
        EXPECT_EQ(listedVendors(vendorRows()), views[i].vendors);
        // Wrapping the view's select picks the grid's five columns in its order, so the grid must
        // show exactly the server's rows.
        EXPECT_EQ(vendorRows(),
                  serverRows(std::string("SELECT AP_VendorName, AP_VendorID, AP_VendorShortID, Sol4_VendorName, "
                                         "Sol4_VendorID FROM (") +
                             kSelect[i] + ")"));
        // The count is the count statement's, not the grid's.
        EXPECT_EQ(window->lblVendCount->text().toStdString(), serverValue(kCount[i]));
        EXPECT_TRUE(window->VendOpt[i]->isChecked());
        // Loading a view leaves no vendor row current.
        EXPECT_EQ(window->VendDCtrl->currentRow(), -1);
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

// A header sorts by its column; "Sort Descending" turns both lists the other way at their next
// load once a header of that list has been clicked; the views keep the order.
TEST_F(SetupWindow, HeadersSortAndTheBoxTurnsTheDirectionOfBothLists) {
    QHeaderView& vendorHeader = *window->VendorGrid->view()->horizontalHeader();
    sentOnDatabase();
    // Column 3 is Sol4_VendorName. The click reloads the current view sorted ascending on it,
    // without a direction word, and shows the sort indicator.
    clickHeader(*window->VendorGrid, 3);
    EXPECT_EQ(sentOnDatabase(),
              (std::vector<std::string>{"SELECT * FROM VW_MasterVendorMap  ORDER BY [Sol4_VendorName] ", kCount[0]}));
    EXPECT_EQ(listedVendors(vendorRows()), (std::vector<std::string>{"AP3", "AP5", "AP1", "AP2", "AP4"}));
    EXPECT_TRUE(vendorHeader.isSortIndicatorShown());
    EXPECT_EQ(vendorHeader.sortIndicatorSection(), 3);
    EXPECT_EQ(vendorHeader.sortIndicatorOrder(), Qt::AscendingOrder);

    // Ticking the box sends nothing and only turns the next sorted load, here the click on column
    // 1, AP_VendorID.
    click(window->ChkSortDirect);
    EXPECT_TRUE(sentOnDatabase().empty());
    clickHeader(*window->VendorGrid, 1);
    EXPECT_EQ(sentOnDatabase(),
              (std::vector<std::string>{"SELECT * FROM VW_MasterVendorMap  ORDER BY [AP_VendorID]  DESC ", kCount[0]}));
    EXPECT_EQ(listedVendors(vendorRows()), (std::vector<std::string>{"AP5", "AP4", "AP3", "AP2", "AP1"}));
    EXPECT_EQ(vendorHeader.sortIndicatorOrder(), Qt::DescendingOrder);
    // Switching view keeps the last sort column and direction and appends them to the new view's
    // select.
    click(window->VendOpt[2]);
    EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{std::string(kSelect[2]) + " ORDER BY [AP_VendorID]  DESC ",
                                                          kCount[2]}));
    EXPECT_EQ(listedVendors(vendorRows()), (std::vector<std::string>{"AP5", "AP4", "AP3"}));

    // The box set before the first header click of the AP list is dropped by its load.
    click(window->CmdBtn[2]);
    // The box is still ticked, yet this load carries no ORDER BY at all.
    EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{kApList, kApCount}));
    // Column 24 is RecordID. This first header click of the AP list sorts ascending although the
    // box is ticked.
    clickHeader(*window->APDGrid, 24);
    EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{kApList + " ORDER BY [RecordID] ", kApCount}));
    EXPECT_EQ(apRecordIds(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // Two clicks leave the box ticked as before, so the next header click sorts descending.
    click(window->ChkSortDirect);
    click(window->ChkSortDirect);
    clickHeader(*window->APDGrid, 17);
    EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{kApList + " ORDER BY [Sum Amount]  DESC ", kApCount}));
    // Descending Sum Amount keeps ids 1 to 5 in order, so the amounts fall as the ids rise. The
    // ascending reload below reverses them.
    EXPECT_EQ(apRecordIds(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(window->APDGrid->view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    click(window->ChkSortDirect);
    // After unticking, a plain reload re-sorts on the kept column with an explicit ASC.
    click(window->CmdBtn[2]);
    EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{kApList + " ORDER BY [Sum Amount]  ASC ", kApCount}));
    EXPECT_EQ(apRecordIds(), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(window->lblAPCount->text(), "5");
}

TEST_F(SetupWindow, TheDirectionSetBeforeAnyHeaderClickIsDroppedByTheNextLoad) {
    // Ticked before any header of the vendor list has been clicked.
    click(window->ChkSortDirect);
    sentOnDatabase();
    click(window->VendOpt[1]);
    EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{kSelect[1], kCount[1]}));
    clickHeader(*window->VendorGrid, 0);
    EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{std::string(kSelect[1]) + " ORDER BY [AP_VendorName] ",
                                                          kCount[1]}));
    // Still ascending: the view load at VendOpt[1] dropped the earlier tick.
    EXPECT_EQ(window->VendorGrid->view()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(listedVendors(vendorRows()), (std::vector<std::string>{"AP3", "AP5"}));
}

namespace {

// One mapping scenario: the starting view and row, how the drop-down is set, and what must be
// sent, shown or stored afterwards.
struct VendorMapCase {
    const char* name;
    int view;
    int vendorRow;          // the row of the vendor grid clicked first; -1 none
    const char* typed;      // into the Solomon vendor drop-down; nullptr: its list row `listRow` taken
    // Used only when typed is nullptr; the case steps down to this row of the opened list.
    int listRow;
    const char* statement;  // sent; nullptr: refused with the box
    // Expected prompt of the Invalid Selection box, read only when statement is nullptr.
    const char* box;
    const char* apVendor;   // the AP vendor, what the server then holds for it (Solomon vendor and
    const char* holds;      // source of the pair), and the Solomon vendor id its row shows
    const char* shown;      // afterwards; nullptr when the view no longer lists it
};

// Makes gtest print the case name instead of the struct's raw bytes.
void PrintTo(const VendorMapCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const VendorMapCase kVendorMappings[] = {
    {"ANameWithAQuoteTyped", 1, 0, "O'B", 0, "SPBV_UpdateVendorMap 3,'20003','10005'", nullptr,
     "AP3", "10005|M", nullptr},
    {"TheSecondOfTwoEqualNamesFromTheList", 0, 2, nullptr, 3, "SPBV_UpdateVendorMap 3,'20003','10004'", nullptr,
     "AP3", "10004|M", "10004"},
    {"AShortIdWithAQuote", 2, 1, "atlas", 0, "SPBV_UpdateVendorMap 3,'O''B04','10001'", nullptr,
     "AP4", "10001|M", "10001"},
    {"NoNameRecordsNoSolomonVendor", 0, 1, "", 0, "SPBV_UpdateVendorMap 4,'10002',''", nullptr,
     "AP2", "|M", "00000"},
    {"ANameNotListed", 0, 1, "Beacon Steel Corp", 0, nullptr,
     "No Solomon vendor in the list is named \"Beacon Steel Corp\". Choose one from the list.", "AP2", "10002|A",
     nullptr},
    {"NoAPVendorSelected", 1, -1, "Atlas Glass", 0, nullptr,
     "Select the AP vendor to map in the vendor list first.", "AP3", "|", nullptr},
};
// clang-format on

class VendorMapping : public SetupWindow, public ::testing::WithParamInterface<VendorMapCase> {};

}  // namespace

// The mapping takes the AP vendor of the selected row and the Solomon vendor of the drop-down's
// row that its text names, and shows the view again with the vendor's new pairing current.
TEST_P(VendorMapping, MapsTheChosenSolomonVendorOrRefusesWithoutSending) {
    const VendorMapCase& c = GetParam();
    click(window->VendOpt[c.view]);
    // The view is clicked before the row, since a view load leaves no row current.
    click(window->VMapOpt);
    ASSERT_TRUE(window->VDropFrame->isVisible());
    if (c.vendorRow >= 0) clickRow(*window->VendorGrid, c.vendorRow);
    if (c.typed) {
        choose(*window->VDropCombo, c.typed);
    } else {
        window->VDropCombo->editor()->setFocus();
        QTest::keyClick(window->VDropCombo->editor(), Qt::Key_F4);
        // The loop presses Down listRow + 1 times after F4 opens the list, and Return takes the
        // row reached.
        for (int i = 0; i <= c.listRow; ++i) QTest::keyClick(window->VDropCombo->listView(), Qt::Key_Down);
        QTest::keyClick(window->VDropCombo->listView(), Qt::Key_Return);
    }
    // Drains what the selection steps sent, so the next call holds only what the map button sent.
    sentOnDatabase();

    click(window->CmdBtn[8]);

    if (c.statement) {
        EXPECT_TRUE(dialogs.boxes.empty());
        // A sent mapping is followed by an unsorted reload of the current view, select then count.
        EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{c.statement, kSelect[c.view], kCount[c.view]}));
        EXPECT_EQ(window->lblVendCount->text().toStdString(), serverValue(kCount[c.view]));
    } else {
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].prompt, c.box);
        EXPECT_EQ(dialogs.boxes[0].title, "Invalid Selection");
        EXPECT_TRUE(sentOnDatabase().empty());
    }
    // If the view still lists the vendor, its row is current and column 4 shows the new Sol4 id.
    // If the view dropped it, as view 1 does once an id is set, no row is current.
    if (c.statement && c.shown) {
        ASSERT_GE(window->VendDCtrl->currentRow(), 0);
        EXPECT_EQ(window->VendDCtrl->field("AP_VendorID").toString(), c.apVendor);
        EXPECT_EQ(window->VendorGrid->columnValue(4).toString(), c.shown);
    } else if (c.statement) {
        EXPECT_EQ(window->VendDCtrl->currentRow(), -1);
    }
    // Read from MasterVendor rather than the view, so refused cases also prove the stored pair did
    // not change; nulls read as empty, giving "|" when both are null.
    EXPECT_EQ(serverValue(std::string("SELECT IFNULL(Sol4_VendorID, ''), IFNULL(MapSource, '') FROM MasterVendor "
                                      "WHERE AP_VendorID = '") +
                          c.apVendor + "'"),
              c.holds);
    // Busy must be cleared after either outcome.
    EXPECT_FALSE(dialogs.busy);
}

// Case names become test-name suffixes, so they must stay unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(SolomonVendor, VendorMapping, ::testing::ValuesIn(kVendorMappings),
                         [](const ::testing::TestParamInfo<VendorMapCase>& c) { return c.param.name; });

TEST_F(SetupWindow, MapS4VendorShowsAndHidesTheDropDownAndKeepsItsChoice) {
    click(window->VMapOpt);
    EXPECT_TRUE(window->VDropFrame->isVisible());
    EXPECT_TRUE(window->CmdBtn[8]->isVisible());
    // The typed prefix completes to the listed "Beacon Steel", whose id in column 1 is 10002.
    choose(*window->VDropCombo, "Bea");
    EXPECT_EQ(window->VDropCombo->text(), "Beacon Steel");
    click(window->VMapOpt);
    EXPECT_FALSE(window->VDropFrame->isVisible());
    EXPECT_EQ(window->VDropCombo->text(), "Beacon Steel");
    EXPECT_EQ(window->VDropCombo->columnValue(1).toString(), "10002");

    // "Vendor Data Refresh" reads the Solomon vendors and the view shown again.
    serverExecute(server::DatabaseId::Arveline, "INSERT INTO Vendor (VendId, Name) VALUES ('10006', 'Aardvark Tile')");
    click(window->VendOpt[1]);
    sentOnDatabase();
    // CmdBtn[1] reads kS4List and then reloads the current view. The inserted vendor comes first
    // in the drop-down list, yet the chosen row keeps id 10002.
    click(window->CmdBtn[1]);
    EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{kS4List, kSelect[1], kCount[1]}));
    EXPECT_EQ(shown(*window->VDropCombo->listView(), 1).front(), "Aardvark Tile");
    EXPECT_EQ(window->VDropCombo->columnValue(1).toString(), "10002");
}

namespace {

// One confirmation scenario: the button, its expected prompt, the answer queued for the box and
// the outcome.
struct ChangeCase {
    const char* name;
    int button;
    const char* prompt;
    ui::Answer answer;
    const char* statement;  // nullptr: nothing sent, nothing read
    const char* missing;    // Solomon vendor ids left '00000' afterwards, as the count shows them
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

// Clearing leaves all five vendors without a Sol4 id, so view 1 counts 5. Each other case ends at
// the 0 that the test set up.
const ChangeCase kChanges[] = {
    {"ClearConfirmed", 4, "Clear Vendor Map! Not Reversible! Are You Sure?", ui::Answer::Ok,
     "SPBV_UpdateVendorMap 1,'',''", "5"},
    {"ClearCancelled", 4, "Clear Vendor Map! Not Reversible! Are You Sure?", ui::Answer::Cancel, nullptr, "0"},
    {"UpdateConfirmed", 5, "Update Vendor Map! Are You Sure?", ui::Answer::Ok, "SPBV_UpdateVendorMap 2,'',''", "0"},
    {"UpdateCancelled", 5, "Update Vendor Map! Are You Sure?", ui::Answer::Cancel, nullptr, "0"},
};

class VendorMapChange : public SetupWindow, public ::testing::WithParamInterface<ChangeCase> {};

}  // namespace

// Both read neither the grid nor the drop-down: they work on an empty view, and the view shown
// is read again in its order.
TEST_P(VendorMapChange, AsksFirstThenChangesTheMapAndShowsTheViewAgain) {
    const ChangeCase& c = GetParam();
    // Gives every vendor without a Sol4 id one, so view 1 lists nothing before the button.
    serverExecute("UPDATE MasterVendor SET Sol4_VendorID = '10003', MapSource = 'M' WHERE Sol4_VendorID IS NULL");
    click(window->VendOpt[1]);
    // The header click makes the later reload carry ORDER BY [AP_VendorName].
    clickHeader(*window->VendorGrid, 0);
    ASSERT_TRUE(vendorRows().empty());
    sentOnDatabase();
    // Queued before the click, so the box returns it instead of waiting for a user.
    dialogs.answers = {c.answer};

    click(window->CmdBtn[c.button]);

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].prompt, c.prompt);
    EXPECT_EQ(dialogs.boxes[0].title, "System Confirmation Needed");
    // The box must appear before busy is set.
    EXPECT_FALSE(dialogs.boxes[0].busyWhenShown);
    const std::string ordered = std::string(kSelect[1]) + " ORDER BY [AP_VendorName] ";
    const std::vector<std::string> sent =
        c.statement ? std::vector<std::string>{c.statement, ordered, kCount[1]} : std::vector<std::string>{};
    EXPECT_EQ(sentOnDatabase(), sent);
    // On Cancel nothing is reloaded, so the label keeps the 0 from the load before the click.
    EXPECT_EQ(window->lblVendCount->text().toStdString(), c.missing);
    EXPECT_EQ(serverValue(kCount[1]), c.missing);
    EXPECT_FALSE(dialogs.busy);
}

INSTANTIATE_TEST_SUITE_P(VendorMap, VendorMapChange, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& c) { return c.param.name; });
