/*
 * Checks the report engine end to end: a report text is parsed, joined with in-memory rows and
 * optional chart figures, and laid out into printed pages whose lines, texts and positions the
 * tests read back. The helpers build record sets, construct a document at a fixed run time, and
 * turn a construction failure into its message string, so that refusals compare as text. The
 * Report fixture pins the default locale to US English for each test and restores the earlier one
 * afterwards, so currency and thousands separators come out as the expected strings show.
 */
#include "report/ReportDocument.h"
#include "report/ReportText.h"
#include "ui/PrintFixtures.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

using db::Value;
using report::PrintedPage;

namespace {

const QString kHead =
    "Title: Vendors\nSource: procedure SPBV_Test\nPaper: Letter\nOrientation: Landscape\n";  // lines 1 to 4

// Row r: vendor r / per, amount r cents.
db::RecordSet rows(std::size_t count, std::size_t per) {
    db::RecordSetBuilder b({{"Row", db::Type::Integer, 0},
                            {"Vendor", db::Type::Text, 0},
                            {"Amount", db::Type::Decimal, db::Decimal::kMoneyScale}});
    // Vendor codes start at V100000 and advance every per rows: with per 2, rows 0 and 1 are
    // V100000 and row 2 is V100001.
    for (std::size_t r = 0; r < count; ++r) {
        b.append(0, Value(static_cast<std::int64_t>(r)));
        b.append(1, Value("V" + std::to_string(100000 + r / per)));
        // money takes ten-thousandths, so r * 100 is r cents; the long report's total of
        // $49,999,500.00 for rows 0 to 99,999 bears this out.
        b.append(2, Value(db::Decimal::money(static_cast<std::int64_t>(r) * 100)));
        b.endRow();
    }
    return b.finish();
}

// Builds at most one row, with one field per pair; a null value has no type of its own, so its
// field is declared Integer.
db::RecordSet figures(std::vector<std::pair<std::string, Value>> values) {
    std::vector<db::Field> fields;
    for (const auto& [name, v] : values)
        fields.push_back({name, v.isNull() ? db::Type::Integer : v.type(), 0});
    db::RecordSetBuilder b(fields);
    for (std::size_t i = 0; i < values.size(); ++i) b.append(i, values[i].second);
    // An empty list ends no row, which gives a record set with no rows at all, the case the chart
    // refusal relies on.
    if (!values.empty()) b.endRow();
    return b.finish();
}

// The run time is fixed so that any date or time a page prints does not depend on the clock.
std::unique_ptr<report::ReportDocument> document(const QString& text, db::RecordSet data,
                                                 std::optional<db::RecordSet> chart = std::nullopt) {
    return std::make_unique<report::ReportDocument>(
        report::parseReport(text, "t.rpt"), report::ReportData{std::move(data), std::move(chart), {}, {}},
        QDateTime(QDate(2026, 1, 15), QTime(9, 30)));
}

// Builds the document only for its checks and drops it; only std::runtime_error is turned into
// text, so any other exception still fails the test.
std::string refusal(const QString& text, db::RecordSet data,
                    std::optional<db::RecordSet> chart = std::nullopt) {
    try {
        document(text, std::move(data), std::move(chart));
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "accepted";
}

// previous_ is default-constructed with the test object, before SetUp changes the default, so
// TearDown puts back the locale the process had.
class Report : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

}  // namespace

TEST_F(Report, FieldsTheRowsLackAreNamedWithTheLineThatWantsThem) {
    // A valid column set follows the line under test so that the refusal comes from that line and
    // not from the report having no Column.
    const QString columns =
        "Column: Row | Row | 8 | | right\nColumn: Amount | Amount | 15 | Currency | right | sum\n";
    struct Case {
        QString text;
        std::string message;
    };
    const Case cases[] = {
        {kHead + "Column: Name | Nme | 8 | | left\n", "line 5: the rows of SPBV_Test have no field \"Nme\"."},
        {kHead + "Column: Vendor | Vendor | 8 | | left | sum\n",
         "line 5: the column \"Vendor\" adds up Vendor, which holds no amounts."},
        {kHead + "Group: Vendr | {Vendor} | {Count}\n" + columns,
         "line 5: the rows of SPBV_Test have no field \"Vendr\"."},
        {kHead + "Group: Vendor | {Vendor} of {Region} | {Count}\n" + columns,
         "line 5: the rows of SPBV_Test have no field \"Region\"."},
        {kHead + "Heading: First vendor {Vendor:Currency}, {Nobody}\n" + columns,
         "line 5: the rows of SPBV_Test have no field \"Nobody\"."},
    };
    // rows(3, 2) gives the fields Row, Vendor and Amount; each message is prefixed with the file
    // name.
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.text, rows(3, 2)), "Report file t.rpt, " + c.message) << c.message;

    const QString chart = kHead + "Chart: VW_Figures | Figures\n" + columns;
    // figures({}) yields a record set with no row, so the chart has nothing to draw.
    EXPECT_EQ(refusal(chart, rows(3, 2), figures({})),
              "Report file t.rpt, line 5: VW_Figures gives no row of figures.");
    EXPECT_EQ(refusal(chart, rows(3, 2), figures({{"Open", Value(3)}, {"Name", Value("x")}})),
              "Report file t.rpt, line 5: the figure \"Name\" of VW_Figures is no number.");
    // A null figure is refused like a text, even though its field is typed Integer.
    EXPECT_EQ(refusal(chart, rows(3, 2), figures({{"Open", Value(3)}, {"Shut", Value()}})),
              "Report file t.rpt, line 5: the figure \"Shut\" of VW_Figures is no number.");
}

// The source is called with each parameter as the server reads it; a value the report does not
// take stops the job before the server is asked.
TEST_F(Report, ParametersReachTheSourceAsNumbersAndQuotedTexts) {
    const report::ReportDefinition d = report::parseReport(
        QString(kHead).replace("Source: procedure SPBV_Test", "Source: procedure SPBV_Batch") +
            "Parameter: 0 | Selection | number\nParameter: 1 | Batch | text\n"
            "Choice: Selection | 0 | All\nChoice: Selection | 1 | Without CSI code\nColumn: Row | Row | 8 | "
            "| right\n",
        "b.rpt");
    // Turns a refusal into a string so that accepted statements and refusals are compared the same
    // way.
    const auto statement = [&](const report::ParameterValues& values) {
        try {
            return report::sourceStatement(d, values);
        } catch (const std::runtime_error& e) {
            return std::string("refused: ") + e.what();
        }
    };
    EXPECT_EQ(statement({{0, "1"}, {1, "000101"}}), "SPBV_Batch 1,'000101'");
    // A number parameter is trimmed to 0, while a text keeps its spaces and has its single quote
    // doubled inside the quotes.
    EXPECT_EQ(statement({{0, " 0 "}, {1, " 0001'02 "}}), "SPBV_Batch 0,' 0001''02 '");
    EXPECT_EQ(statement({{0, "1"}}), "refused: Parameter 1 (Batch) of report file b.rpt is not set.");
    EXPECT_EQ(statement({{0, "1"}, {1, "x"}, {2, "y"}}), "refused: Report file b.rpt has no parameter 2.");
    // Text after a semicolon makes the value no whole number, so no statement is built at all.
    EXPECT_EQ(statement({{0, "1; DROP TABLE APDist"}, {1, "x"}}),
              "refused: Parameter 0 (Selection) must be a whole number, not \"1; DROP TABLE APDist\".");
    // Only the choices 0 and 1 are declared for Selection, so 7 is refused and the message lists
    // the allowed values.
    EXPECT_EQ(statement({{0, "7"}, {1, "x"}}),
              "refused: Parameter 0 (Selection) is \"7\"; report file b.rpt takes 0, 1.");
    // A view's rows are read in the report's order.
    const report::ReportDefinition v = report::parseReport(
        "Title: V\nSource: view VW_Groups\nSort: RecordID | Created On desc\nColumn: Row | Row | 8 | | "
        "right\n",
        "v.rpt");
    // Each sort field is bracketed; a field with no direction is ASC, and "desc" becomes DESC.
    EXPECT_EQ(report::sourceStatement(v, {}),
              "SELECT * FROM VW_Groups ORDER BY [RecordID] ASC, [Created On] DESC");
}

// A report of 100,000 rows: every row once and in order over the pages, each vendor's subtotal
// the sum of its rows, the report total the sum of all, and every page numbered of the count.
TEST_F(Report, ALongReportCarriesEveryRowAndItsSumsOverItsPages) {
    // With 37 rows per vendor, groups end at places unrelated to page breaks, so subtotals fall
    // mid-page and groups span pages.
    const std::size_t count = 100'000, per = 37;
    const auto doc = document(kHead +
                                  "Group: Vendor | Vendor {Vendor} | Total {Vendor}, rows: {Count}\n"
                                  "Column: Row | Row | 10 | | right\nColumn: Vendor | Vendor | 30 | | left\n"
                                  "Column: Amount | Amount | 15 | Currency | right | sum\n",
                              rows(count, per));
    const QLocale us;
    std::size_t next = 0;
    const int pages = doc->pageCount();
    ASSERT_GT(pages, 2000);
    for (int i = 0; i < pages; ++i) {
        const PrintedPage page = doc->page(i);
        ASSERT_EQ(page.lines.back().kind, PrintedPage::Kind::Footer);
        // The last line of each page is its footer, whose second text carries the page number out
        // of the total count.
        ASSERT_EQ(page.lines.back().texts[1].text, QString("Page %1 of %2").arg(i + 1).arg(pages));
        for (const PrintedPage::Line& l : page.lines) {
            if (l.kind == PrintedPage::Kind::Detail) {
                // next counts detail lines over every page, so any row skipped, repeated or out of
                // order breaks the equality.
                ASSERT_EQ(l.texts[0].text.toStdString(), std::to_string(next++));
            }
            if (l.kind == PrintedPage::Kind::Subtotal) {
                // A subtotal follows the last row of its group, so first is the group's first row:
                // with per 37 and next 74, first is 37, covering rows 37 to 73, 37 rows of vendor
                // V100001.
                const std::size_t first = (next - 1) / per * per;
                long long cents = 0;
                // Each row's amount in cents equals its row number, so the group's cents are the
                // sum of its row numbers.
                for (std::size_t r = first; r < next; ++r) cents += static_cast<long long>(r);
                ASSERT_EQ(
                    l.texts[0].text.toStdString(),
                    QString("Total V%1, rows: %2").arg(100000 + first / per).arg(next - first).toStdString());
                ASSERT_EQ(l.texts[1].text.toStdString(),
                          us.toCurrencyString(static_cast<double>(cents) / 100, "$", 2).toStdString());
            }
        }
    }
    EXPECT_EQ(next, count);
    const PrintedPage last = doc->page(pages - 1);
    // The footer is the last line, so the report total sits just above it.
    const PrintedPage::Line& total = last.lines[last.lines.size() - 2];
    EXPECT_EQ(total.kind, PrintedPage::Kind::Total);
    EXPECT_EQ(total.texts[0].text, "Report total, records: 100,000");
    // 0 + 1 + … + 99,999 is 4,999,950,000 cents, which is $49,999,500.00.
    EXPECT_EQ(total.texts[1].text, "$49,999,500.00");
}

// An amount is never cut: its column grows to its widest value and sum, and the columns of text
// give up the room, their texts shortened with "…", so that the table still fits the page.
TEST_F(Report, AmountsWiderThanTheirColumnGrowAndTextsGiveWay) {
    db::RecordSetBuilder b({{"Row", db::Type::Integer, 0},
                            {"Vendor", db::Type::Text, 0},
                            {"Amount", db::Type::Decimal, db::Decimal::kMoneyScale}});
    // The first two amounts need more than the 15 characters the Amount column asks for once
    // formatted as currency.
    const char* amounts[] = {"999999999999.99", "888888888888.88", "1.00"};
    for (std::int64_t r = 0; r < 3; ++r) {
        b.append(0, Value(r));
        // A 200-character vendor text in a 130-wide column cannot fit whole once the amounts
        // widen.
        b.append(1, Value(std::string(200, 'w')));
        b.append(2, Value(db::Decimal::parse(amounts[r]).rescaled(db::Decimal::kMoneyScale)));
        b.endRow();
    }
    const auto doc = document(kHead +
                                  "Column: Row | Row | 10 | | right\nColumn: Vendor | Vendor | 130 | | left\n"
                                  "Column: Amount | Amount | 15 | Currency | right | sum\n",
                              b.finish());

    const PrintedPage page = doc->page(0);
    QStringList shown;
    for (const PrintedPage::Line& l : page.lines) {
        if (l.kind == PrintedPage::Kind::Detail) {
            EXPECT_TRUE(l.texts[1].text.endsWith(u'\u2026')) << l.texts[1].text.toStdString();
            // The vendor text is cut with an ellipsis but keeps over 90 characters, so the text
            // column gives up only the room the amounts take.
            EXPECT_GT(l.texts[1].text.size(), 90);
        }
        if (l.kind == PrintedPage::Kind::Detail || l.kind == PrintedPage::Kind::Total)
            shown << l.texts.back().text;
        for (const PrintedPage::Text& t : l.texts)
            EXPECT_LE(t.baseline.x() + report::textWidth(t.text, t.style), 756.01) << t.text.toStdString();
    }
    // 999,999,999,999.99 + 888,888,888,888.88 + 1.00 is 1,888,888,888,889.87, printed in full as
    // the total.
    EXPECT_EQ(shown,
              QStringList({"$999,999,999,999.99", "$888,888,888,888.88", "$1.00", "$1,888,888,888,889.87"}));
}

// The screen and the printer show the page's texts where the PDF has them, none wider than
// Helvetica sets it, over the chart's bars.
TEST_F(Report, PaintingShowsEachTextWhereThePageHasIt) {
    const auto doc =
        document(kHead +
                     "Chart: VW_Figures | Where they stand\nGroup: Vendor | Vendor {Vendor} | {Count}\n"
                     "Column: Row | Row | 10 | | right\n"
                     "Column: Amount | Amount | 15 | Currency | right | sum\n",
                 rows(5, 2), figures({{"Open", Value(4)}, {"Shut", Value(1)}, {"None", Value(0)}}));
    const PrintedPage page = doc->page(0);
    const auto sheet = fixtures::paint(*doc, 0);
    std::vector<PrintedPage::Text> texts;
    for (const PrintedPage::Line& l : page.lines)
        for (const PrintedPage::Text& t : l.texts)
            if (!t.text.isEmpty()) texts.push_back(t);
    ASSERT_EQ(sheet->texts.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const PrintedPage::Text& t = texts[i];
        const PaintRecorder::Text& drawn = sheet->texts[i];
        SCOPED_TRACE(t.text.toStdString());
        EXPECT_EQ(drawn.text, t.text);
        EXPECT_NEAR(drawn.baseline.x(), t.baseline.x(), 0.01);
        EXPECT_NEAR(drawn.baseline.y(), t.baseline.y(), 0.01);
        // The drawn width may not exceed what the layout measured for that text in its style.
        EXPECT_LE(drawn.width, report::textWidth(t.text, t.style) + 0.01);
        EXPECT_EQ(drawn.bold, t.style.face == report::Face::Bold);
    }
    const auto bars =
        std::count_if(sheet->fills.begin(), sheet->fills.end(),
                      [](const PaintRecorder::Fill& f) { return f.color == QColor(70, 110, 160); });
    // A figure of 0 gets no bar, so three figures give two filled bars.
    EXPECT_EQ(bars, 2);
    // Each bar's percentage is relative to the largest figure: 4 is 100%, 1 is 25%, 0 is 0%.
    EXPECT_TRUE(report::describePage(page).startsWith(
        "Title     Vendors\nSubtitle  \nChart     Where they stand\nBar       Open | 4 | 100%\n"
        "Bar       Shut | 1 | 25%\nBar       None | 0 | 0%\nColumns   Row | Amount\nGroup     Vendor "
        "V100000\n"))
        << report::describePage(page).toStdString();
}

// Sums are added exactly: amounts at the edge of their range total to the last unit, and a total
// past it stops the report, naming the column, instead of printing a figure that wrapped round.
TEST_F(Report, TotalsAreExactToTheEdgeOfTheRangeAndRefusedPastIt) {
    const auto amounts = [](std::vector<std::int64_t> units) {
        // The amount field has scale 4 and each u is taken in ten-thousandths, so the sums below
        // are in those units.
        db::RecordSetBuilder b({{"Vendor", db::Type::Text, 0}, {"Amount", db::Type::Decimal, 4}});
        for (std::int64_t u : units) {
            b.append(0, Value("V1"));
            b.append(1, Value(db::Decimal::money(u)));
            b.endRow();
        }
        return b.finish();
    };
    const QString text =
        kHead +
        "Column: Vendor | Vendor | 20 | | left\nColumn: Amount | Amount | 30 | Currency | right | sum\n";
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // (kMax - 5) + 2 + 3 is exactly kMax, the largest total that can be held; its ten-thousandths
    // .5807 print to the cent as .58.
    const PrintedPage page = document(text, amounts({kMax - 5, 2, 3}))->page(0);
    const auto total = std::find_if(page.lines.begin(), page.lines.end(), [](const PrintedPage::Line& l) {
        return l.kind == PrintedPage::Kind::Total;
    });
    ASSERT_NE(total, page.lines.end());
    EXPECT_EQ(total->texts.back().text, "$922,337,203,685,477.58");
    // One unit more than kMax cannot be held, so the document is refused instead of built.
    EXPECT_EQ(
        refusal(text, amounts({kMax - 5, 2, 4})),
        "The amounts of the column \"Amount\" (Amount) add up to more than an amount can hold: the report "
        "cannot show their total.");
    // A sum below the smallest value is refused with the same wording as one above the largest.
    EXPECT_EQ(
        refusal(text, amounts({std::numeric_limits<std::int64_t>::min() + 1, -2})),
        "The amounts of the column \"Amount\" (Amount) add up to more than an amount can hold: the report "
        "cannot show their total.");
}
