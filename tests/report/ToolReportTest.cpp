/*
 * Runs the report command of the command-line tool through runTool against the fixture's server
 * folder, and checks its exit code, exact standard output and error text, and the file it writes.
 * The first test covers argument checks, PDF page counts, and the plain-text and CSV layouts,
 * which differ only by the output file's extension. The second checks which output targets are
 * refused and that a dump of the server is unchanged afterwards. The third checks that amounts
 * follow the server's Locale setting and not LC_ALL. Each test writes into its own TempFolder, so
 * no run sees another run's files.
 */
#include "ReportFixture.h"

#include "ui/PrintFixtures.h"

#include "server/Names.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <QFile>

#include <filesystem>
#include <fstream>

// bovanel-db prints the status window's reports into PDF, text and CSV files, without the window.
TEST_F(ReportFixture, TheToolPrintsAMenuItemsReportIntoAPdf) {
    // The fixture's folder is the FOLDER argument of every run, and reports must never land inside
    // it, so outputs go to a separate folder.
    const std::string server = folder.path().string();
    const TempFolder out;
    // Builds absolute paths inside out, so the expected "wrote ..." and error messages can quote
    // the same string the tool receives.
    const auto pdf = [&](const char* name) { return (out.path() / name).string(); };
    // One run of the tool: its arguments, the expected exit code, the exact stdout and stderr, and
    // the page count of the written file.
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
        const ToolRun r = runTool(c.args, out.path());
        // The INDEX argument and stderr tag a failing row. Exit code 2 marks a bad command line (a
        // blank batch id, index 8), 1 a failure while running (an unknown batch, a missing
        // directory), and 0 a written file. The batch id is trimmed, so " 000103 " reports batch
        // 000103, while "  " counts as no id at all.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[2] << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // The output path is always the last argument, so it is read from there.
        const QString written = QString::fromStdString(c.args.back());
        // A failing run must leave no file behind, not even an empty or partial one.
        if (c.pages > 0)
            EXPECT_EQ(fixtures::pdfPages(written), c.pages) << c.args[2];
        else
            EXPECT_FALSE(std::filesystem::exists(c.args.back())) << c.args[2];
    }
    // As plain text, every value whole under its caption, and the detail rows as CSV.
    const auto read = [](const std::string& path) {
        // An unreadable file yields a marker string, so a failed comparison shows a readable value
        // instead of stopping the test.
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<unreadable>");
    };
    // A .txt target gets plain text and the tool reports rows instead of pages: batch 000101 has
    // two detail rows without a CSI code.
    const ToolRun text = runTool({"report", server, "6", "000101", pdf("no-csi.txt")}, out.path());
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "wrote " + pdf("no-csi.txt") + ", rows: 2\n");
    // The header columns and their two-blank gaps take 78 characters before the nine-character
    // Amount column (4+2+7+2+4+2+6+2+7+2+4+2+8+2+8+2+12+2 = 78). So the underline is 78 blanks
    // plus nine dashes, each total caption is padded to 78, and "$310.40" is right-aligned within
    // the nine.
    const QString sums(78, ' ');
    const QString expected =
        "Auto Batch Detail\n"
        "Batch 000101: Detail Records Without CSI Code\n"
        "PO batch 000101, PO charge entry from AP, created 04/20/2025, post-processed: 3 lines, $3,660.40 in "
        "all\n"
        "\n"
        "Line  Account  PO    Vendor  Invoice  Item  Quantity  CSI Code  Description      Amount\n"
        "----  -------  ----  ------  -------  ----  --------  --------  ------------  ---------\n"
        "Project 24-101 North Wing\n"
        "   3  2010-00  PO-7  10001   INV-104             2.5  None      Sealant         $310.40\n" +
        sums + "---------\n" + QString("Total for project 24-101, lines: 1").leftJustified(78) +
        "  $310.40\n" +
        "\n"
        "Project 24-102 Boiler Plant\n"
        "   2  5120-00  PO-9  10003   INV-310               1  None      Feeder cable  $2,100.00\n" +
        sums + "---------\n" + QString("Total for project 24-102, lines: 1").leftJustified(78) +
        "$2,100.00\n" + "\n" + sums + "---------\n" +
        QString("Batch total, lines: 2; projects: 2").leftJustified(78) + "$2,410.40\n\nPrinted ";
    // Only the text up to "Printed " is compared; the rest of that last line is not checked here.
    const QString lines = QString::fromStdString(read(pdf("no-csi.txt")));
    EXPECT_EQ(lines.left(expected.size()).toStdString(), expected.toStdString());
    EXPECT_TRUE(lines.endsWith("\n"));
    // Exactly one newline more than the expected text: the "Printed" line closes the file and
    // nothing follows it.
    EXPECT_EQ(lines.count('\n'), expected.count('\n') + 1);

    // A .csv target gets a UTF-8 byte-order mark and CRLF line ends, with project and project name
    // as leading columns. Quantities have two decimals, amounts have four decimals and no currency
    // sign, and an empty Item is written as a quoted empty string.
    const ToolRun csv = runTool({"report", server, "6", "000101", pdf("no-csi.csv")}, out.path());
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(read(pdf("no-csi.csv")),
              "\xEF\xBB\xBFProject,ProjectName,Line,Account,PO,Vendor,Invoice,Item,Quantity,CSI "
              "Code,Description,Amount\r\n"
              "24-101,North Wing,3,2010-00,PO-7,10001,INV-104,\"\",2.50,None,Sealant,310.4000\r\n"
              "24-102,Boiler Plant,2,5120-00,PO-9,10003,INV-310,\"\",1.00,None,Feeder cable,2100.0000\r\n");

    // A batch id given to a report that takes none is a usage error: exit code 2 and the usage
    // line on stderr.
    const ToolRun usage = runTool({"report", server, "0", "000101", pdf("extra.pdf")}, out.path());
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("bovanel-db report FOLDER INDEX [BATCH] OUT.pdf"), std::string::npos);
}

// A report is written to a regular file only, and never into the server's folder: a FIFO, a
// directory, the server's file, a link to it, a dangling link into the folder, a file of a
// subfolder, and a file the user may not write are refused, and stay as they were. A file that
// is replaced keeps its mode.
TEST_F(ReportFixture, TheToolWritesAReportToARegularFileOutsideTheServerOnly) {
    const TempFolder out;
    // The server's database file inside the folder; it is a refused target itself and also the
    // target of link.pdf.
    const std::string file = server::serverFile(folder.path()).string();
    struct Case {
        const char* label;
        std::string target;
        std::string err;
    };
    // Every kind of refused target is prepared before any run: a FIFO, a directory named like a
    // PDF, and a link to the server file.
    mkfifo((out.path() / "fifo.pdf").c_str(), 0644);
    std::filesystem::create_directory(out.path() / "folder.pdf");
    std::filesystem::create_symlink(file, out.path() / "link.pdf");
    // The dangling link points into a subfolder of the server's folder at a file that is never
    // created, so the link stays dangling through every run.
    const std::string missing = (folder.path() / "reports" / "missing.pdf").string();
    std::filesystem::create_symlink(missing, out.path() / "dangling.pdf");
    std::filesystem::create_directory(folder.path() / "reports");
    { std::ofstream(out.path() / "read-only.pdf") << "kept"; }
    // Owner read only, so a user other than root cannot open the file for writing.
    std::filesystem::permissions(out.path() / "read-only.pdf", std::filesystem::perms::owner_read);
    const std::string inFolder = " lies in the server's folder " + folder.path().string();
    std::vector<Case> cases = {
        {"a FIFO", (out.path() / "fifo.pdf").string(),
         " is not a regular file: only a regular file is written."},
        {"a directory", (out.path() / "folder.pdf").string(), " is not a regular file"},
        {"the server's file", file, inFolder},
        {"a new file in the server's folder", (folder.path() / "report.pdf").string(), inFolder},
        {"a file in a subfolder of the server's", (folder.path() / "reports" / "report.pdf").string(),
         inFolder},
        {"a link to the server's file", (out.path() / "link.pdf").string(), inFolder},
        {"a dangling link into the server's folder", (out.path() / "dangling.pdf").string(),
         " is a link to " + missing + ", which does not exist"},
    };
    // Root can write regardless of mode bits, so the read-only case is added only for other users.
    if (geteuid() != 0)
        cases.push_back({"a file the user may not write", (out.path() / "read-only.pdf").string(),
                         " may not be written by this user"});
    // A dump taken before the refused runs must equal one taken after, so no refusal may touch the
    // databases.
    const std::string before = dumpServer(folder.path());
    for (const Case& c : cases) {
        // Index 7 takes no batch id, so the target is the only argument that varies.
        const ToolRun r = runTool({"report", folder.path().string(), "7", c.target}, out.path());
        EXPECT_EQ(r.exitCode, 1) << c.label;
        EXPECT_EQ(r.out, "") << c.label;
        // Each message starts with the target path exactly as given, followed by the reason.
        EXPECT_THAT(r.err, testing::StartsWith(c.target + c.err)) << c.label;
    }
    // Refused targets stay as they were: still a FIFO, still a directory, nothing created in the
    // server's folder, and nothing at the dangling link's destination.
    EXPECT_EQ(std::filesystem::status(out.path() / "fifo.pdf").type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_directory(out.path() / "folder.pdf"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "report.pdf"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "reports" / "report.pdf"));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(dumpServer(folder.path()), before);

    // A file replaced keeps its mode, and a link leads to the file it names.
    const auto kept = out.path() / "kept.pdf";
    { std::ofstream(kept) << "old"; }
    // A mode set by hand, so the check afterwards shows whether the replaced file kept it.
    chmod(kept.c_str(), 0640);
    std::filesystem::create_symlink(kept, out.path() / "to-kept.pdf");
    const ToolRun r =
        runTool({"report", folder.path().string(), "7", (out.path() / "to-kept.pdf").string()}, out.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Writing through the link leaves the link in place and puts the one-page PDF into kept.pdf.
    EXPECT_TRUE(std::filesystem::is_symlink(out.path() / "to-kept.pdf"));
    EXPECT_EQ(fixtures::pdfPages(QString::fromStdString(kept.string())), 1);
    struct stat st {};
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    // Only the permission bits are compared; the file-type bits of st_mode are masked off.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// The organisation's amounts read alike for every user: a desktop in Germany or Japan gets the
// dollars and grouping of the United States, unless the server's settings name another locale.
TEST_F(ReportFixture, TheToolShowsAmountsInTheOrganisationsFormatWhateverTheUsersLocale) {
    const TempFolder out;
    const std::string txt = (out.path() / "no-csi.txt").string();
    // Runs report 6 for batch 000101 as text and returns its "Batch total" line with runs of
    // blanks collapsed to one, so the comparison does not depend on the column padding.
    const auto total = [&] {
        const ToolRun r = runTool({"report", folder.path().string(), "6", "000101", txt}, out.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        QFile file(QString::fromStdString(txt));
        if (!file.open(QIODevice::ReadOnly)) return QString("<unreadable>");
        const QString text = QString::fromUtf8(file.readAll());
        const qsizetype at = text.indexOf("Batch total");
        return text.mid(at, text.indexOf('\n', at) - at).simplified();
    };
    // LC_ALL is copied into a string because setenv may invalidate the pointer getenv returned;
    // the saved value is restored at the end so later tests see the environment they started with.
    const char* previous = std::getenv("LC_ALL");
    const std::string kept = previous ? previous : "";
    // Three user locales with different currency and grouping conventions must all give dollars
    // with a comma as the group separator.
    for (const char* locale : {"de_DE.UTF-8", "ja_JP.UTF-8", "C"}) {
        setenv("LC_ALL", locale, 1);
        EXPECT_EQ(total().toStdString(), "Batch total, lines: 2; projects: 2 $2,410.40") << locale;
    }
    // A Locale row in ServerSetting overrides the default: en_GB turns the sign into pounds while
    // the grouping stays the same.
    exec(server::DatabaseId::Utility, "INSERT INTO ServerSetting (Name, Value) VALUES ('Locale', 'en_GB')");
    EXPECT_EQ(total().toStdString(), "Batch total, lines: 2; projects: 2 £2,410.40");
    if (previous)
        setenv("LC_ALL", kept.c_str(), 1);
    else
        unsetenv("LC_ALL");
}
