#include "ReportFixture.h"

#include "ui/PrintFixtures.h"

#include <QFile>

#include <filesystem>

// bovanel-db prints the status window's reports into PDF files, without the window.
TEST_F(ReportFixture, TheToolPrintsAMenuItemsReportIntoAPdf) {
    const std::string server = folder.path().string();
    const auto pdf = [&](const char* name) { return (folder.path() / name).string(); };
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out, err;
        int pages;  // of the file written; 0: none written
    };
    // clang-format off
    const Case cases[] = {
        {{"report", server, "0", pdf("all.pdf")}, 0, "wrote " + pdf("all.pdf") + ", pages: 1\n", "", 1},
        {{"report", server, "5", " 000103 ", pdf("batch.pdf")}, 0, "wrote " + pdf("batch.pdf") + ", pages: 2\n", "", 2},
        {{"report", server, "7", pdf("variance.pdf")}, 0, "wrote " + pdf("variance.pdf") + ", pages: 1\n", "", 1},
        {{"report", server, "6", "  ", pdf("blank.pdf")}, 2, "", "bovanel-db: reports 5 and 6 need the id of a batch\n", 0},
        {{"report", server, "6", "0001'99", pdf("unknown.pdf")}, 1, "",
         "Procedure SPBV_AutoBatchDetailReport: unknown batch '0001'99'\n", 0},
        {{"report", server, "8", pdf("eight.pdf")}, 2, "", "bovanel-db: INDEX is a menu item from 0 to 7\n", 0},
        {{"report", server, "7", pdf("gone/variance.pdf")}, 1, "",
         "Cannot write the file " + pdf("gone/variance.pdf") + ": No such file or directory\n", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        const ToolRun r = runTool(c.args, folder.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[2] << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        const QString written = QString::fromStdString(c.args.back());
        if (c.pages > 0)
            EXPECT_EQ(fixtures::pdfPages(written), c.pages) << c.args[2];
        else
            EXPECT_FALSE(std::filesystem::exists(c.args.back())) << c.args[2];
    }
    // The pages as text, for reading and mailing: as the reference the window's report is checked against.
    const ToolRun text = runTool({"report", server, "6", "000101", pdf("no-csi.txt")}, folder.path());
    EXPECT_EQ(text.exitCode, 0) << text.err;
    QFile written(QString::fromStdString(pdf("no-csi.txt")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(lines.startsWith(
        "Title     Auto Batch Detail\nSubtitle  Batch 000101: Detail Records Without CSI Code\n"));
    EXPECT_TRUE(lines.contains("\nTotal     Batch total, lines: 2; projects: 2 | "));

    const ToolRun usage = runTool({"report", server, "0", "000101", pdf("extra.pdf")}, folder.path());
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("bovanel-db report FOLDER INDEX [BATCH] OUT.pdf"), std::string::npos);
}
