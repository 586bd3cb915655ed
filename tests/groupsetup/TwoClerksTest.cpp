/*
 * Runs a second setup window in its own process against the same server folder and drives it
 * through its standard input and output. Each command is one line, and the window answers with
 * lines that end with "done". The test puts each window on a different AP record. It checks that
 * each window keeps its own invoice choices while the other works, and that both mappings reach
 * InvoiceMap. OtherClerk must be built after the fixture's folder exists. Its destructor ends the
 * child's input and expects the child to exit with code 0.
 */
#include "SetupFixture.h"

#include "ui/DataGrid.h"
#include "ui/DropDown.h"
#include "ui/GridView.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>

namespace {

// The other clerk: the window in a second process on the same server (SecondClerk.cpp).
class OtherClerk {
public:
    // Starts the program named by BOVANEL_SETUP_CLERK with the folder as its only argument and
    // requires "ready" as its first line, so no command is written before the child answers.
    explicit OtherClerk(const std::filesystem::path& folder) {
        process_.start(BOVANEL_SETUP_CLERK, {QString::fromStdString(folder.string())});
        EXPECT_TRUE(process_.waitForStarted());
        EXPECT_EQ(readLine(), "ready");
    }
    ~OtherClerk() {
        // Closing the child's input is the only shutdown step taken, and the child's stderr is
        // added to the failure message when its exit code is not 0.
        process_.closeWriteChannel();
        EXPECT_TRUE(process_.waitForFinished());
        EXPECT_EQ(process_.exitCode(), 0) << process_.readAllStandardError().toStdString();
    }
    OtherClerk(const OtherClerk&) = delete;
    OtherClerk& operator=(const OtherClerk&) = delete;

    // The lines it answers with, up to its "done".
    std::vector<std::string> ask(const std::string& command) {
        process_.write((command + "\n").c_str());
        std::vector<std::string> lines;
        // An empty line also ends the answer: readLine returns empty after a 30-second wait with
        // nothing to read, so a stalled child ends the loop instead of hanging the test.
        for (std::string line = readLine(); line != "done" && !line.empty(); line = readLine())
            lines.push_back(line);
        return lines;
    }

private:
    std::string readLine() {
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(30000)) return {};
        // Trimming drops the newline and surrounding blanks, so answers compare as plain strings.
        return process_.readLine().trimmed().toStdString();
    }

    QProcess process_;
};

}  // namespace

// Each process prepares, sees and maps with its own invoice choices, whatever the other does
// meanwhile; both mappings reach the server.
TEST_F(SetupWindow, TwoClerksMappingInvoicesAtOnceKeepToTheirOwnChoices) {
    const std::vector<std::string> mine = {"INV-1", "INV-3", "JO'N-2"};
    const std::vector<std::string> theirs = {"INV-5"};
    moveToRecord(2);
    ASSERT_EQ(shown(*window->InvoiceCombo->listView(), 1), mine);

    OtherClerk other(folder.path());
    EXPECT_TRUE(other.ask("move 4").empty());
    EXPECT_EQ(other.ask("choices"), theirs);
    EXPECT_EQ(shown(*window->InvoiceCombo->listView(), 1), mine);
    // The fixture's own query sees only our three choices, not the other clerk's INV-5.
    EXPECT_EQ(serverRows("SELECT InvoiceToMap FROM InvoiceChoice"), mine);

    // "JO" picks JO'N-2, the only choice that starts with it, and the Ok answer is queued before
    // the click so the confirmation box returns it.
    choose(*window->InvoiceCombo, "JO");
    dialogs.answers = {ui::Answer::Ok};
    click(window->CmdBtn[10]);
    EXPECT_EQ(prompts(), std::vector<QString>{"Record ID 2: Map Invoice (JO'N 2) To (JO'N-2)! Are You Sure?"});
    EXPECT_EQ(other.ask("choices"), theirs);

    // Our invoice is not theirs to map; theirs is.
    EXPECT_EQ(other.ask("map JO'N-2"),
              (std::vector<std::string>{"box: Record ID 4: Map Invoice (INV-5) To (JO'N-2)! Are You Sure?",
                                        "box: Procedure SPBV_SetInvoiceMapping: invoice 'JO'N-2' is not among "
                                        "the choices of AP record 4"}));
    EXPECT_EQ(other.ask("map INV-5"),
              std::vector<std::string>{"box: Record ID 4: Map Invoice (INV-5) To (INV-5)! Are You Sure?"});
    EXPECT_EQ(other.ask("choices"), theirs);

    EXPECT_EQ(window->lblRecordID->text(), "2");
    EXPECT_EQ(shown(*window->InvoiceCombo->listView(), 1), mine);
    EXPECT_EQ(serverRows("SELECT InvoiceToMap FROM InvoiceChoice"), mine);
    EXPECT_EQ(serverRows("SELECT RecordID, Invoice FROM InvoiceMap ORDER BY RecordID"),
              (std::vector<std::string>{"2|JO'N-2", "4|INV-5"}));
    // Two distinct ClientID values show that each process kept its own choice rows.
    EXPECT_EQ(serverValue("SELECT COUNT(DISTINCT ClientID) FROM InvoiceChoiceRow"), "2");
}
