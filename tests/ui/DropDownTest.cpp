/*
 * Tests ui::DropDown, a box whose drop-down list shows the columns of a DataControl and whose text
 * is one field of the chosen row. The fixture lays out a label, the drop-down and a line edit, and
 * fills the list from batchList(): three batches, 000103, 000102 and 000101 in rows 0 to 2.
 * Helpers send keys to the open list or to the editor, and click rows in the list. The tests cover
 * choosing by mouse and keys, how text set from code maps to a row, reloaded and detached lists,
 * text bound to another control, accessible naming, and a large list.
 */
#include "ui/DropDown.h"

#include "BatchListFixture.h"
#include "db/Error.h"
#include "ui/DataControl.h"
#include "ui/GridView.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <variant>
#include <vector>

using ui::DataControl;
using ui::DropDown;

namespace {

// The batch drop-down of the status window on a window of its own, its list from the server.
class DropDownTest : public BatchListFixture {
protected:
    void SetUp() override {
        BatchListFixture::SetUp();
        auto* layout = new QVBoxLayout(&window);
        label = new QLabel("Auto-Batch Report Select->", &window);
        drop = new DropDown(&window);
        layout->addWidget(label);
        layout->addWidget(drop);
        layout->addWidget(new QLineEdit(&window));
        // Parented to the drop-down, the model tester checks the list model throughout each test
        // and aborts on a violation.
        tester = new QAbstractItemModelTester(drop->listView()->model(),
                                              QAbstractItemModelTester::FailureReportingMode::Fatal, drop);
        drop->setColumns({{"Batch_Id", "Batch_Id", 80},
                          {"Desc", "Desc", 200},
                          {"Created On", "Created On", 90, "mm/dd/yyyy", Qt::AlignCenter}});
        // The Batch_Id column supplies the text and is what typed text is matched against.
        drop->setTextField("Batch_Id");
        drop->setListSource(&list);
        // setLabel also makes the label the drop-down's buddy and its accessible name, as the
        // naming test checks.
        drop->setLabel(label);
        list.setRecordSet(batchList());
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Focus starts in the drop-down so typed keys reach its editor.
        drop->setFocus();
    }

    QAbstractItemModel* model() const { return drop->listView()->model(); }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    int highlighted() const { return drop->listView()->currentIndex().row(); }

    void clickRow(int row) {
        QTableView* view = drop->listView();
        // The row is scrolled into view first, so the click lands on a visible cell even in a long
        // list.
        const QModelIndex index = model()->index(row, 1);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    // Keys go where the user's keys go: to the open list while it is open, else to the box.
    QWidget* keyTarget() const {
        if (drop->isDroppedDown()) return drop->listView();
        return drop->editor();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(keyTarget(), key, modifiers);
    }
    void type(const QString& text) {
        // toLatin1 is enough because every text these tests type is digits.
        for (const QChar c : text) QTest::keyClick(keyTarget(), c.toLatin1());
    }

    QWidget window;
    QLabel* label = nullptr;
    DropDown* drop = nullptr;
    QAbstractItemModelTester* tester = nullptr;
    DataControl list;
};

TEST_F(DropDownTest, ListsTheColumnsOfItsDataControlAndAClickChoosesARow) {
    QSignalSpy closeUps(drop, &DropDown::closeUp);
    QSignalSpy changes(drop, &DropDown::textChanged);
    ASSERT_EQ(model()->rowCount(), 3);
    ASSERT_EQ(model()->columnCount(), 3);
    const QString captions[] = {"Batch_Id", "Desc", "Created On"};
    for (int c = 0; c < 3; ++c) EXPECT_EQ(model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
    EXPECT_EQ(cell(0, 0), "000103");
    EXPECT_EQ(cell(1, 1), "EIS charge entry from AP");
    EXPECT_EQ(cell(2, 2), "04/20/2025");
    EXPECT_EQ(drop->text(), "");
    EXPECT_EQ(drop->listRow(), -1);
    // Nothing is chosen at first: the text is empty, listRow is -1 and reading a column throws.
    EXPECT_THROW(drop->columnValue(0), db::Error);

    QTest::mouseClick(drop->findChild<QToolButton*>(), Qt::LeftButton);
    ASSERT_TRUE(drop->isDroppedDown());
    // A click on a row closes the list, takes the text from that row's Batch_Id, and sends one
    // closeUp and one textChanged.
    clickRow(1);

    EXPECT_FALSE(drop->isDroppedDown());
    EXPECT_EQ(drop->text(), "000102");
    EXPECT_EQ(drop->listRow(), 1);
    EXPECT_EQ(drop->columnValue(1), db::Value("EIS charge entry from AP"));
    EXPECT_EQ(closeUps.count(), 1);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), "000102");
}

// Each case checks the text, listRow, whether the text matches a row, closeUp count and whether
// the list is left open. For example, "0001" completes to 000103 because row 0 is the first row
// that begins so, but typing all of "000101" replaces the completion and lands on row 2. Escape
// and Alt+Up close without choosing, and Enter on text that matches no row sends no closeUp.
TEST_F(DropDownTest, KeysOpenMoveChooseAndCloseTheList) {
    struct Step {
        std::variant<QString, Qt::Key> input;
        Qt::KeyboardModifiers modifiers = {};
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        QString text;
        int row;
        int closeUps;
        bool open;
    };
    // clang-format off
    const Case cases[] = {
        {"typing completes to the first row that begins so",
         {{QString("0001")}}, "000103", 0, 0, false},
        {"Enter chooses the completed row",
         {{QString("0001")}, {Qt::Key_Return}}, "000103", 0, 1, false},
        {"typing on after completing replaces the completion",
         {{QString("000101")}}, "000101", 2, 0, false},
        {"Down opens, Down moves, Enter chooses",
         {{Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Return}}, "000102", 1, 1, false},
        {"F4 opens, Escape closes without choosing",
         {{Qt::Key_F4}, {Qt::Key_Down}, {Qt::Key_Escape}}, "", -1, 0, false},
        {"Alt+Down opens, Alt+Up closes without choosing",
         {{Qt::Key_Down, Qt::AltModifier}, {Qt::Key_End}, {Qt::Key_Up, Qt::AltModifier}}, "", -1, 0, false},
        {"typing in the open list moves to the row",
         {{Qt::Key_F4}, {QString("000102")}}, "000102", 1, 0, true},
        {"and Enter then chooses it",
         {{Qt::Key_F4}, {QString("000102")}, {Qt::Key_Enter}}, "000102", 1, 1, false},
        {"text of no row designates none",
         {{QString("9")}, {Qt::Key_Return}}, "9", -1, 0, false},
        {"Backspace does not complete again",
         {{QString("00010")}, {Qt::Key_Backspace}}, "00010", -1, 0, false},
        {"Enter in the box chooses the row of its text",
         {{QString("000103")}, {Qt::Key_Home}, {Qt::Key_Return}}, "000103", 0, 1, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty text, so no completion from an earlier case carries over.
        drop->setText("");
        QSignalSpy closeUps(drop, &DropDown::closeUp);
        for (const Step& s : c.steps) {
            if (const auto* text = std::get_if<QString>(&s.input))
                type(*text);
            else
                press(std::get<Qt::Key>(s.input), s.modifiers);
        }
        EXPECT_EQ(drop->text(), c.text);
        EXPECT_EQ(drop->listRow(), c.row);
        EXPECT_EQ(drop->textMatchesRow(), c.row >= 0);
        EXPECT_EQ(closeUps.count(), c.closeUps);
        EXPECT_EQ(drop->isDroppedDown(), c.open);
        if (c.open) {
            EXPECT_EQ(highlighted(), c.row);
        }
        // A list left open is closed so the next case starts with it shut.
        if (drop->isDroppedDown()) press(Qt::Key_Escape);
    }
}

TEST_F(DropDownTest, TheListRowAgreesWithTheTextWhateverSetsIt) {
    struct Case {
        QString text;
        int row;
    };
    // Trailing spaces still match a row, but leading spaces, a prefix or blank text match none.
    // columnValue reads the matched row and is compared on six characters because the text may
    // carry trailing spaces.
    for (const Case& c : {Case{"000102", 1}, Case{"000101   ", 2}, Case{" 000101", -1}, Case{"00010", -1},
                          Case{"", -1}, Case{"   ", -1}, Case{"000103", 0}}) {
        drop->setText(c.text);
        EXPECT_EQ(drop->text(), c.text);
        EXPECT_EQ(drop->listRow(), c.row) << c.text.toStdString();
        if (c.row >= 0) {
            EXPECT_EQ(drop->columnValue(0).toString().substr(0, 6), c.text.left(6).toStdString());
        }
    }

    // Among rows of equal text, the one the user chose stays the list row.
    drop->setTextField("Desc");
    // Rows 0 and 2 share this description apart from case. Setting the text picks the first, row
    // 0, but a click on row 2 keeps row 2 and takes its casing.
    drop->setText("po CHARGE entry from ap");
    EXPECT_EQ(drop->listRow(), 0);
    drop->dropDown();
    clickRow(2);
    EXPECT_EQ(drop->text(), "PO charge entry from AP");
    EXPECT_EQ(drop->listRow(), 2);
    EXPECT_EQ(drop->columnValue(0), db::Value("000101"));
}

TEST_F(DropDownTest, AReloadedListKeepsTheChoiceWhileItsRowIsThere) {
    drop->setText("000102");
    // A fourth batch is added and the list reloaded, and the choice follows its text to where
    // 000102 now sits, row 2.
    addBatch("000104", "EIS", "EIS charge entry from AP", "2025-07-20 14:00:00", 'O');
    list.setRecordSet(batchList());
    EXPECT_EQ(drop->text(), "000102");
    EXPECT_EQ(drop->listRow(), 2);
    EXPECT_EQ(drop->columnValue(0), db::Value("000102"));

    // Detached, the list holds nothing; the text waits for the next list.
    list.setRecordSource({});
    list.refresh();
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(drop->text(), "000102");
    EXPECT_EQ(drop->listRow(), -1);

    // Once the row is gone from the reloaded list, the text stays but matches no row.
    utility->execute("DELETE FROM AutoBatch WHERE Batch_Id = '000102'");
    list.setRecordSet(batchList());
    EXPECT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(drop->text(), "000102");
    EXPECT_FALSE(drop->textMatchesRow());
}

TEST_F(DropDownTest, ABoundTextFollowsTheOtherControlsCurrentRecord) {
    // The other control's records name batches, one of them unknown to the list, one null.
    DataControl details;
    details.setRecordSet(
        utility->openRecordSet("SELECT '000101' AS Batch UNION ALL SELECT '000777' UNION ALL SELECT NULL "
                               "UNION ALL SELECT '000103'"));
    QSignalSpy changes(drop, &DropDown::textChanged);
    // The text follows the field of details' current record, and "batch" matches the Batch column
    // without regard to case.
    drop->bindText(&details, "batch");

    struct Case {
        unsigned bookmark;
        QString text;
        int row;
    };
    // Binding copies the current record's value at once: row 0 holds 000101.
    EXPECT_EQ(drop->text(), "000101");
    for (const Case& c :
         {Case{3, "000103", 0}, Case{1, "000777", -1}, Case{2, "", -1}, Case{0, "000101", 2}}) {
        details.moveTo(c.bookmark);
        EXPECT_EQ(drop->text(), c.text);
        EXPECT_EQ(drop->listRow(), c.row) << c.text.toStdString();
    }
    EXPECT_EQ(changes.count(), 5);

    // A new set in the bound control sets the text from its first record, and an empty set clears
    // it. After unbinding, details no longer drives the text.
    details.setRecordSet(utility->openRecordSet("SELECT '000102' AS Batch"));
    EXPECT_EQ(drop->text(), "000102");
    details.setRecordSet(utility->openRecordSet("SELECT '000102' AS Batch WHERE 1 = 0"));
    EXPECT_EQ(drop->text(), "");
    drop->bindText(nullptr, {});
    details.setRecordSet(utility->openRecordSet("SELECT '000101' AS Batch"));
    EXPECT_EQ(drop->text(), "");
}

TEST_F(DropDownTest, ItIsNamedByItsLabelAndOpenedFromCode) {
    // The label's text names the drop-down, its editor and its list.
    EXPECT_EQ(drop->accessibleName(), "Auto-Batch Report Select->");
    EXPECT_EQ(drop->editor()->accessibleName(), "Auto-Batch Report Select->");
    EXPECT_EQ(drop->listView()->accessibleName(), "Auto-Batch Report Select->");
    EXPECT_EQ(label->buddy(), drop);

    drop->setText("000101");
    drop->dropDown();
    EXPECT_TRUE(drop->isDroppedDown());
    // Opening from code highlights the row of the current text, 000101 in row 2.
    EXPECT_EQ(highlighted(), 2);
    // A press outside the list closes it without a choice.
    QSignalSpy closeUps(drop, &DropDown::closeUp);
    QWidget* popup = drop->listView()->window();
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_FALSE(drop->isDroppedDown());
    EXPECT_EQ(closeUps.count(), 0);
    EXPECT_EQ(drop->text(), "000101");
}

TEST_F(DropDownTest, ALargeListIsReadOnlyWhereItIsShown) {
    db::RecordSetBuilder rows({{"Batch_Id", db::Type::Text, 0}, {"Desc", db::Type::Text, 0}});
    constexpr int kRows = 300000;
    for (int r = 0; r < kRows; ++r) {
        rows.append(0, db::Value(std::to_string(1000000 + r)));
        rows.append(1, db::Value("batch " + std::to_string(r)));
        rows.endRow();
    }
    // The model tester reads every row after a reset.
    delete tester;
    list.setRecordSet(rows.finish());
    // Comparing the child-widget count before and after opening and typing shows the list adds no
    // widgets per row.
    const int widgets = static_cast<int>(drop->findChildren<QWidget*>().size());

    drop->dropDown();
    // Typing in the open list moves the highlight to the matching row and scrolls it into view;
    // Enter then chooses it.
    type("1299998");

    EXPECT_EQ(drop->text(), "1299998");
    EXPECT_EQ(drop->listRow(), 299998);
    EXPECT_EQ(highlighted(), 299998);
    QTableView* view = drop->listView();
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(model()->index(299998, 0))));
    EXPECT_EQ(static_cast<int>(drop->findChildren<QWidget*>().size()), widgets);
    press(Qt::Key_Return);
    EXPECT_EQ(drop->columnValue(1), db::Value("batch 299998"));
}

}  // namespace
