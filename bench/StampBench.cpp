// The main window's list and stamping on a 1,000,000-transaction server, each beside the same
// work done straight through SQLite's C API.
#include "Bench.h"
#include "MainWindow.h"
#include "RawSqlite.h"

#include "common/Common.h"
#include "db/SqlText.h"
#include "server/Schema.h"
#include "stamp/frmStamp.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <iostream>
#include <stdexcept>
#include <string>

namespace {

constexpr std::size_t kRows = 1'000'000;
constexpr int kRuns = 7;

// The main window on the server, with a list of about one percent of the rows searchable by one
// CIP number and type.
struct Stage : bench::MainWindow {
    // atLeast: the fewest rows the list must hold.
    Stage(bench::Context& context, std::size_t atLeast) : MainWindow(context.demoServer(kRows)) {
        pickOnePercent(atLeast);
        window->chkStamped->setChecked(true);
        window->optFindBy[3]->setChecked(true);
        window->optType[typeIndex]->setChecked(true);
        window->optType[typeIndex]->click();
        window->TBox[0]->setText(QString::fromStdString(cip));
    }
    void pickOnePercent(std::size_t atLeast) {
        const db::RecordSet rs = common::SourceDb().openRecordSet(
            "SELECT CIPNO, SYSTEM_CD, COUNT(*) AS N FROM VW_BV_GETTRANS GROUP BY CIPNO, SYSTEM_CD HAVING "
            "COUNT(*) >= " +
            std::to_string(atLeast) + " ORDER BY ABS(COUNT(*) - " + std::to_string(kRows / 100) +
            ") LIMIT 1");
        if (rs.rowCount() == 0)
            throw std::runtime_error("no CIP number and type list " + std::to_string(atLeast) +
                                     " transactions or more on the server");
        cip = std::string(rs.text(0, 0));
        type = std::string(rs.text(0, 1));
        listed = static_cast<std::size_t>(rs.integer(0, 2));
        typeIndex = type == "CN" ? 0 : type == "PA" ? 1 : 2;
    }

    std::string where() const {
        return " WHERE CIPNO = " + db::quoteText(cip) + " AND SYSTEM_CD = " + db::quoteText(type);
    }

    std::string cip, type;
    std::size_t listed = 0;
    int typeIndex = 0;
};

void searchAndSort(bench::Context& context) {
    Stage stage(context, 1);
    bench::RawSqlite raw(stage.folder, server::DatabaseId::Halvern);
    const std::string list = "SELECT * FROM VW_BV_GETTRANS" + stage.where();
    const std::string count = "SELECT COUNT(*) FROM VW_BV_GETTRANS" + stage.where();
    std::cerr << "listing " << stage.listed << " rows of CIP " << stage.cip << ", type " << stage.type
              << "\n";

    const double ours = bench::medianMs(kRuns, [&] { stage.window->cmdButton[0]->click(); });
    if (stage.window->DWGrid->view()->model()->rowCount() != static_cast<int>(stage.listed))
        throw std::runtime_error("the list does not hold the rows");
    const double floor = bench::medianMs(kRuns, [&] {
        raw.readAll(list);
        raw.readAll(count);
    });
    bench::report({"search 1% with count", ours, floor, "ms"});

    QHeaderView* header = stage.window->DWGrid->view()->horizontalHeader();
    const double oursSorted = bench::medianMs(kRuns, [&] { emit header->sectionClicked(6); });
    const double floorSorted = bench::medianMs(kRuns, [&] {
        raw.readAll(list + " ORDER BY \"AMOUNT\" ASC");
        raw.readAll(count);
    });
    bench::report({"search 1% sorted by AMOUNT", oursSorted, floorSorted, "ms"});

    const db::RecordSet snapshot = common::SourceDb().openRecordSet(list);
    bench::report({"snapshot memory of the 1% list", static_cast<double>(snapshot.memoryBytes()) / 1e6,
                   static_cast<double>(raw.rawBytes(list)) / 1e6, "MB"});
    const std::string all = "SELECT * FROM VW_BV_GETTRANS WHERE SYSTEM_CD = " + db::quoteText(stage.type);
    const db::RecordSet big = common::SourceDb().openRecordSet(all);
    bench::report({"snapshot memory of all " + std::to_string(big.rowCount()) + " " + stage.type + " rows",
                   static_cast<double>(big.memoryBytes()) / 1e6, static_cast<double>(raw.rawBytes(all)) / 1e6,
                   "MB"});
}

void stamping(bench::Context& context) {
    constexpr int kStamped = 10'000;
    Stage stage(context, kStamped);
    bench::RawSqlite raw(stage.folder, server::DatabaseId::Arveline);
    bench::RawSqlite rawSource(stage.folder, server::DatabaseId::Halvern);
    frmStamp& w = *stage.window;
    w.TBox[1]->setText("202612");

    // The same keys, read once from the list, for the floor.
    w.cmdButton[0]->click();
    const db::RecordSet& rows = w.DCtrl->recordSet();
    if (rows.rowCount() < kStamped) throw std::runtime_error("the list is too short to stamp 10,000 rows");
    std::vector<bench::RawSqlite::Key> keys;
    for (std::size_t r = 0; r < kStamped; ++r)
        keys.push_back(
            {std::string(rows.value(r, "FISCALNO").text()), std::string(rows.value(r, "SYSTEM_CD").text()),
             std::string(rows.value(r, "BATCH_ID").text()), rows.value(r, "DETAIL_NUM").integer()});

    const double ours = bench::medianMs(
        3, [&] { w.cmdButton[1]->click(); },
        [&] {
            for (int r = 0; r < kStamped; ++r)
                w.DWGrid->addSelected(static_cast<ui::DataControl::Bookmark>(r));
        });
    const std::string list = "SELECT * FROM VW_BV_GETTRANS" + stage.where();
    const std::string count = "SELECT COUNT(*) FROM VW_BV_GETTRANS" + stage.where();
    const double floor = bench::medianMs(3, [&] {
        raw.stampEachCommitted(keys, "202612");
        rawSource.readAll(list);
        rawSource.readAll(count);
    });
    bench::report({"stamp 10,000 rows and search again", ours, floor, "ms"});
}

bench::Registration searchScenario("search", searchAndSort);
bench::Registration stampScenario("stamp", stamping);

}  // namespace
