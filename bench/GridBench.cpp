// The grid's copy and CSV export on the 1,000,000-transaction server, each beside writing the
// same values as text straight through SQLite's C API.
#include "Bench.h"
#include "MainWindow.h"
#include "RawSqlite.h"

#include "common/Common.h"
#include "stamp/frmStamp.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"

#include <QClipboard>
#include <QGuiApplication>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Number of rows selected and copied; the clipboard check expects one more newline than this, for
// the caption line.
constexpr int kCopied = 10'000;

// The main window on the server, its list holding what a statement reads.
struct Stage : bench::MainWindow {
    // Uses the customer-scale server, created once per run through the context.
    explicit Stage(bench::Context& context) : MainWindow(context.demoServer(bench::kCustomerRows)) {}

    void list(const std::string& statement) const {
        // Replaces the list's record set with the rows the statement reads from the source
        // database.
        window->DCtrl->setRecordSet(common::SourceDb().openRecordSet(statement),
                                    ui::DataControl::Start::NoRecord);
    }

    // The statement reading just the grid's columns, and their captions.
    std::string shownColumns(const std::string& where) const {
        std::string select;
        // Joins the grid's column names in display order; columns AMOUNT and CIPNO with where "
        // WHERE SYSTEM_CD = 'CN'" give "SELECT AMOUNT, CIPNO FROM VW_BV_GETTRANS WHERE SYSTEM_CD =
        // 'CN'".
        for (int c = 0; c < window->DWGrid->columnCount(); ++c)
            select += (c ? ", " : "SELECT ") + window->DWGrid->columnName(c).toStdString();
        return select + " FROM VW_BV_GETTRANS" + where;
    }
    std::vector<std::string> captions() const {
        std::vector<std::string> all;
        for (int c = 0; c < window->DWGrid->columnCount(); ++c)
            all.push_back(window->DWGrid->column(c).caption.toStdString());
        return all;
    }
};

void copying(bench::Context& context) {
    Stage stage(context);
    bench::RawSqlite raw(stage.folder, server::DatabaseId::Halvern);
    const std::string where = " WHERE SYSTEM_CD = 'CN'";
    stage.list("SELECT * FROM VW_BV_GETTRANS" + where);
    ui::DataGrid& grid = *stage.window->DWGrid;
    // The list must hold at least kCopied rows, or selecting them by bookmark would go past its
    // end.
    if (grid.view()->model()->rowCount() < kCopied) throw std::runtime_error("the list is too short");

    const double ours = bench::medianMs(
        7, [&] { grid.copy(); },
        [&] {
            // Reselecting the rows and clearing the clipboard happen untimed before each run, so
            // every copy starts from the same selection and an empty clipboard.
            grid.clearSelection();
            for (int r = 0; r < kCopied; ++r) grid.addSelected(static_cast<ui::DataGrid::Bookmark>(r));
            QGuiApplication::clipboard()->clear();
        });
    if (QGuiApplication::clipboard()->text().count(u'\n') != kCopied + 1)
        throw std::runtime_error("the copy does not hold the rows");
    // The floor reads the first kCopied rows of the same filter, and only the grid's columns.
    const std::string floorSql = stage.shownColumns(where) + " LIMIT " + std::to_string(kCopied);
    std::string text;
    const double floor = bench::medianMs(7, [&] {
        text.clear();
        // Tab-separated with newline endings and the grid's captions, as the copy text is checked
        // to hold.
        raw.writeText(floorSql, stage.captions(), '\t', "\n", text);
    });
    bench::report({"copy 10,000 selected rows", ours, floor, "ms"});
}

void exporting(bench::Context& context) {
    Stage stage(context);
    bench::RawSqlite raw(stage.folder, server::DatabaseId::Halvern);
    std::cerr << "reading all " << bench::kCustomerRows << " rows into the list...\n";
    stage.list("SELECT * FROM VW_BV_GETTRANS");
    ui::DataGrid& grid = *stage.window->DWGrid;
    // The export must see every row, so the full read is checked before timing.
    if (static_cast<std::size_t>(grid.view()->model()->rowCount()) != bench::kCustomerRows)
        throw std::runtime_error("the list does not hold every row");

    const auto ourFile = context.work() / "ours.csv";
    // Each of the three runs writes over the same file.
    const double ours = bench::medianMs(3, [&] {
        if (!grid.exportCsv(QString::fromStdString(ourFile.string())))
            throw std::runtime_error("export failed");
    });

    // The floor gives its file the same guarantee: written aside, synced, then renamed into place.
    const auto floorFile = context.work() / "floor.csv";
    const auto floorTemp = context.work() / "floor.csv.part";
    const std::string sql = stage.shownColumns("");
    std::string block;
    const double floor = bench::medianMs(3, [&] {
        std::FILE* f = std::fopen(floorTemp.c_str(), "wb");
        if (!f) throw std::runtime_error("cannot write the floor's file");
        block = "\xEF\xBB\xBF";
        // The callback writes what has built up and empties the block, so the text streams to the
        // file instead of being held whole in memory.
        raw.writeText(sql, stage.captions(), ',', "\r\n", block, [f](std::string& b) {
            std::fwrite(b.data(), 1, b.size(), f);
            b.clear();
        });
        std::fflush(f);
        ::fsync(::fileno(f));
        std::fclose(f);
        std::filesystem::rename(floorTemp, floorFile);
    });
    // The two sizes are printed so a large difference between the two outputs shows up beside the
    // timing.
    std::cerr << "exported " << std::filesystem::file_size(ourFile) << " bytes; the floor wrote "
              << std::filesystem::file_size(floorFile) << "\n";
    bench::report({"export 1,000,000 rows to CSV", ours, floor, "ms"});
}

bench::Registration copyScenario("grid-copy", copying);
bench::Registration exportScenario("grid-export", exporting);

}  // namespace
