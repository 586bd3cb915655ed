/*
 * Tests GridPages, the paged layout of a grid for printing, by painting pages into a PaintRecorder
 * and checking the texts drawn and their baselines. Pages come either from a shown grid's
 * printPages() or straight from a model, a list of (column, pixel width) pairs, a title, a font
 * and a page layout. Position checks rest on the constants below: a landscape Letter page with
 * 36-point margins, 0.75 points per screen pixel and 3 points of padding. Further tests cover
 * fitting wide grids into bands, eliding text, reading only a page's own rows, and PDF output that
 * leaves nothing behind when it fails.
 */
#include "ui/GridPages.h"

#include "GridFixtures.h"
#include "PrintFixtures.h"
#include "support/TempFolder.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/PageOutput.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using fixtures::paint;
using fixtures::shownGrid;
using ui::DataControl;
using ui::GridPages;

namespace {

// The margins leave 756 - 36 = 720 points of width, which is the 792-point width of landscape
// Letter less 36 points on each side.
constexpr qreal kLeft = 36;     // the left margin, in points
constexpr qreal kRight = 756;   // the right margin
// Equals 72 points per inch divided by 96 pixels per inch.
constexpr qreal kPixel = 0.75;  // a screen pixel, in points
constexpr qreal kPadding = 3;   // between a column's edge and its text

QStringList textsOf(const std::vector<PaintRecorder::Text>& line) {
    QStringList texts;
    for (const auto& t : line) texts.append(t.text);
    return texts;
}

// The texts on the line of the first text that reads `text`.
QStringList lineOf(const PaintRecorder& sheet, const QString& text) {
    // Every text on the same baseline y as the first match is collected. The placeholder makes a
    // missing text show up plainly in the failure message.
    const PaintRecorder::Text* t = sheet.find(text);
    return t ? textsOf(sheet.line(t->baseline.y())) : QStringList{"<" + text + " not printed>"};
}

// The row numbers printed as "row N", in the order printed from top to bottom.
std::vector<int> rowsPrinted(const PaintRecorder& sheet) {
    std::vector<std::pair<qreal, int>> rows;
    // The text after the 4-character "row " prefix is the number. Sorting the (y, number) pairs
    // puts the rows in top-to-bottom order.
    for (const auto& t : sheet.texts)
        if (t.text.startsWith("row ")) rows.emplace_back(t.baseline.y(), t.text.mid(4).toInt());
    std::sort(rows.begin(), rows.end());
    std::vector<int> numbers;
    for (const auto& r : rows) numbers.push_back(r.second);
    return numbers;
}

// Half-open: range(3, 6) gives 3, 4, 5, and equal bounds give an empty vector.
std::vector<int> range(int first, int end) {
    std::vector<int> numbers;
    for (int i = first; i < end; ++i) numbers.push_back(i);
    return numbers;
}

class GridPrint : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each test gets its own folder for the PDFs it writes.
    TempFolder folder;
};

TEST_F(GridPrint, APagePrintsTheGridAsShown) {
    DataControl control;
    control.setRecordSet(fixtures::transactions());
    const auto grid = shownGrid(&control, fixtures::transactionColumns());
    grid->setCaption("Vendor Map");

    // Four rows fit on one page at full scale.
    const auto pages = grid->printPages();
    ASSERT_EQ(pages->pageCount(), 1);
    EXPECT_EQ(pages->scale(), 1.0);
    const auto sheet = paint(*pages, 0);

    const auto* title = sheet->find("Vendor Map");
    const auto* header = sheet->find("Vendor Name");
    const auto* footer = sheet->find("Page 1 of 1");
    ASSERT_TRUE(title && header && footer);
    EXPECT_TRUE(title->bold);
    EXPECT_TRUE(header->bold);
    EXPECT_EQ(lineOf(*sheet, "Vendor Name"), QStringList({"Vendor Name", "Amount", "Inv. Date", "Id"}));
    // Cole's line holds only two texts because its null amount and date print nothing; Dyer's -20
    // prints through the column format as "-$20.00".
    const QStringList rows[] = {{"Acme", "$1,234.50", "03/07/2001", "1"},
                                {"Brill", "$.50", "12/31/2001", "2"},
                                {"Cole", "3"},
                                {"Dyer", "-$20.00", "01/02/2002", "4"}};
    qreal above = header->baseline.y();
    for (const QStringList& row : rows) {
        EXPECT_EQ(lineOf(*sheet, row[0]), row);
        const qreal y = sheet->find(row[0])->baseline.y();
        EXPECT_GT(y, above) << row[0].toStdString();
        EXPECT_FALSE(sheet->find(row[0])->bold);
        above = y;
    }
    EXPECT_LT(title->baseline.y(), header->baseline.y());
    EXPECT_GT(footer->baseline.y(), above);

    // Columns at their on-screen widths (120, 110, 85 and 40 pixels), each text aligned as shown.
    const qreal amount = kLeft + 120 * kPixel;
    const qreal date = amount + 110 * kPixel;
    const qreal id = date + 85 * kPixel;
    EXPECT_NEAR(sheet->find("Acme")->baseline.x(), kLeft + kPadding, 0.2);
    EXPECT_NEAR(sheet->find("$1,234.50")->right(), date - kPadding, 0.2);
    const auto* invoiceDate = sheet->find("03/07/2001");
    EXPECT_NEAR(invoiceDate->baseline.x() + invoiceDate->width / 2, date + 85 * kPixel / 2, 0.2);
    EXPECT_NEAR(sheet->find("1")->baseline.x(), id + kPadding, 0.2);
}

TEST_F(GridPrint, ColumnsPrintInTheOrderShownWithoutHiddenOnes) {
    DataControl control;
    control.setRecordSet(fixtures::transactions());
    const auto grid = shownGrid(&control, fixtures::transactionColumns());
    // Moving visual section 3 (Id) to the front and hiding logical column 2 (Inv. Date) must show
    // up in print. Acme then starts after Id's 40 pixels: 36 + 30 + 3 = 69.
    grid->view()->horizontalHeader()->moveSection(3, 0);
    grid->view()->hideColumn(2);

    const auto sheet = paint(*grid->printPages(), 0);

    EXPECT_EQ(lineOf(*sheet, "Vendor Name"), QStringList({"Id", "Vendor Name", "Amount"}));
    EXPECT_EQ(lineOf(*sheet, "Acme"), QStringList({"1", "Acme", "$1,234.50"}));
    EXPECT_NEAR(sheet->find("Acme")->baseline.x(), kLeft + 40 * kPixel + kPadding, 0.2);
}

TEST_F(GridPrint, EachPageHoldsTheNextRowsUnderTheHeaderAndItsNumber) {
    DataControl control;
    control.setRecordSet(fixtures::numbered(100));
    const auto grid = shownGrid(&control, {{"N", "N", 60}, {"Name", "Name", 120}});
    const auto pages = grid->printPages();
    const int perPage = pages->rowsPerPage();
    ASSERT_GT(perPage, 1);
    ASSERT_LT(perPage, 100);
    const int count = pages->pageCount();
    // Ceiling division: with 30 rows per page, for instance, 100 rows take 4 pages and the last
    // holds rows 90 to 99.
    EXPECT_EQ(count, (100 + perPage - 1) / perPage);

    for (int page = 0; page < count; ++page) {
        SCOPED_TRACE(page);
        const auto sheet = paint(*pages, page);
        EXPECT_EQ(rowsPrinted(*sheet), range(page * perPage, std::min(100, (page + 1) * perPage)));
        EXPECT_EQ(lineOf(*sheet, "Name"), QStringList({"N", "Name"}));
        EXPECT_NE(sheet->find(QString("Page %1 of %2").arg(page + 1).arg(count)), nullptr);
    }
    // A full page is filled down to its page number.
    const auto first = paint(*pages, 0);
    const qreal top = first->find("row 0")->baseline.y();
    const qreal bottom = first->find(QString("row %1").arg(perPage - 1))->baseline.y();
    // The pitch is the baseline distance between two rows. The room after the last row must lie
    // between one and three pitches, so a full page runs almost down to its footer.
    const qreal pitch = first->find("row 1")->baseline.y() - top;
    const qreal footer = first->find(QString("Page 1 of %1").arg(count))->baseline.y();
    EXPECT_LT(bottom + pitch, footer);
    EXPECT_GT(bottom + 3 * pitch, footer);
}

TEST_F(GridPrint, AnEmptyGridPrintsOnePageWithItsHeader) {
    DataControl control;
    control.setRecordSet(fixtures::numbered(0));
    const auto grid = shownGrid(&control, {{"N", "N", 60}, {"Name", "Name", 120}});
    const auto pages = grid->printPages();
    ASSERT_EQ(pages->pageCount(), 1);

    const auto sheet = paint(*pages, 0);

    EXPECT_EQ(lineOf(*sheet, "N"), QStringList({"N", "Name"}));
    EXPECT_NE(sheet->find("Page 1 of 1"), nullptr);
    // With no caption set, exactly three texts are drawn: the two column headers and the page
    // number.
    EXPECT_EQ(sheet->texts.size(), 3u);
}

// `bands` lists the expected column groups, one group per page across; `shrunk` says whether the
// scale drops below 1.
struct FitCase {
    const char* name;
    std::vector<int> widths;  // pixels
    std::vector<std::vector<int>> bands;
    bool shrunk;
};

// Inherits GridPrint for its locale setup.
class GridFit : public GridPrint, public ::testing::WithParamInterface<FitCase> {};

TEST_P(GridFit, AGridFitsThePageOrCarriesItsColumnsOver) {
    const FitCase& c = GetParam();
    const int columns = static_cast<int>(c.widths.size());
    // A 60-row model whose right-aligned cells read "row,col" and whose headers read "C" plus the
    // column number, so the texts on a page identify its rows and columns.
    QStandardItemModel model(60, columns);
    std::vector<GridPages::Column> layout;
    qreal total = 0;
    for (int col = 0; col < columns; ++col) {
        model.setHorizontalHeaderItem(col, new QStandardItem(QString("C%1").arg(col)));
        for (int row = 0; row < 60; ++row) {
            auto* item = new QStandardItem(QString("%1,%2").arg(row).arg(col));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model.setItem(row, col, item);
        }
        layout.push_back({col, c.widths[static_cast<std::size_t>(col)]});
        // The total is in points: with four columns of 300 pixels it is 900.
        total += c.widths[static_cast<std::size_t>(col)] * kPixel;
    }
    const GridPages pages(model, layout, "Fit", QFont("DejaVu Sans", 8), fixtures::letterLandscape());

    const int bands = static_cast<int>(c.bands.size());
    ASSERT_EQ(pages.bandCount(), bands);
    if (c.shrunk)
        EXPECT_NEAR(pages.scale(), 720 / total, 1e-9);
    else
        EXPECT_EQ(pages.scale(), 1.0);
    // A block is a page's worth of rows; each block is printed once per band.
    const int blocks = (60 + pages.rowsPerPage() - 1) / pages.rowsPerPage();
    ASSERT_GT(blocks, 1);
    EXPECT_EQ(pages.pageCount(), blocks * bands);

    // The pages of the first rows stand together, one per band, each with its header.
    for (int page = 0; page < bands + 1; ++page) {
        SCOPED_TRACE(page);
        const auto& band = c.bands[static_cast<std::size_t>(page % bands)];
        const int row = page / bands * pages.rowsPerPage();
        QStringList header;
        QStringList cells;
        for (int col : band) {
            header.append(QString("C%1").arg(col));
            cells.append(QString("%1,%2").arg(row).arg(col));
        }
        const auto sheet = paint(pages, page);
        EXPECT_EQ(lineOf(*sheet, header[0]), header);
        EXPECT_EQ(lineOf(*sheet, cells[0]), cells);
        // Every text must stay within the margins, allowing 0.1 point for rounding.
        for (const auto& t : sheet->texts) {
            EXPECT_GE(t.baseline.x(), kLeft) << t.text.toStdString();
            EXPECT_LE(t.right(), kRight + 0.1) << t.text.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Widths, GridFit,
    ::testing::Values(
        FitCase{"fits", {200, 200, 200, 300}, {{0, 1, 2, 3}}, false},
        FitCase{"a_little_wider_shrinks", {300, 300, 300, 300}, {{0, 1, 2, 3}}, true},
        FitCase{"much_wider_carries_over", {300, 300, 300, 300, 300, 300}, {{0, 1, 2}, {3, 4, 5}}, false},
        FitCase{"wider_than_the_page_alone", {1500, 100}, {{0}, {1}}, false}),
    [](const ::testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

TEST_F(GridPrint, TextThatDoesNotFitIsElidedOnOneLine) {
    const QString full = "A long description that does not fit its column";
    QStandardItemModel model(1, 2);
    model.setItem(0, 0, new QStandardItem(full));
    // The newline is expected to print as a space, giving "two lines" on a single baseline.
    model.setItem(0, 1, new QStandardItem("two\nlines"));
    const GridPages pages(model, {{0, 80}, {1, 200}}, "", QFont("DejaVu Sans", 8),
                          fixtures::letterLandscape());

    const auto sheet = paint(pages, 0);

    const auto* two = sheet->find("two lines");
    ASSERT_NE(two, nullptr);
    const auto row = sheet->line(two->baseline.y());
    // Exactly two texts on the row means neither cell wrapped onto extra lines.
    ASSERT_EQ(row.size(), 2u) << textsOf(row).join('|').toStdString();
    const QString shown = row[0].text;
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Dropping the ellipsis must leave a prefix of the full text longer than 5 characters, ending
    // no further right than 36 + 60 - 3 = 93.
    EXPECT_TRUE(full.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_GT(shown.size(), 5);
    EXPECT_LE(row[0].right(), kLeft + 80 * kPixel - kPadding + 0.1);
    // The word "column" sits at the end of the full text, so it appearing anywhere would mean the
    // text had wrapped.
    for (const auto& t : sheet->texts) EXPECT_FALSE(t.text.contains("column")) << t.text.toStdString();
}

// An amount, a number or a date wider than its column prints whole, narrowed into the column;
// a text beside it is still elided.
TEST_F(GridPrint, FiguresThatDoNotFitAreNarrowedNotCut) {
    // Each figure is wider than a 50-pixel (37.5-point) column. It must print whole, ending at 36
    // + 37.5 - 3 = 70.5 and starting no further left than the padding, while the description
    // beside it is still elided.
    const QStringList figures = {"$123,456,789,012.34", "-$99,999,999,999.99", "(1,234,567,890)",
                                 "12/31/2001"};
    QStandardItemModel model(static_cast<int>(figures.size()), 2);
    for (int r = 0; r < figures.size(); ++r) {
        auto* amount = new QStandardItem(figures[r]);
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model.setItem(r, 0, amount);
        model.setItem(r, 1, new QStandardItem(QString("a description too long for its column %1").arg(r)));
    }
    const GridPages pages(model, {{0, 50}, {1, 60}}, "", QFont("DejaVu Sans", 8),
                          fixtures::letterLandscape());

    const auto sheet = paint(pages, 0);

    const qreal right = kLeft + 50 * kPixel - kPadding;
    for (const QString& figure : figures) {
        SCOPED_TRACE(figure.toStdString());
        const auto* t = sheet->find(figure);
        ASSERT_NE(t, nullptr);
        EXPECT_GE(t->baseline.x(), kLeft + kPadding - 0.1);
        EXPECT_NEAR(t->right(), right, 0.2);
        const auto row = sheet->line(t->baseline.y());
        ASSERT_EQ(row.size(), 2u);
        EXPECT_TRUE(row[1].text.endsWith(QChar(0x2026))) << row[1].text.toStdString();
    }
}

// Half a million rows that count what is asked of them.
class ManyRows : public QAbstractTableModel {
public:
    // A fixed 500,000 rows by 3 columns, flat: a valid parent has no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 500'000; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        // Every row read is recorded, whatever the role; `asked` is mutable because data() is
        // const.
        asked.insert(index.row());
        return role == Qt::DisplayRole ? QVariant(QString("row %1").arg(index.row())) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QString("Column %1").arg(section);
        return {};
    }

    mutable std::set<int> asked;
};

TEST_F(GridPrint, AnyPageOfHalfAMillionRowsReadsOnlyItsOwnRows) {
    ManyRows model;
    const GridPages pages(model, {{0, 100}, {1, 100}, {2, 100}}, "Many", QFont("DejaVu Sans", 8),
                          fixtures::letterLandscape());
    const int perPage = pages.rowsPerPage();
    const int count = pages.pageCount();
    EXPECT_EQ(count, (500'000 + perPage - 1) / perPage);
    // Building the pages and counting them must not read a single cell.
    EXPECT_TRUE(model.asked.empty());

    // The middle, last and first pages are painted in that order, so no page can profit from rows
    // read for an earlier one.
    for (int page : {count / 2, count - 1, 0}) {
        SCOPED_TRACE(page);
        model.asked.clear();
        const auto sheet = paint(pages, page);
        // The last page may be partial, which is why the range is capped at 500,000.
        const auto rows = range(page * perPage, std::min(500'000, (page + 1) * perPage));
        EXPECT_EQ(model.asked, std::set<int>(rows.begin(), rows.end()));
        EXPECT_EQ(lineOf(*sheet, QString("row %1").arg(rows.front())).size(), 3);
    }
}

TEST_F(GridPrint, APdfHoldsThePagesOfThePreview) {
    DataControl control;
    control.setRecordSet(fixtures::numbered(100));
    const auto grid = shownGrid(&control, {{"N", "N", 60}, {"Name", "Name", 120}});
    const QString path = QDir(QString::fromStdString(folder.path().string())).filePath("grid.pdf");

    grid->printToPdf(path);

    const int pages = grid->printPages()->pageCount();
    EXPECT_GT(pages, 1);
    // The page count of the written file must equal that of the pages the preview gets.
    EXPECT_EQ(fixtures::pdfPages(path), pages);
}

// Fails while painting its third page.
class FailingDocument : public ui::PagedDocument {
public:
    QString title() const override { return "Failing"; }
    QPageLayout pageLayout() const override { return fixtures::letterLandscape(); }
    int pageCount() const override { return 5; }
    void paintPage(int index, QPainter& painter) const override {
        if (index == 2) throw std::runtime_error("The data went away.");
        painter.drawText(QPointF(72, 72), "Page");
    }
};

TEST_F(GridPrint, AFailedPdfLeavesNothingUnderItsName) {
    const QDir dir(QString::fromStdString(folder.path().string()));
    DataControl control;
    control.setRecordSet(fixtures::numbered(3));
    const auto grid = shownGrid(&control, {{"N", "N", 60}});
    // The parent directory does not exist: writing must throw std::runtime_error and must not
    // create that directory.
    EXPECT_THROW(grid->printToPdf(dir.filePath("missing/grid.pdf")), std::runtime_error);
    EXPECT_FALSE(dir.exists("missing"));

    const QString earlier = dir.filePath("earlier.pdf");
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    // A document that fails partway must leave the earlier file's bytes untouched, and the folder
    // listing, hidden files included, must show no other file.
    EXPECT_THROW(ui::writePdf(FailingDocument(), earlier), std::runtime_error);
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "earlier");
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), QStringList{"earlier.pdf"});
}

}  // namespace
