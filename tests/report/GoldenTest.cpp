#include "ReportFixture.h"

#include "report/ReportDocument.h"
#include "report/ReportText.h"
#include "ui/PrintFixtures.h"

#include <QFile>

#include <ostream>

namespace {

struct GoldenCase {
    const char* name;
    const char* file;
    report::ParameterValues parameters;
    const char* golden;  // in tests/report/golden, written by hand
    int pages;
    const char* serverSum;  // the server's own sum of what the report adds up
};

void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

// The eight items of the status window's report menu, with the parameters it passes.
// clang-format off
const GoldenCase kReports[] = {
    {"AllRecords", "APDistReport01.rpt", {{0, "0"}}, "report0.txt", 1, "SELECT SUM(SumAmount) FROM APDist"},
    {"Matching", "APDistReport01.rpt", {{0, "1"}}, "report1.txt", 1, "SELECT SUM(SumAmount) FROM APDist WHERE Match_LVL = 3"},
    {"NonMatching", "APDistReport01.rpt", {{0, "2"}}, "report2.txt", 1, "SELECT SUM(SumAmount) FROM APDist WHERE Match_LVL <> 3"},
    {"Eis", "APDistReport01.rpt", {{0, "3"}}, "report3.txt", 1, "SELECT SUM(SumAmount) FROM APDist WHERE Mark = 'E'"},
    {"PoBatch", "APDistReport01.rpt", {{0, "4"}}, "report4.txt", 1, "SELECT SUM(SumAmount) FROM APDist WHERE Mark = 'P'"},
    {"BatchAll", "APDistReport02.rpt", {{0, "0"}, {1, "000103"}}, "report5.txt", 2,
     "SELECT SUM(Amount) FROM AutoBatchDetail WHERE Batch_Id = '000103'"},
    {"BatchWithoutCsi", "APDistReport02.rpt", {{0, "1"}, {1, "000101"}}, "report6.txt", 1,
     "SELECT SUM(Amount) FROM AutoBatchDetail WHERE Batch_Id = '000101' AND CSI_Code = 'None'"},
    {"Variance", "APDistReport03.rpt", {}, "report7.txt", 1,
     "SELECT SUM(f.BalanceCheck) FROM VW_GroupFigures f JOIN APDist a ON a.RecordID = f.RecordID "
     "CROSS JOIN Setting s WHERE abs(a.SumAmount - f.BalanceCheck) > s.VarianceThreshold"},
};
// clang-format on

std::string golden(const char* name) {
    QFile file(QStringLiteral(BOVANEL_GOLDEN_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

class GoldenReport : public ReportFixture, public ::testing::WithParamInterface<GoldenCase> {};

}  // namespace

// Each report shows what the reference file says, page by page; its total is the server's own
// sum; and its PDF has the pages the preview shows.
TEST_P(GoldenReport, ShowsItsReferencePagesAndTheServersTotal) {
    const GoldenCase& c = GetParam();
    const auto document = report::openReport(reportFile(c.file), c.parameters, utility(), runAt());

    EXPECT_EQ(report::describePages(*document).toStdString(), golden(c.golden));
    ASSERT_EQ(document->pageCount(), c.pages);

    const report::PrintedPage last = document->page(c.pages - 1);
    const auto total = std::find_if(
        last.lines.begin(), last.lines.end(),
        [](const report::PrintedPage::Line& l) { return l.kind == report::PrintedPage::Kind::Total; });
    ASSERT_NE(total, last.lines.end());
    EXPECT_EQ(total->texts.back().text, ui::formatValue(serverSum(c.serverSum), ui::Pattern::Currency));

    const QString pdf = QString::fromStdString((folder.path() / "report.pdf").string());
    int written = 0;
    document->writePdf(pdf, [&](int page) { written = page; });
    EXPECT_EQ(written, c.pages);
    EXPECT_EQ(fixtures::pdfPages(pdf), c.pages);
}

INSTANTIATE_TEST_SUITE_P(StatusReports, GoldenReport, ::testing::ValuesIn(kReports),
                         [](const ::testing::TestParamInfo<GoldenCase>& c) { return c.param.name; });
