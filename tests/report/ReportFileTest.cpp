/*
 * Checks that report files are parsed into definitions or refused with a message naming the file
 * and, where one applies, the line. Each malformed case is placed after a fixed two-line head and
 * followed by a valid column, so the expected line number is that of the case's own line. Other
 * tests read files from beside the test executable: one that does not exist, and the three shipped
 * report files, whose source, parameter names, paper and orientation are checked.
 */
#include "report/ReportDefinition.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using report::parseReport;

namespace {

// Only parses the text, with no rows, so these refusals come from the file alone.
std::string refusal(const QString& text) {
    try {
        parseReport(text, QStringLiteral("test.rpt"));
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "accepted";
}

// Report files are looked up in the directory of the running executable.
QString shipped(const char* name) {
    return QCoreApplication::applicationDirPath() + QDir::separator() + QLatin1String(name);
}

struct FileCase {
    const char* text;
    const char* message;
};

}  // namespace

// A line the engine does not understand is named by its number, with what is wrong with it.
TEST(ReportFile, AMalformedFileIsRefusedNamingTheFileAndTheLine) {
    const QString head = "Title: Test\nSource: procedure SPBV_Test\n";  // lines 1 and 2
    const QString column = "Column: Name | Name | 20 | | left\n";
    // clang-format off
    const FileCase cases[] = {
        {"Titel: Test", "line 3: unknown keyword \"titel\"."},
        {"Subtitle All", "line 3: a line is a keyword, a colon and a value: \"Subtitle All\"."},
        {"Title: Again", "line 3: title is given a second time (first on line 1)."},
        {"Paper: Tabloid", "line 3: unknown paper \"Tabloid\"; use Letter, Legal or A4."},
        {"Orientation: Sideways", "line 3: unknown orientation \"Sideways\"; use Portrait or Landscape."},
        {"Parameter: 0 | Kind | date", "line 3: a parameter is a number or a text, not \"date\"."},
        {"Parameter: first | Kind | number", "line 3: a parameter's index must be a whole number, not \"first\"."},
        {"Parameter: 0 | A | number\nParameter: 2 | B | text", "line 4: parameter 2 comes before parameter 1."},
        {"Parameter: 0 | A | number\nParameter: 0 | B | text", "line 4: parameter 0 is given a second time (first on line 3)."},
        {"Choice: Kinds | 0 | All", "line 3: no parameter named \"Kinds\" is given before this choice."},
        {"Parameter: 0 | Kind | number\nChoice: Kind | all | All",
         "line 4: a number parameter's choice must be a whole number, not \"all\"."},
        {"Column: A | A | 5", "line 3: expected CAPTION | FIELD | WIDTH | FORMAT | ALIGNMENT [| sum], found \"A | A | 5\"."},
        {"Column: A | A | wide | | left", "line 3: a column's width must be a whole number, not \"wide\"."},
        {"Column: A | A | 5 | Curency | left", "line 3: unknown format \"Curency\"."},
        {"Column: A | A | 5 | | middle", "line 3: unknown alignment \"middle\"; use left, right or center."},
        {"Column: A | A | 5 | Currency | right | total", "line 3: a column's last part is \"sum\" or nothing, not \"total\"."},
        {"Paper: Letter\nOrientation: Portrait\nColumn: A | A | 100 | | left\nColumn: B | B | 30 | | left",
         "line 6: the columns need 130 characters so far; the page holds 121."},
        {"Subtitle: Batch {Batch", "line 3: a { without its }."},
        {"Subtitle: Batch Batch}", "line 3: a } without its {."},
        {"Subtitle: {RunDate:Curr}", "line 3: unknown format \"Curr\" in {RunDate:Curr}."},
        {"Parameter: 0 | Selection | number\nSubtitle: {Selction}",
         "line 4: the subtitle cannot show {Selction}; it may show {RunDate}, {RunTime}, {Selection}."},
        {"Footer: {Page} | {Group}", "line 3: the footer cannot show {Group}; it may show {RunDate}, {RunTime}, {Page}, {Pages}."},
        {"Totals: {Count} of {Pages}", "line 3: the totals cannot show {Pages}; it may show {Count}, {Groups}."},
        {"Chart: VW_Status; DROP | Figures", "line 3: \"VW_Status; DROP\" is not the name of a view."},
        {"Group: | {Name} | {Count}", "line 3: a group needs the field it groups by."},
        {"Sort: Name", "line 3: a procedure orders its own rows; Sort is for a view."},
    };
    // clang-format on
    for (const FileCase& c : cases)
        EXPECT_EQ(refusal(head + c.text + "\n" + column), std::string("Report file test.rpt, ") + c.message)
            << c.text;

    // Only "procedure NAME" and "view NAME" are sources, so a table is refused at the Source line.
    EXPECT_EQ(refusal("Title: Test\nSource: table APDist\n" + column),
              "Report file test.rpt, line 2: a source is \"procedure NAME\" or \"view NAME\", not \"table "
              "APDist\".");
    // A name with a semicolon and further statement text is not a server object name.
    EXPECT_EQ(
        refusal("Title: Test\nSource: procedure SPBV_X; DROP TABLE APDist\n" + column),
        "Report file test.rpt, line 2: \"SPBV_X; DROP TABLE APDist\" is not the name of a server object.");
    EXPECT_EQ(refusal("Title: Test\nSource: view VW_X\nParameter: 0 | A | text\n" + column),
              "Report file test.rpt, line 2: a view takes no parameters; use a procedure.");
    // A file with no Title is refused without a line number, and this refusal comes before the one
    // for the view having no Sort.
    EXPECT_EQ(refusal("Source: view VW_X\n" + column), "Report file test.rpt: the report has no Title.");
    // A view gives its rows in no order of its own: the report gives one.
    const QString view = "Title: Test\nSource: view VW_X\n";
    // A view must have a Sort line; its absence is reported at the Source line.
    EXPECT_EQ(refusal(view + column),
              "Report file test.rpt, line 2: a view's rows come in no order: give the report's with Sort.");
    EXPECT_EQ(refusal(view + "Sort: Name] DESC\n" + column),
              "Report file test.rpt, line 3: \"Name] DESC\" is not a field to sort by.");
    // Several sort fields are separated by |, each with an optional desc.
    EXPECT_EQ(refusal(view + "Sort: Id desc | Name\n" + column), "accepted");
    // An empty field between two separators is refused as an empty field name.
    EXPECT_EQ(refusal(view + "Sort: Id | | Name\n" + column),
              "Report file test.rpt, line 3: \"\" is not a field to sort by.");
    // A file whose head has no column is refused without a line number.
    EXPECT_EQ(refusal(head), "Report file test.rpt: the report has no Column.");
    EXPECT_EQ(refusal(head + "# Comments and blank lines are skipped.\n\n" + column), "accepted");
}

TEST(ReportFile, AMissingFileIsRefusedNamingIt) {
    const QString path = shipped("NoSuchReport.rpt");
    try {
        // If reading succeeds, ADD_FAILURE records the test as failed, since this file does not
        // exist.
        report::readReportFile(path);
        ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
        // The message names the full path followed by the system's reason.
        EXPECT_EQ(e.what(),
                  "Cannot open the report file " + path.toStdString() + ": No such file or directory.");
    }
}

// The three report files lie beside the executable and say what the status window passes them.
TEST(ReportFile, TheShippedFilesReadWithTheParametersTheWindowPasses) {
    struct Shipped {
        const char* file;
        const char* source;
        std::vector<std::string> parameters;
    };
    // The third file reads a view, which takes no parameters, so its list is empty.
    const Shipped files[] = {{"APDistReport01.rpt", "SPBV_APDistReport", {"Selection"}},
                             {"APDistReport02.rpt", "SPBV_AutoBatchDetailReport", {"Selection", "Batch"}},
                             {"APDistReport03.rpt", "VW_VarianceExceededReport", {}}};
    for (const Shipped& s : files) {
        const report::ReportDefinition d = report::readReportFile(shipped(s.file));
        EXPECT_EQ(d.source.toStdString(), s.source);
        std::vector<std::string> names;
        for (const report::Parameter& p : d.parameters) names.push_back(p.name.toStdString());
        EXPECT_EQ(names, s.parameters) << s.file;
        // Every shipped file prints on Letter paper in landscape.
        EXPECT_EQ(d.page.pageSize().id(), QPageSize::Letter);
        EXPECT_EQ(d.page.orientation(), QPageLayout::Landscape);
    }
}
