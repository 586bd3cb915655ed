#pragma once

#include "db/Value.h"
#include "report/BodyStream.h"
#include "report/PageGeometry.h"
#include "report/PrintedPage.h"
#include "report/ReportData.h"
#include "report/ReportDefinition.h"
#include "ui/PagedDocument.h"

#include <QDateTime>
#include <QLocale>

#include <memory>
#include <optional>
#include <vector>

namespace report {

// A report laid out on pages. Making it finds the groups of its rows and where each page starts,
// arithmetic over the groups; a page's lines are made only when the page is shown, printed or
// written, so the first page of a long report shows at once and no page is kept.
class ReportDocument : public ui::PagedDocument {
public:
    // Checks that the rows have the fields the report names (throws std::runtime_error naming
    // the file and line otherwise). Texts are formatted in the locale current now.
    ReportDocument(ReportDefinition definition, ReportData data, QDateTime runAt);

    QString title() const override { return title_; }
    QPageLayout pageLayout() const override { return d_.page; }
    int pageCount() const override { return static_cast<int>(pageStarts_.size()); }
    void paintPage(int index, QPainter& painter) const override;
    // Written by our own PDF writer, one page after the other, the report font embedded.
    void writePdf(const QString& path, const std::function<void(int)>& afterPage) const override;
    // Its text and its detail rows as CSV, as bovanel-db report writes them.
    QStringList exportSuffixes() const override;
    bool exportTo(const QString& suffix, const QString& path,
                  const std::function<bool(double)>& progress) const override;
    // The report file's name: a page set-up is remembered per report.
    QString pageSetupKey() const override;
    // Refused when the columns' numbers and dates are wider than the page holds, or the first
    // page has no room for the report's lines.
    void setPageLayout(const QPageLayout& layout) override;

    PrintedPage page(int index) const;

    const ReportDefinition& definition() const { return d_; }
    const ReportData& data() const { return data_; }

    // What a page says, each text whole, before it is placed and fitted.
    struct Texts {
        PrintedPage::Kind kind;
        // Group, Empty: the text. Detail: one per column. Subtotal, Total: the label, then one
        // per column, empty where the column is not summed. Bar: the figure's name and number.
        std::vector<QString> texts;
        bool continued = false;  // a group's header repeated on the next page
        bool shaded = false;     // every other row of a group
        qreal bar = 0;           // a bar's length, as a share of the longest
    };
    // Title, subtitle and heading (when the report has one).
    std::vector<Texts> headings(int page) const;
    // The chart's title, then one bar per figure; none without a chart.
    std::vector<Texts> chart() const;
    std::vector<Texts> body(int page) const;
    // The footer's left and right texts.
    std::pair<QString, QString> footer(int page) const;

private:
    // A template bound to what it shows.
    struct Slot {
        enum class Kind { Literal, Field, Parameter, Count, Groups, RunDate, RunTime, Page, Pages };
        Kind kind;
        QString text;
        std::size_t index = 0;
        std::optional<ui::Pattern> pattern;
    };
    using Bound = std::vector<Slot>;
    struct Context {
        std::size_t row = 0;
        std::size_t count = 0;
        int page = 0;
    };
    struct Placed {
        std::size_t field;
        qreal left;
        qreal width;
    };
    struct Figure {
        QString name;
        QString number;
        qreal share;
    };

    Bound bind(const Template& t, bool fields) const;
    QString expand(const Bound& b, const Context& c) const;
    std::size_t fieldOf(const QString& name, int line) const;
    db::Value sum(std::size_t column, std::size_t first, std::size_t end) const;
    void findGroups();
    // Places the columns and cuts the pages for the sheet and margins of d_.page.
    void layOut();
    void placeColumns();
    qreal widestValue(std::size_t column) const;
    void cutPages();
    QString sumText(std::size_t column, const db::Value& sum) const;

    void addHeader(PrintedPage& p, int index, int captionLine) const;
    void addChart(PrintedPage& p, int line) const;
    void addBody(PrintedPage& p, int index, int line) const;
    void addSums(PrintedPage& p, const Texts& sums, int line) const;
    PrintedPage::Text placed(const QString& text, qreal left, qreal width, Qt::Alignment alignment,
                             const TextStyle& style, int line) const;

    ReportDefinition d_;
    ReportData data_;
    QDateTime runAt_;
    QLocale locale_;
    PageGeometry geometry_;
    QString title_;
    std::vector<Placed> columns_;
    std::vector<bool> whole_;  // by column: numbers and dates, which are never cut
    qreal tableWidth_ = 0;
    std::vector<Figure> figures_;
    qreal chartNumber_ = 0;  // the width of the chart's numbers
    std::optional<std::size_t> groupField_;
    Bound subtitle_, heading_, groupHeader_, groupFooter_, totals_, footerLeft_, footerRight_;
    std::vector<db::Value> totalSums_;  // by column; null where the column is not summed
    std::optional<BodyStream> body_;
    int chartLines_ = 0;
    std::vector<BodyStream::Cursor> pageStarts_;
};

// Reads the report file, runs its source on the database with the parameters, and lays out the
// report as run at runAt. Failures throw std::runtime_error.
std::unique_ptr<ReportDocument> openReport(const QString& file, const ParameterValues& parameters,
                                           db::Database& database, const QDateTime& runAt);

}  // namespace report
