#include "ReportFixture.h"

#include "report/ReportDocument.h"
#include "report/ReportText.h"
#include "ui/PrintFixtures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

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

// The amount on the report total's line, on the last page.
QString totalShown(const report::ReportDocument& document) {
    const report::PrintedPage last = document.page(document.pageCount() - 1);
    for (const report::PrintedPage::Line& l : last.lines)
        if (l.kind == report::PrintedPage::Kind::Total) return l.texts.back().text;
    return "<no total>";
}

// The same server with amounts in the tens of billions, positive all; a batch's total just under
// the hundred billion that the server's amounts stay below.
class LargeAmounts : public ReportFixture {
protected:
    LargeAmounts() {
        using server::DatabaseId;
        const std::pair<int, const char*> records[] = {{1, "25000000000.00"}, {2, "12500000000.50"},
                                                       {3, "75.50"},          {4, "30000000000.00"},
                                                       {5, "3000000000.00"},  {6, "29499999999.99"}};
        for (const auto& [id, amount] : records)
            exec(DatabaseId::Utility, "UPDATE APDist SET SumAmount = ? WHERE RecordID = ?",
                 {money(amount), id});
        const std::pair<int, const char*> lines[] = {{2, "45000000000.00"}, {3, "54999998749.99"}};
        for (const auto& [line, amount] : lines)
            exec(DatabaseId::Utility,
                 "UPDATE AutoBatchDetail SET Amount = ? WHERE Batch_Id = '000101' AND LineNbr = ?",
                 {money(amount), line});
        exec(DatabaseId::Utility,
             "UPDATE AutoBatch SET Total = (SELECT SUM(Amount) FROM AutoBatchDetail d WHERE d.Batch_Id = "
             "AutoBatch.Batch_Id)");
    }
};

class LargeReport : public LargeAmounts, public ::testing::WithParamInterface<GoldenCase> {};

struct Ran {
    int exitCode;
    QString out;
};

Ran runProgram(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60'000)) return {-1, p.errorString()};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// The text of a PDF as poppler reads it, for searching and copying.
QString pdfText(const QString& path) {
    return runProgram("pdftotext", {"-enc", "UTF-8", path, "-"}).out;
}

// Every amount a text shows, in dollars and cents, sorted.
QStringList amountsIn(const QString& text) {
    static const QRegularExpression amount(R"(\$[0-9,]*\.[0-9]{2})");
    QStringList found;
    for (const QRegularExpressionMatch& m : amount.globalMatch(text)) found << m.captured();
    found.sort();
    return found;
}

}  // namespace

// Each report shows what the reference file says, page by page; its total is the server's own
// sum; and its PDF has the pages the preview shows.
TEST_P(GoldenReport, ShowsItsReferencePagesAndTheServersTotal) {
    const GoldenCase& c = GetParam();
    const auto document = report::openReport(reportFile(c.file), c.parameters, utility(), runAt());

    EXPECT_EQ(report::describePages(*document).toStdString(), golden(c.golden));
    ASSERT_EQ(document->pageCount(), c.pages);
    EXPECT_EQ(totalShown(*document), ui::formatValue(serverSum(c.serverSum), ui::Pattern::Currency));

    const QString pdf = QString::fromStdString((folder.path() / "report.pdf").string());
    int written = 0;
    document->writePdf(pdf, [&](int page) { written = page; });
    EXPECT_EQ(written, c.pages);
    EXPECT_EQ(fixtures::pdfPages(pdf), c.pages);
}

// A server gives a view's rows in whatever order it finds them: each report orders its own rows,
// so that it comes out the same when every unordered read of the server goes the other way.
TEST_P(GoldenReport, ComesOutAlikeWhateverOrderTheServerReadsItsRowsIn) {
    const GoldenCase& c = GetParam();
    const std::string view = "SELECT RecordID, DETAIL_NUM FROM VW_VarianceExceededReport";
    const std::vector<std::string> viewRows = rows(utility(), view);
    const std::string inOrder =
        report::describePages(*report::openReport(reportFile(c.file), c.parameters, utility(), runAt()))
            .toStdString();
    utility().execute("PRAGMA reverse_unordered_selects=ON");
    std::vector<std::string> reversed = rows(utility(), view);
    ASSERT_NE(reversed, viewRows) << "the server reads its rows in the same order still";
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(reversed, viewRows);
    const std::string otherWay =
        report::describePages(*report::openReport(reportFile(c.file), c.parameters, utility(), runAt()))
            .toStdString();
    utility().execute("PRAGMA reverse_unordered_selects=OFF");
    EXPECT_EQ(otherWay, inOrder);
}

INSTANTIATE_TEST_SUITE_P(StatusReports, GoldenReport, ::testing::ValuesIn(kReports),
                         [](const ::testing::TestParamInfo<GoldenCase>& c) { return c.param.name; });

// clang-format off
const GoldenCase kLargeReports[] = {
    {"AllRecords", "APDistReport01.rpt", {{0, "0"}}, "report0-large.txt", 1, "SELECT SUM(SumAmount) FROM APDist"},
    {"BatchWithoutCsi", "APDistReport02.rpt", {{0, "1"}, {1, "000101"}}, "report6-large.txt", 1,
     "SELECT SUM(Amount) FROM AutoBatchDetail WHERE Batch_Id = '000101' AND CSI_Code = 'None'"},
};
// clang-format on

// Amounts in the tens of billions show every digit on the page and in the PDF's text, and the
// total is the server's own sum.
TEST_P(LargeReport, ShowsEveryDigitOfEveryAmount) {
    const GoldenCase& c = GetParam();
    const auto document = report::openReport(reportFile(c.file), c.parameters, utility(), runAt());

    const std::string reference = golden(c.golden);
    EXPECT_EQ(report::describePages(*document).toStdString(), reference);
    ASSERT_EQ(document->pageCount(), c.pages);
    EXPECT_EQ(totalShown(*document), ui::formatValue(serverSum(c.serverSum), ui::Pattern::Currency));

    const QString pdf = QString::fromStdString((folder.path() / "large.pdf").string());
    document->writePdf(pdf, {});
    const QStringList amounts = amountsIn(QString::fromStdString(reference));
    ASSERT_GE(amounts.size(), 5);
    EXPECT_EQ(amountsIn(pdfText(pdf)), amounts);
}

INSTANTIATE_TEST_SUITE_P(StatusReports, LargeReport, ::testing::ValuesIn(kLargeReports),
                         [](const ::testing::TestParamInfo<GoldenCase>& c) { return c.param.name; });

// Names in Polish, Czech, German and Greek print as written: the PDF carries the glyphs, and its
// text reads back the same. The file is sound to qpdf.
TEST_F(ReportFixture, NamesInAnyLatinOrGreekScriptReadBackFromThePdf) {
    using server::DatabaseId;
    const std::pair<const char*, const char*> vendors[] = {{"AP1", "Łódź – Dvořák Sp. z o.o."},
                                                           {"AP2", "Příliš žluťoučký kůň s.r.o."},
                                                           {"AP3", "Müller & Söhne GmbH"}};
    for (const auto& [id, name] : vendors)
        exec(DatabaseId::Utility, "UPDATE MasterVendor SET AP_VendorName = ? WHERE AP_VendorID = ?",
             {name, id});
    const char* greek = "Αθήνα – Ψυχρό νερό, ΓΕΦΥΡΑ";
    exec(DatabaseId::Utility, "UPDATE APDist SET Descr = ? WHERE RecordID = 5", {greek});
    const auto document =
        report::openReport(reportFile("APDistReport01.rpt"), {{0, "0"}}, utility(), runAt());
    const QString pdf = QString::fromStdString((folder.path() / "names.pdf").string());

    document->writePdf(pdf, {});

    const QString text = pdfText(pdf);
    for (const auto& [id, name] : vendors) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(name) + " (" + id + ")")) << name << "\n"
                                                                              << text.toStdString();
        EXPECT_TRUE(text.contains("Total for " + QString::fromUtf8(name) + ", records:")) << name;
    }
    EXPECT_TRUE(text.contains(QString::fromUtf8(greek))) << text.toStdString();
    const Ran check = runProgram("qpdf", {"--check", pdf});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    const Ran fonts = runProgram("pdffonts", {pdf});
    EXPECT_EQ(fonts.out.count(QRegularExpression(R"(CID TrueType\s+Identity-H\s+yes yes yes)")), 2)
        << fonts.out.toStdString();
}
