/*
 * Tests that hiding, unhiding and printing in the group window send exactly the expected
 * statements and leave the list, the selection and the server as they should. Hiding selects rows
 * in multi-select mode by clicking them and presses the hide button. The tests then compare the
 * recorded texts, the bound calls and the batch sizes. A refused hiding is produced both by a
 * trigger and by a write lock held on a second connection. WhenPreviewShows lets a report's modal
 * preview be inspected and closed from inside its own event loop.
 */
#include "group/GroupFixture.h"

#include "db/sqlite/Sqlite.h"
#include "support/TempFolder.h"
#include "ui/GridPages.h"
#include "ui/PageView.h"
#include "ui/PrintFixtures.h"
#include "ui/PrintPreview.h"

#include <QPointer>
#include <QTimer>

#include <functional>

namespace {

// Prepared once and run once per selected item, which is why it appears a single time among the
// sent texts however many items are hidden.
constexpr const char* kHide = "EXEC SPBV_SwitchGroupItems 2,?,?";

// The expected run of that statement: the item's group number and its locator as the two bound
// values.
RecordingDriver::Execution hideCall(int group, const std::string& locator) {
    return {kHide, {db::Value(group), db::Value(locator)}};
}

// Acts once on the first print preview that shows, from within its event loop, then closes it.
class WhenPreviewShows {
public:
    explicit WhenPreviewShows(std::function<void(ui::PrintPreview&)> act) {
        // The timer fires inside the preview's own event loop while the click that opened it is
        // still blocked; seen_ limits the action to one preview.
        QObject::connect(&poll_, &QTimer::timeout, [this, act = std::move(act)] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* preview = qobject_cast<ui::PrintPreview*>(w);
                if (seen_ || !preview || !preview->isVisible()) continue;
                seen_ = true;
                act(*preview);
                // Closing the preview ends that loop, so the click returns and the test goes on.
                preview->reject();
            }
        });
        // The timer is a member, so it stops when this object goes out of scope.
        poll_.start(20);
    }
    bool seen() const { return seen_; }

private:
    QTimer poll_;
    bool seen_ = false;
};

class GroupHiding : public GroupWindow {
protected:
    // Multi-select mode, then the rows clicked in this order.
    void select(std::initializer_list<int> rowsInOrder) {
        // Multi-select is turned on only if it is off, since clicking the box again would turn it
        // off.
        if (!window->GrpMultiMode->isChecked()) click(window->GrpMultiMode);
        for (int r : rowsInOrder) clickRow(window->Grp01DWGrid, r);
    }
    int rowOf(const std::string& locator) const {
        const auto all = listed();
        // Gives the position in the listed order, or rows() when the locator is not listed.
        return static_cast<int>(std::find(all.begin(), all.end(), locator) - all.begin());
    }
    std::vector<std::string> hidden() {
        // Reads the hidden items straight from the server in the same locator form the grid lists,
        // sorted so they compare as lists.
        return serverRows(
            "SELECT fiscalno || '|' || system_cd || '|' || batch_id || '|' || detail_num FROM GroupItem "
            "WHERE "
            "Hidden = 1 ORDER BY 1");
    }
};

}  // namespace

TEST_F(GroupHiding, HidesTheSelectedItemsInSelectionOrderThenListsAgain) {
    const struct {
        const char* what;
        std::vector<std::string> rows;  // clicked in this order
        std::vector<RecordingDriver::Execution> calls;
    } cases[] = {
        {"nothing selected", {}, {}},
        {"three, a locator with a quote among them",
         {"202402|AP|ADJ'02|2", "202401|AP|000101|1", "202402|AP|ADJ'02|1"},
         {hideCall(2, "202402|AP|ADJ'02|2"), hideCall(1, "202401|AP|000101|1"),
          hideCall(2, "202402|AP|ADJ'02|1")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Enters multi-select mode without clicking any row, so the case's rows make up the whole
        // selection.
        select({});
        for (const std::string& locator : c.rows) clickRow(window->Grp01DWGrid, rowOf(locator));
        ASSERT_EQ(window->lblBMCount->text().toInt(), static_cast<int>(c.rows.size()));
        // A period typed beforehand lets the test check that hiding clears the box.
        type(window->TBox[1], "202405");
        // Drain the recorders so that only what the hide button causes is compared.
        sentOnDatabase();
        batchesOnDatabase();
        click(window->CmdBtn[5]);
        std::vector<std::string> expected = {kUnstamped, kUnstampedCount};
        // The hide statement comes before the relisting, and only when something is selected; the
        // relisting happens even for an empty selection.
        if (!c.calls.empty()) expected.insert(expected.begin(), kHide);
        EXPECT_EQ(sentOnDatabase(), expected);
        EXPECT_EQ(runOnDatabase(), c.calls);
        // One round trip, one transaction.
        EXPECT_EQ(batchesOnDatabase(),
                  c.calls.empty() ? std::vector<std::size_t>{} : std::vector<std::size_t>{c.calls.size()});
        // Starting from 5 listed rows, hiding three leaves 2.
        EXPECT_EQ(rows(), 5 - static_cast<int>(c.rows.size()));
        // rowOf returns the row count for a locator that is not found, so this checks that each
        // hidden item is gone.
        for (const std::string& locator : c.rows) EXPECT_EQ(rowOf(locator), rows()) << locator;
        EXPECT_EQ(window->TBox[1]->text(), "");
        EXPECT_EQ(window->lblBMCount->text(), "0");
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_FALSE(dialogs.busy);
    }
    // The three newly hidden items plus the group 4 item that started hidden.
    EXPECT_EQ(hidden(), (std::vector<std::string>{"202401|AP|000101|1", "202402|AP|ADJ'02|1",
                                                  "202402|AP|ADJ'02|2", "202404|AP|000104|2"}));
}

TEST_F(GroupHiding, UnHideAllAsksAndListsAgainWhateverTheAnswer) {
    for (const ui::Answer answer : {ui::Answer::Cancel, ui::Answer::Ok}) {
        dialogs.boxes.clear();
        dialogs.answers = {answer};
        sentOnDatabase();
        click(window->CmdBtn[6]);
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].prompt, "UnHide All Previously Hidden Items?");
        EXPECT_EQ(dialogs.boxes[0].title, "System Confirmation Needed");
        std::vector<std::string> expected = {kUnstamped, kUnstampedCount};
        // Only Ok sends the unhide call; Cancel still relists.
        if (answer == ui::Answer::Ok) expected.insert(expected.begin(), "SPBV_SwitchGroupItems 3,0,''");
        EXPECT_EQ(sentOnDatabase(), expected);
        // Unhiding brings back the hidden item of group 4, taking the list from 5 rows to 6.
        EXPECT_EQ(rows(), answer == ui::Answer::Ok ? 6 : 5);
    }
    EXPECT_EQ(hidden(), std::vector<std::string>{});
}

// Another clerk's change, or the server's write lock held too long, makes the server refuse the
// hiding halfway: no item of the selection is hidden, the list and the selection stay as they
// were, the failure's text is shown and the window goes on.
TEST_F(GroupHiding, AHidingRefusedHalfwayHidesNothing) {
    // The trigger refuses the update of the second item in the selection order (000101, detail 2),
    // after the first one (000104, detail 1) would already have been changed.
    serverExecute(
        server::DatabaseId::Utility,
        "CREATE TRIGGER Held BEFORE UPDATE ON GroupItem WHEN OLD.batch_id = '000101' AND OLD.detail_num = 2 "
        "BEGIN SELECT RAISE(ABORT, 'the item is held by another clerk'); END");
    const std::vector<std::string> before = hidden();
    const std::vector<std::string> chosen = {"202404|AP|000104|1", "202401|AP|000101|2", "202401|AP|000101|1"};
    select({rowOf(chosen[0]), rowOf(chosen[1]), rowOf(chosen[2])});
    click(window->CmdBtn[5]);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_NE(dialogs.boxes[0].prompt.indexOf("the item is held by another clerk"), -1);
    EXPECT_EQ(dialogs.boxes[0].title, "Hide Selected Items");
    EXPECT_FALSE(dialogs.busy);
    // Nothing is hidden, so the first item's change was undone along with the rest.
    EXPECT_EQ(hidden(), before);
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(window->lblBMCount->text(), "3");

    dialogs.boxes.clear();
    // A short timeout makes the locked case fail without a long wait.
    common::UtilityDb().setQueryTimeout(1);
    {
        db::sqlite::Connection other =
            db::sqlite::Connection::open(server::serverFile(folder.path()).string(), false);
        // A second connection takes the write lock before the click and releases it only after the
        // click returns, so the hiding finds the file locked.
        other.exec("BEGIN IMMEDIATE");
        click(window->CmdBtn[5]);
        other.exec("ROLLBACK");
    }
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_NE(dialogs.boxes[0].prompt.indexOf("locked"), -1) << dialogs.boxes[0].prompt.toStdString();
    EXPECT_FALSE(dialogs.busy);
    EXPECT_EQ(hidden(), before);
    // Usable: once the other clerk lets go, the same selection is hidden.
    dialogs.boxes.clear();
    serverExecute(server::DatabaseId::Utility, "DROP TRIGGER Held");
    click(window->CmdBtn[5]);
    EXPECT_TRUE(dialogs.boxes.empty());
    // Both refusals kept the same three rows selected, so this click hides them: 5 rows less three
    // is 2.
    EXPECT_EQ(rows(), 2);
    std::vector<std::string> all = before;
    all.insert(all.end(), chosen.begin(), chosen.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(hidden(), all);
}

TEST_F(GroupHiding, EachReportButtonPrintsItsGridAsShownAndChangesNothing) {
    // Selecting rows first lets the test check that printing neither sends anything nor clears the
    // selection.
    select({1, 3});
    sentOnDatabase();
    const struct {
        int button;
        ui::DataGrid* grid;
        QString title;
    } cases[] = {{7, window->Grp01DWGrid, "Solomon Project Transactions"},
                 {8, window->Grp02DWGrid, "AP Distribution Transactions"}};
    TempFolder out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        int pages = 0;
        QString title;
        WhenPreviewShows preview([&](ui::PrintPreview& p) {
            pages = p.view()->pageCount();
            title = p.windowTitle();
        });
        click(window->CmdBtn[c.button]);
        ASSERT_TRUE(preview.seen());
        // The preview's page count must match the grid's own pagination and the PDF printed from
        // the same grid.
        EXPECT_EQ(pages, c.grid->printPages()->pageCount());
        EXPECT_GT(pages, 1);  // wider than a page: its columns go on
        EXPECT_TRUE(title.startsWith(c.title)) << title.toStdString();
        const QString pdf = QString::fromStdString((out.path() / "grid.pdf").string());
        c.grid->printToPdf(pdf);
        EXPECT_EQ(fixtures::pdfPages(pdf), pages);
    }
    EXPECT_TRUE(sentOnDatabase().empty());
    EXPECT_EQ(window->Grp01DWGrid->selectedCount(), 2);
    EXPECT_EQ(rows(), 5);
    EXPECT_TRUE(dialogs.boxes.empty());
}
