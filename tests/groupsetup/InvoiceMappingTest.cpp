#include "SetupFixture.h"

#include "support/UtilitySchemaDriver.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/DropDown.h"
#include "ui/Formats.h"
#include "ui/GridView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <ostream>

namespace {

// An amount as the "Currency" format shows it.
std::string moneyText(const char* amount) {
    return ui::formatValue(db::Decimal::parse(amount), ui::Pattern::Currency).toStdString();
}

}  // namespace

TEST_F(SetupWindow, MovingToARecordOffersTheInvoicesOfItsProjectAndVendor) {
    moveToRecord(2);
    EXPECT_EQ(invoiceChoices(), (std::vector<std::string>{"INV-1|GP24-001|Atlas Glass|202401|" + moneyText("30.00"),
                                                          "INV-3|GP24-001|Atlas Glass|202402|" + moneyText("5.00"),
                                                          "JO'N-2|GP24-001|Atlas Glass|202401|" + moneyText("12.50")}));
    // The window and the server agree on this process's choices.
    EXPECT_EQ(shown(*window->InvoiceCombo->listView(), 1), serverRows("SELECT InvoiceToMap FROM InvoiceChoice"));
    choose(*window->InvoiceCombo, "INV-3");
    EXPECT_EQ(window->InvoiceCombo->text(), "INV-3");
    EXPECT_EQ(window->InvoiceCombo->columnValue(0).toString(), "INV-3");

    moveToRecord(3);
    EXPECT_EQ(window->InvoiceCombo->text(), "");
    EXPECT_TRUE(invoiceChoices().empty());
    moveToRecord(4);
    EXPECT_EQ(invoiceChoices(), std::vector<std::string>{"INV-5|GP24-002|O'Brien Paving|202402|" + moneyText("7.00")});
    EXPECT_TRUE(dialogs.boxes.empty());
}

namespace {

struct InvoiceMapCase {
    const char* name;
    int record;
    const char* typed;               // into the invoice drop-down; the text its row leads to is taken
    std::vector<ui::Answer> answers;
    std::vector<QString> prompts;    // every box, in order
    std::vector<std::string> sent;   // on the utility database
    const char* mapped;              // what the server then maps the record's invoice to; "" none
    const char* shownInvoice;        // the record's "Invoice Mapped" afterwards
    bool sendable;                   // "Send To Grp Stamp" afterwards
};

void PrintTo(const InvoiceMapCase& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const InvoiceMapCase kInvoiceMappings[] = {
    {"AChoiceWithAQuote", 2, "JO", {ui::Answer::Ok},
     {"Record ID 2: Map Invoice (JO'N 2) To (JO'N-2)! Are You Sure?"},
     {"SPBV_SetInvoiceMapping 2,'JO''N-2'", kApList, kApCount, kChoices}, "JO'N-2", "JO'N-2", true},
    {"ARecordWithoutInvoice", 5, "inv-3", {ui::Answer::Ok},
     {"Record ID 5: Map Invoice () To (INV-3)! Are You Sure?"},
     {"SPBV_SetInvoiceMapping 5,'INV-3'", kApList, kApCount, kChoices}, "INV-3", "INV-3", false},
    {"Cancelled", 2, "JO", {ui::Answer::Cancel},
     {"Record ID 2: Map Invoice (JO'N 2) To (JO'N-2)! Are You Sure?"}, {}, "", "JO'N 2", false},
    {"Blank", 2, "   ", {}, {"Invoice Map Cannot Be Blank !"}, {}, "", "JO'N 2", false},
    {"NotAmongTheRecordsChoices", 2, "INV-5", {ui::Answer::Ok},
     {"Record ID 2: Map Invoice (JO'N 2) To (INV-5)! Are You Sure?",
      "Procedure SPBV_SetInvoiceMapping: invoice 'INV-5' is not among the choices of AP record 2"},
     {"SPBV_SetInvoiceMapping 2,'INV-5'"}, "", "JO'N 2", false},
};
// clang-format on

class InvoiceMapping : public SetupWindow, public ::testing::WithParamInterface<InvoiceMapCase> {};

}  // namespace

// The mapping goes to the record the choices were prepared for; the list is read again and the
// record stays current, showing its new invoice and state.
TEST_P(InvoiceMapping, MapsTheChosenInvoiceOfTheCurrentRecord) {
    const InvoiceMapCase& c = GetParam();
    moveToRecord(c.record);
    choose(*window->InvoiceCombo, c.typed);
    sentOnDatabase();
    sentOnConnection();
    dialogs.answers.assign(c.answers.begin(), c.answers.end());

    click(window->CmdBtn[10]);

    EXPECT_EQ(prompts(), c.prompts);
    for (std::size_t i = 0; i < dialogs.boxes.size(); ++i) {
        const QString title = dialogs.boxes[i].prompt.startsWith("Record ID") ? "System Confirmation Needed"
                              : dialogs.boxes[i].prompt.startsWith("Procedure") ? "Map to Solomon Invoice  -->"
                                                                                 : "Invalid Selection";
        EXPECT_EQ(dialogs.boxes[i].title, title) << i;
        EXPECT_FALSE(dialogs.boxes[i].busyWhenShown) << i;
    }
    EXPECT_EQ(sentOnDatabase(), c.sent);
    EXPECT_EQ(serverValue("SELECT IFNULL(MAX(Invoice), '') FROM InvoiceMap WHERE RecordID = " +
                          std::to_string(c.record)),
              c.mapped);
    EXPECT_EQ(window->lblRecordID->text().toStdString(), std::to_string(c.record));
    EXPECT_EQ(window->APDGrid->columnValue(8).toString(), c.shownInvoice);
    EXPECT_EQ(window->CmdBtn[3]->isEnabled(), c.sendable);
    EXPECT_FALSE(dialogs.busy);
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(SolomonInvoice, InvoiceMapping, ::testing::ValuesIn(kInvoiceMappings),
                         [](const ::testing::TestParamInfo<InvoiceMapCase>& c) { return c.param.name; });

TEST_F(SetupWindow, WithoutACurrentRecordNoInvoiceIsMapped) {
    moveToRecord(2);
    choose(*window->InvoiceCombo, "JO");
    click(window->CmdBtn[2]);
    EXPECT_EQ(window->InvoiceCombo->text(), "");
    QTest::keyClicks(window->InvoiceCombo->editor(), "JO'N-2");
    sentOnDatabase();
    click(window->CmdBtn[10]);
    EXPECT_EQ(prompts(), std::vector<QString>{"Select the AP record whose invoice is to be mapped first."});
    EXPECT_TRUE(sentOnDatabase().empty());
    EXPECT_EQ(serverValue("SELECT COUNT(*) FROM InvoiceMap"), "0");
}

// Choices that did not arrive for the current record are not taken for it: the list still shows
// the previous record's, and a mapping from it is refused until the record's own choices come.
TEST_F(SetupWindow, ChoicesPreparedForAnotherRecordAreNotMappedToThisOne) {
    moveToRecord(4);
    ASSERT_EQ(invoiceChoices().size(), 1u);
    UtilitySchemaDriver faulty(folder.path());
    faulty.removeView("InvoiceChoice");
    recordUtilityCalls(faulty);
    moveToRecord(5);
    ASSERT_EQ(prompts(), std::vector<QString>{"no such table: InvoiceChoice"});
    choose(*window->InvoiceCombo, "INV-5");
    ASSERT_EQ(window->InvoiceCombo->text(), "INV-5");
    ASSERT_TRUE(window->InvoiceCombo->textMatchesRow());
    recordUtilityCalls(embedded);
    dialogs.boxes.clear();

    click(window->CmdBtn[10]);
    EXPECT_EQ(prompts(), std::vector<QString>{"The invoice choices shown were not prepared for record ID 5. Move to "
                                              "the record again to see its own choices."});
    EXPECT_TRUE(sentOnDatabase().empty());

    moveToRecord(4);
    moveToRecord(5);
    EXPECT_EQ(invoiceChoices().size(), 3u);
    choose(*window->InvoiceCombo, "INV-1");
    dialogs.boxes.clear();
    dialogs.answers = {ui::Answer::Ok};
    click(window->CmdBtn[10]);
    EXPECT_EQ(prompts(), std::vector<QString>{"Record ID 5: Map Invoice () To (INV-1)! Are You Sure?"});
    EXPECT_EQ(serverValue("SELECT Invoice FROM InvoiceMap WHERE RecordID = 5"), "INV-1");
}

TEST_F(SetupWindow, ClearAllInvoiceMappingAsksFirstAndShowsTheRecordsAgain) {
    serverExecute("INSERT INTO InvoiceMap (RecordID, Invoice) VALUES (2, 'JO''N-2'), (5, 'INV-3')");
    click(window->CmdBtn[2]);
    moveToRecord(2);
    EXPECT_EQ(window->APDGrid->columnValue(8).toString(), "JO'N-2");
    for (const ui::Answer answer : {ui::Answer::Cancel, ui::Answer::Ok}) {
        const bool ok = answer == ui::Answer::Ok;
        SCOPED_TRACE(ok ? "confirmed" : "cancelled");
        sentOnDatabase();
        dialogs.boxes.clear();
        dialogs.answers = {answer};
        click(window->CmdBtn[11]);
        EXPECT_EQ(prompts(), std::vector<QString>{"Clear Invoice Mapping! Not Reversible! Are You Sure?"});
        EXPECT_EQ(dialogs.boxes[0].title, "System Confirmation Needed");
        const std::vector<std::string> sent =
            ok ? std::vector<std::string>{"SPBV_UpdateInvoiceMap", kApList, kApCount, kChoices}
               : std::vector<std::string>{};
        EXPECT_EQ(sentOnDatabase(), sent);
        EXPECT_EQ(serverValue("SELECT COUNT(*) FROM InvoiceMap"), ok ? "0" : "2");
        EXPECT_EQ(window->lblRecordID->text(), "2");
        EXPECT_EQ(window->APDGrid->columnValue(8).toString(), ok ? "JO'N 2" : "JO'N-2");
        EXPECT_EQ(window->CmdBtn[3]->isEnabled(), !ok);
    }
}

// Moves that follow each other prepare nothing for the records passed over: presses queued faster
// than they are handled, and a key held down, whose repeats let events run between them until it
// is let go. The choices prepared are those of the record the user ends on, and the mapping goes
// to it.
TEST_F(SetupWindow, MovesMadeInARowPrepareTheChoicesOfTheLastRecordOnly) {
    const auto press = [](ui::GridView& view, bool repeated) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), repeated);
        QApplication::sendEvent(&view, &e);
    };
    struct Case {
        const char* name;
        std::function<void(ui::GridView&)> moves;  // three moves down, the last one still held
        std::vector<std::string> sent;
        const char* invoice;
    };
    const std::vector<Case> cases = {
        {"queued",
         [](ui::GridView& view) {
             for (int i = 0; i < 2; ++i)
                 QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
             QTest::keyClick(&view, Qt::Key_Down);
         },
         {"SPBV_GetInvoiceMapping '24-101','10001'"},
         "INV-3"},
        // The first press is a move of its own: the keyboard waits before it repeats.
        {"held",
         [&](ui::GridView& view) {
             press(view, false);
             QApplication::processEvents();
             for (int i = 0; i < 2; ++i) {
                 press(view, true);
                 QApplication::processEvents();
             }
         },
         {"SPBV_GetInvoiceMapping '24-101',''", "SPBV_GetInvoiceMapping '24-101','10001'"},
         "INV-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        moveToRecord(2);
        sentOnConnection();
        ui::GridView* view = window->APDGrid->view();
        c.moves(*view);
        EXPECT_EQ(window->InvoiceCombo->text(), "");
        QApplication::processEvents();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        QApplication::processEvents();

        EXPECT_EQ(window->lblRecordID->text(), "5");
        EXPECT_EQ(sentOnConnection(), c.sent);
        EXPECT_EQ(shown(*window->InvoiceCombo->listView(), 1),
                  (std::vector<std::string>{"INV-1", "INV-3", "JO'N-2"}));
        choose(*window->InvoiceCombo, c.invoice);
        dialogs.answers = {ui::Answer::Ok};
        click(window->CmdBtn[10]);
        EXPECT_EQ(serverValue("SELECT Invoice FROM InvoiceMap WHERE RecordID = 5"), c.invoice);
    }
}
