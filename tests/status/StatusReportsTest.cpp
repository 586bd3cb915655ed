#include "StatusFixture.h"

#include "support/UtilitySchemaDriver.h"
#include "support/WhenShown.h"
#include "support/WindowSystem.h"
#include "ui/PrintPreview.h"
#include "ui/ServerObjects.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>

#include <filesystem>
#include <optional>
#include <ostream>

namespace {

struct ReportCase {
    const char* name;
    int item;                           // index of the "Status Reports" item
    const char* choice;                 // typed into the batch drop-down
    std::vector<std::string> database;  // sent on the utility database
    const char* preview;                // the preview's title, or nullptr when none opens
    std::vector<ExpectedBox> boxes;
    bool listOpen = false;
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

const ExpectedBox kNoBatchToPrint{"Please select a valid batch number for report, use the drop box below...",
                                  "Batch ID Invalid"};
const std::string kChart = "SELECT * FROM VW_APDistStatus";
// The variance report's view, in the order its report file gives.
const std::string kVariance =
    "SELECT * FROM VW_VarianceExceededReport ORDER BY [RecordID] ASC, [FISCALNO] ASC, [SYSTEM_CD] ASC, "
    "[BATCH_ID] ASC, [DETAIL_NUM] ASC";

// clang-format off
const ReportCase kReports[] = {
    {"NonMatchingRecords", 2, "", {"SPBV_APDistReport 2", kChart}, "AP Distribution Records - Print Preview", {}},
    {"AllRecordsWhateverTheBatch", 0, "000102", {"SPBV_APDistReport 0", kChart},
     "AP Distribution Records - Print Preview", {}},
    {"BatchDetailWithoutCsiCode", 6, "000101", {"SPBV_AutoBatchDetailReport 1,'000101'"},
     "Auto Batch Detail - Print Preview", {}},
    {"BatchDetailKeepsBlanksAroundTheId", 5, " 000102 ", {"SPBV_AutoBatchDetailReport 0,' 000102 '"},
     "Auto Batch Detail - Print Preview", {}},
    {"BatchDetailWithoutABatch", 5, "", {}, nullptr, {kNoBatchToPrint}, true},
    {"BatchDetailWithBlanksOnly", 6, "   ", {}, nullptr, {kNoBatchToPrint}, true},
    {"VarianceWithoutABatch", 7, "", {kVariance},
     "Variance Threshold Exceeded - Print Preview", {}},
    {"BatchDetailOfAnIdTheServerDoesNotKnow", 5, "0001'99", {"SPBV_AutoBatchDetailReport 0,'0001''99'"}, nullptr,
     {{"Procedure SPBV_AutoBatchDetailReport: unknown batch '0001'99' Error While Attempting a Print Job", ""}}},
};
// clang-format on

// The status window with the report files in its application folder, as beside the executable.
class StatusReports : public StatusWindow {
protected:
    void SetUp() override {
        StatusWindow::SetUp();
        for (const char* name : {"APDistReport01.rpt", "APDistReport02.rpt", "APDistReport03.rpt"})
            std::filesystem::copy_file(
                std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / name,
                folder.path() / name);
        ASSERT_TRUE(windowsystem::activate(*window));
        sentOnDatabase();
    }

    std::string reportPath(const char* name) const { return (folder.path() / name).string(); }

    // Runs the menu item; the preview's title and state when one opened (closed at once).
    struct Shown {
        std::string title;
        bool maximised = false;
        bool busy = true;
    };
    std::optional<Shown> print(int item) {
        std::optional<Shown> shown;
        WhenShown<ui::PrintPreview> look([&](ui::PrintPreview& preview) {
            shown = Shown{preview.windowTitle().toStdString(), preview.isMaximized(), dialogs.busy};
            preview.reject();
        });
        window->APReport[item]->trigger();
        return shown;
    }

    void expectBoxes(const std::vector<ExpectedBox>& boxes) {
        ASSERT_EQ(dialogs.boxes.size(), boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(dialogs.boxes[i].prompt.toStdString(), boxes[i].prompt);
            EXPECT_EQ(dialogs.boxes[i].title.toStdString(), boxes[i].title);
            EXPECT_EQ(dialogs.boxes[i].buttons, ui::Buttons::Ok);
        }
    }
};

class StatusReport : public StatusReports, public ::testing::WithParamInterface<ReportCase> {};

}  // namespace

// Each menu item prints its report file with its parameters into a maximised preview; the batch
// reports want a batch first.
TEST_P(StatusReport, PrintsItsReportOrSaysWhatIsMissing) {
    const ReportCase& c = GetParam();
    if (*c.choice) QTest::keyClicks(window->BatchListDrop->editor(), c.choice);
    ASSERT_EQ(window->BatchListDrop->text(), c.choice);

    const std::optional<Shown> shown = print(c.item);

    EXPECT_EQ(sentOnDatabase(), c.database);
    EXPECT_TRUE(sentOnConnection().empty());
    EXPECT_EQ(shown.has_value(), c.preview != nullptr);
    if (shown && c.preview) {
        EXPECT_EQ(shown->title, c.preview);
        EXPECT_TRUE(shown->maximised);
        EXPECT_FALSE(shown->busy);
    }
    expectBoxes(c.boxes);
    EXPECT_EQ(window->BatchListDrop->isDroppedDown(), c.listOpen);
    EXPECT_EQ(window->BatchListDrop->text(), c.choice);
    EXPECT_FALSE(dialogs.busy);
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(StatusReportMenu, StatusReport, ::testing::ValuesIn(kReports),
                         [](const ::testing::TestParamInfo<ReportCase>& c) { return c.param.name; });

// A report file missing or malformed in the application folder gives the box of its method; the
// password of the log-on shows in none.
TEST_F(StatusReports, AFaultyReportFileGivesTheBoxOfItsMethod) {
    common::globals().UserPassword = "s3cret!";
    std::filesystem::remove(folder.path() / "APDistReport01.rpt");
    EXPECT_FALSE(print(3));
    QFile broken(QString::fromStdString(reportPath("APDistReport03.rpt")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("Title: Variance\nColour: red\n");
    broken.close();
    EXPECT_FALSE(print(7));

    expectBoxes(
        {{"Cannot open the report file " + reportPath("APDistReport01.rpt") +
              ": No such file or directory. Error While Attempting a Print Job",
          ""},
         {"Report file " + reportPath("APDistReport03.rpt") +
              ", line 2: unknown keyword \"colour\". Error While Attempting a Variance Report Print Job",
          ""}});
    for (const ScriptedDialogs::Box& box : dialogs.boxes) EXPECT_FALSE(box.prompt.contains("s3cret"));
    EXPECT_TRUE(sentOnDatabase().empty());
    EXPECT_FALSE(dialogs.busy);
}

// A server without an object a report reads (one Bovanel adds) gives that report's box, naming the
// object and its script; the other reports and the window go on working.
TEST_F(StatusReports, AReportWhoseObjectTheServerLacksSaysSoAndTheOthersStillPrint) {
    struct Case {
        const char* object;
        bool view;
        int item;
        const char* batch;
        const char* job;
        int another;  // a report that still prints
    };
    const Case cases[] = {
        {"SPBV_APDistReport", false, 1, "", " Error While Attempting a Print Job", 7},
        {"SPBV_AutoBatchDetailReport", false, 6, "000101", " Error While Attempting a Print Job", 0},
        {"VW_VarianceExceededReport", true, 7, "", " Error While Attempting a Variance Report Print Job", 4},
    };
    const std::string script = ui::serverObjectsScript().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        UtilitySchemaDriver lacking(folder.path());
        if (c.view)
            lacking.removeView(c.object);
        else
            lacking.removeProcedure(c.object);
        recordUtilityCalls(lacking);
        window->BatchListDrop->editor()->clear();
        QTest::keyClicks(window->BatchListDrop->editor(), c.batch);
        dialogs.boxes.clear();
        EXPECT_FALSE(print(c.item));
        expectBoxes(
            {{std::string("The server has no ") + c.object +
                  ", which Bovanel adds to the server's own objects: an administrator creates it with "
                  "the script " +
                  script + "." + c.job,
              ""}});
        dialogs.boxes.clear();
        EXPECT_TRUE(print(c.another));
        window->GetSQLStatus();
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_FALSE(dialogs.busy);
    }
}

// The second report starts from a reset control: the batch of the first does not follow it.
TEST_F(StatusReports, TwoReportsInARowEachHaveTheirOwnParameters) {
    QTest::keyClicks(window->BatchListDrop->editor(), "000101");
    EXPECT_TRUE(print(5));
    EXPECT_TRUE(print(1));
    EXPECT_EQ(sentOnDatabase(), (std::vector<std::string>{"SPBV_AutoBatchDetailReport 0,'000101'",
                                                          "SPBV_APDistReport 1", kChart}));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Alt+S opens the menu; the arrows and Enter print from it.
TEST_F(StatusReports, TheKeyboardPrintsFromTheMenu) {
    std::optional<std::string> title;
    WhenShown<ui::PrintPreview> look([&](ui::PrintPreview& preview) {
        title = preview.windowTitle().toStdString();
        preview.reject();
    });
    QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(window->ReportMenu->isVisible());
    for (int i = 0; i < 7; ++i) QTest::keyClick(window->ReportMenu, Qt::Key_Down);
    QTest::keyClick(window->ReportMenu, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return look.done(); }));
    EXPECT_EQ(title, "Variance Threshold Exceeded - Print Preview");
    EXPECT_EQ(sentOnDatabase(), std::vector<std::string>{kVariance});
}
