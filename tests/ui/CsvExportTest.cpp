// Export to CSV: exact values that read back as they were, streamed with progress, into a file
// that appears whole or not at all.
#include "ui/CsvExport.h"

#include "GridFixtures.h"
#include "support/DelimitedText.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "ui/CsvWriter.h"
#include "ui/DataControl.h"

#include <QBuffer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <charconv>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

namespace fs = std::filesystem;
// Used both as integers and as raw Decimal amounts, to push each type to its ends.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Every kind of value, at the edges of its range, with the texts CSV must quote.
db::RecordSet everyKind() {
    // money() takes units of the fourth decimal, so money(12345000) is 1234.5000 and money(-1) is
    // -0.0001, as the checks below read them.
    db::RecordSetBuilder b({{"Id", db::Type::Integer, 0},
                            {"Amount", db::Type::Decimal, 4},
                            {"Ratio", db::Type::Float, 0},
                            {"Note", db::Type::Text, 0},
                            {"Day", db::Type::Date, 0},
                            {"At", db::Type::DateTime, 0}});
    const auto row = [&b](db::Value id, db::Value amount, db::Value ratio, db::Value note, db::Value day,
                          db::Value at) {
        // The counter in the init-statement pairs each value with columns 0 to 5 in order.
        for (std::size_t c = 0; const db::Value& v : {id, amount, ratio, note, day, at}) b.append(c++, v);
        b.endRow();
    };
    row(kMax, db::Decimal::money(12345000), 0.1, "plain", db::Date::fromYmd(2001, 3, 7),
        db::DateTime::fromParts(2001, 3, 7, 10, 20, 30, 1));
    row(kMin, db::Decimal::money(-1), 1e300, "comma, here", db::Date::fromYmd(1999, 12, 31),
        db::DateTime::fromParts(2000, 1, 1, 0, 0, 0));
    row(0, db::Decimal::money(kMin), -2.5, "quote \" inside", db::Date::fromYmd(1, 1, 1),
        db::DateTime::fromParts(2100, 12, 31, 23, 59, 59, 999999));
    // Null everywhere except an empty note, which must be written quoted so that it differs from a
    // null.
    row({}, {}, {}, "", {}, {});
    row(7, db::Decimal::money(kMax), 5e-324, "two\r\nlines and \"more\"", {}, {});
    row(-7, db::Decimal::money(5), 0.0, "Zürich, 5 € and ÿ", {}, {});
    row(1, db::Decimal::money(0), -0.0, "  spaced  ", {}, {});
    row({}, {}, {}, {}, {}, {});
    return b.finish();
}

// A field read back as the value of its column's type; unquoted and empty is null.
db::Value readBack(const ReadField& f, const db::Field& field) {
    // Mirrors the writer's rule: a null is empty and unquoted, while an empty text is written as a
    // quoted empty field.
    if (!f.quoted && f.text.isEmpty()) return {};
    const std::string text = f.text.toStdString();
    switch (field.type) {
        case db::Type::Integer: {
            std::int64_t v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            return v;
        }
        case db::Type::Decimal: {
            const db::Decimal d = db::Decimal::parse(text);
            // The scale is checked as well, so "1234.5" would fail against scale 4 even though its
            // value is equal.
            EXPECT_EQ(d.scale, field.scale) << text;
            return d;
        }
        case db::Type::Float: {
            double v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            return v;
        }
        case db::Type::Date: return *db::Date::parse(text);
        case db::Type::DateTime: return *db::DateTime::parse(text);
        // Text, and any other type, comes back as the raw field text.
        default: return text;
    }
}

// Headings are the field names, and each column takes its values from the field at the same index.
std::vector<ui::CsvColumn> allColumns(const db::RecordSet& records) {
    std::vector<ui::CsvColumn> columns;
    for (std::size_t c = 0; c < records.fieldCount(); ++c)
        columns.push_back({QString::fromStdString(records.field(c).name), c});
    return columns;
}

QByteArray fileBytes(const fs::path& path) {
    QFile f(QString::fromStdString(path.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    // Collects bare names, so the comparisons do not depend on where the temporary folder lies.
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename());
    return files;
}

TEST(CsvWriter, EveryValueReadsBackExactlyAsTheRecordSetHoldsIt) {
    const db::RecordSet records = everyKind();
    std::vector<ui::CsvColumn> columns = allColumns(records);
    // A heading with a comma and quotes must be quoted, with its quotes doubled, as the expected
    // first line shows.
    columns[1].heading = "Amount, \"USD\"";
    // A column with no source field is written empty and unquoted in every row, which is checked
    // as ReadField{} below.
    columns.push_back({"Not in the record set", std::nullopt});
    QBuffer out;
    out.open(QIODevice::WriteOnly);

    ASSERT_TRUE(ui::writeCsv(records, columns, out));

    const QByteArray bytes = out.data();
    // The output begins with three fixed bytes before the heading; mid(3) strips them before
    // parsing.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.startsWith(
        "\xEF\xBB\xBFId,\"Amount, \"\"USD\"\"\",Ratio,Note,Day,At,Not in the record set\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // The note "two\r\nlines" holds a line break inside quotes, so the count of rows plus one also
    // proves that such a break stays inside its field.
    const auto lines = readDelimited(QString::fromUtf8(bytes.mid(3)), u',');
    ASSERT_EQ(lines.size(), records.rowCount() + 1);
    EXPECT_EQ(lines[0][1].text, "Amount, \"USD\"");
    for (std::size_t r = 0; r < records.rowCount(); ++r) {
        ASSERT_EQ(lines[r + 1].size(), columns.size()) << r;
        for (std::size_t c = 0; c < records.fieldCount(); ++c)
            EXPECT_EQ(readBack(lines[r + 1][c], records.field(c)), records.value(r, c)) << r << "," << c;
        EXPECT_EQ(lines[r + 1].back(), ReadField{}) << r;
    }
    // Amounts keep every decimal of their scale; dates are ISO.
    EXPECT_EQ(lines[1][1].text, "1234.5000");
    EXPECT_EQ(lines[2][1].text, "-0.0001");
    EXPECT_EQ(lines[1][4].text, "2001-03-07");
    EXPECT_EQ(lines[1][5].text, "2001-03-07 10:20:30.000001");
    EXPECT_EQ(lines[4][3], (ReadField{"", true}));
}

// A text that a spreadsheet would run as a formula is written so that it shows as a text; numbers
// and dates keep their exact form, signs and all.
TEST(CsvWriter, TextsThatWouldRunAsFormulasAreWrittenAsTexts) {
    // Each pair is a note and its exact expected field. A leading =, +, -, @, tab or CR gets an
    // apostrophe and quotes. "-75.50" is left as written. "+1,000" is quoted for its comma but
    // gets no apostrophe. A sign after another character, as in "a=1" or " =1", is left alone.
    const std::pair<const char*, const char*> cases[] = {
        {"=1+2", "\"'=1+2\""},
        {"+1+2", "\"'+1+2\""},
        {"-1+2", "\"'-1+2\""},
        {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\""},
        {"\tindented", "\"'\tindented\""},
        {"\r=1", "\"'\r=1\""},
        {"=HYPERLINK(\"http://x.example\",\"y\")", "\"'=HYPERLINK(\"\"http://x.example\"\",\"\"y\"\")\""},
        {"-", "\"'-\""},
        {"-75.50", "-75.50"},
        {"+1,000", "\"+1,000\""},
        {"a=1", "a=1"},
        {" =1", " =1"},
    };
    db::RecordSetBuilder b({{"Note", db::Type::Text, 0},
                            {"Amount", db::Type::Decimal, 4},
                            {"Id", db::Type::Integer, 0},
                            {"Day", db::Type::Date, 0}});
    for (const auto& [text, field] : cases) {
        b.append(0, db::Value(text));
        // -205000 at scale 4 is -20.5000; it and the -7 keep their minus signs with no prefix,
        // since they are numbers and not texts.
        b.append(1, db::Value(db::Decimal::money(-205000)));
        b.append(2, db::Value(std::int64_t{-7}));
        b.append(3, db::Value(db::Date::fromYmd(2001, 3, 7)));
        b.endRow();
    }
    const db::RecordSet records = b.finish();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(ui::writeCsv(records, allColumns(records), out));

    QStringList expected{"\xEF\xBB\xBFNote,Amount,Id,Day"};
    for (const auto& [text, field] : cases) expected << QString::fromUtf8(field) + ",-20.5000,-7,2001-03-07";
    // The whole output is compared at once, which pins the row order and the CRLF after every
    // line.
    EXPECT_EQ(QString::fromUtf8(out.data()), expected.join("\r\n") + "\r\n");
}

TEST(CsvWriter, ItStreamsBlockByBlockAndStopsWhenTold) {
    // Enough rows for the writer to report several blocks.
    const db::RecordSet records = fixtures::numbered(60'000);
    struct Step {
        std::size_t rows;
        qint64 bytes;
    };
    std::vector<Step> steps;
    QBuffer out;
    out.open(QIODevice::WriteOnly);

    // The callback gets the rows written so far; the buffer's size at each call shows how much has
    // already reached the device.
    ASSERT_TRUE(ui::writeCsv(records, allColumns(records), out, [&](std::size_t rows) {
        steps.push_back({rows, out.size()});
        return true;
    }));

    ASSERT_GE(steps.size(), 2U);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_GT(steps[i].rows, steps[i - 1].rows);
        EXPECT_GT(steps[i].bytes, steps[i - 1].bytes);
    }
    // The first report comes before half the output exists, so the writer does not build
    // everything before writing.
    EXPECT_LT(steps.front().bytes, out.size() / 2);
    EXPECT_EQ(steps.back().rows, records.rowCount());
    EXPECT_EQ(steps.back().bytes, out.size());

    QBuffer stopped;
    stopped.open(QIODevice::WriteOnly);
    // Returning false at the first report stops the write and makes writeCsv return false; the
    // buffer then holds exactly the bytes seen at that first report.
    EXPECT_FALSE(ui::writeCsv(records, allColumns(records), stopped, [](std::size_t) { return false; }));
    EXPECT_EQ(stopped.size(), steps.front().bytes);
}

class CsvExport : public ::testing::Test {
protected:
    // The grouping in the expected progress label "60,000" relies on this locale.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    QString target(const fs::path& name) const {
        return QString::fromStdString((folder.path() / name).string());
    }

    // A file already there under the chosen name, which a failed export must leave as it was.
    void writeOld(const fs::path& name) const { std::ofstream(folder.path() / name) << "old rows\n"; }

    // The size check requires some reason after the colon, beyond the path itself.
    void expectOneBoxNaming(const QString& path) {
        ASSERT_EQ(dialogs.boxes.size(), 1U);
        EXPECT_EQ(dialogs.boxes[0].title, "Export to CSV");
        EXPECT_TRUE(dialogs.boxes[0].prompt.startsWith("The rows could not be exported to " + path + ":\n"))
            << dialogs.boxes[0].prompt.toStdString();
        EXPECT_GT(dialogs.boxes[0].prompt.size(),
                  ("The rows could not be exported to " + path + ":\n").size());
        EXPECT_EQ(dialogs.boxes[0].buttons, ui::Buttons::Ok);
    }

    TempFolder folder;
    ScriptedDialogs dialogs;
};

TEST_F(CsvExport, AFolderThatCannotBeWrittenGivesAClearMessageAndNoFile) {
    std::ofstream(folder.path() / "plain-file") << "x";
    const db::RecordSet records = everyKind();
    // A regular file used as a folder and a folder that does not exist: neither can take the file.
    for (const fs::path& where : {fs::path("plain-file") / "out.csv", fs::path("missing") / "out.csv"}) {
        SCOPED_TRACE(where.string());
        dialogs.boxes.clear();
        const QString path = target(where);
        EXPECT_FALSE(ui::exportCsv(path, records, allColumns(records)));
        expectOneBoxNaming(path);
        EXPECT_FALSE(fs::exists(folder.path() / where));
    }
}

// Limits the size of the files this process writes, as a full disk would; the write that
// crosses the limit fails instead of raising a signal.
class FileSizeLimit {
public:
    // Without ignoring SIGXFSZ, crossing the limit would end the process; ignored, the write
    // simply fails.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise
        // it back.
        const rlimit limited{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

TEST_F(CsvExport, AWriteThatFailsHalfwayLeavesTheOldFileAndNoPartialOne) {
    writeOld("rows.csv");
    // Enough rows that the output crosses the 256 KiB limit partway through.
    const db::RecordSet records = fixtures::numbered(200'000);
    bool written = true;
    {
        const FileSizeLimit limit(256 * 1024);
        written = ui::exportCsv(target("rows.csv"), records, allColumns(records));
    }
    EXPECT_FALSE(written);
    expectOneBoxNaming(target("rows.csv"));
    EXPECT_EQ(fileBytes(folder.path() / "rows.csv"), "old rows\n");
    // Only rows.csv remains, so whatever was written on the way to the failure is gone.
    EXPECT_EQ(filesIn(folder.path()), std::vector<fs::path>{"rows.csv"});
}

TEST_F(CsvExport, ALongExportShowsItsProgressAndCancelLeavesTheOldFile) {
    writeOld("rows.csv");
    // The label expects 60,000 rows, so kExportProgressRows is 20,000 here, and the export is
    // three times the point at which progress shows.
    const db::RecordSet records = fixtures::numbered(static_cast<int>(ui::kExportProgressRows) * 3);
    std::vector<int> shown;
    QTimer watch;
    // A 0 ms timer runs each time the event loop inside exportCsv is idle; the second sighting of
    // the progress dialog clicks its button to cancel.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(w);
            if (!progress || !progress->isVisible()) continue;
            shown.push_back(progress->value());
            EXPECT_EQ(progress->windowTitle(), "Export to CSV");
            EXPECT_EQ(progress->labelText(), "Exporting 60,000 rows to " + target("rows.csv"));
            if (shown.size() == 2) progress->findChild<QPushButton*>()->click();
        }
    });
    watch.start(0);

    EXPECT_FALSE(ui::exportCsv(target("rows.csv"), records, allColumns(records)));

    ASSERT_EQ(shown.size(), 2U);
    EXPECT_LT(shown[1], 1000);
    // Cancelling is not an error, so no message box appears.
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(fileBytes(folder.path() / "rows.csv"), "old rows\n");
    EXPECT_EQ(filesIn(folder.path()), std::vector<fs::path>{"rows.csv"});

    watch.stop();
    // With the watch stopped, the same export runs to the end and replaces the old file.
    ASSERT_TRUE(ui::exportCsv(target("rows.csv"), records, allColumns(records)));
    EXPECT_EQ(readDelimited(QString::fromUtf8(fileBytes(folder.path() / "rows.csv").mid(3)), u',').size(),
              records.rowCount() + 1);
}

TEST_F(CsvExport, TheGridExportsEveryRowOfItsRecordSetInItsColumnOrder) {
    ui::DataControl control;
    control.setRecordSet(fixtures::numbered(500));
    const auto grid =
        fixtures::shownGrid(&control, {{"Name", "Name", 100}, {"No.", "N", 60}, {"Gone", "Gone", 60}});
    grid->setListName("Numbers");
    // Moving section 1 to 0 puts No. first; the export follows the order shown, not the order
    // defined.
    grid->view()->horizontalHeader()->moveSection(1, 0);
    // One row is selected, yet all 500 rows are exported, and the selection is still row 3
    // afterwards.
    fixtures::clickCell(*grid, 3, 0);
    // Scripts a single answer; the second export finds no scripted name, which the double treats
    // as a cancel.
    dialogs.fileNames.push_back(target("numbers.csv"));

    fixtures::choose(fixtures::rightClickCell(*grid, 3, 0), "Export to CSV...");

    ASSERT_EQ(dialogs.fileQuestions.size(), 1U);
    EXPECT_EQ(dialogs.fileQuestions[0].title, "Export to CSV");
    // The suggested file name comes from the list name.
    EXPECT_TRUE(dialogs.fileQuestions[0].suggested.endsWith("/Numbers.csv"));
    EXPECT_TRUE(dialogs.boxes.empty());
    const auto lines =
        readDelimited(QString::fromUtf8(fileBytes(folder.path() / "numbers.csv").mid(3)), u',');
    ASSERT_EQ(lines.size(), 501U);
    EXPECT_EQ(lines[0], (ReadLine{{"No.", false}, {"Name", false}, {"Gone", false}}));
    EXPECT_EQ(lines[500], (ReadLine{{"499", false}, {"row 499", false}, {"", false}}));
    EXPECT_EQ(fixtures::listed(*grid), std::vector<int>{3});

    // Cancelling the file dialog writes nothing.
    fixtures::choose(fixtures::rightClickCell(*grid, 3, 0), "Export to CSV...");
    // The question was asked, but the cancel left the folder holding only the first file.
    EXPECT_EQ(dialogs.fileQuestions.size(), 2U);
    EXPECT_EQ(filesIn(folder.path()), std::vector<fs::path>{"numbers.csv"});
}

}  // namespace
