// The main window's list and stamping on a 1,000,000-transaction server, each beside the same
// work done straight through SQLite's C API; and the first paint of a search listing all
// 1,000,000 transactions beside that of one listing 10,000.
#include "Bench.h"
#include "MainWindow.h"
#include "RawSqlite.h"

#include "common/Common.h"
#include "db/SqlText.h"
#include "db/sqlite/Sqlite.h"
#include "server/Names.h"
#include "server/Schema.h"
#include "stamp/frmStamp.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 7;

// The main window on the server, with a list of about one percent of the rows searchable by one
// CIP number and type.
struct Stage : bench::MainWindow {
    // atLeast: the fewest rows the list must hold.
    Stage(bench::Context& context, std::size_t atLeast)
        : MainWindow(context.demoServer(bench::kCustomerRows)) {
        // The CIP and type must be known before the search box and type options are set below,
        // since typeIndex picks the radio button.
        pickOnePercent(atLeast);
        window->chkStamped->setChecked(true);
        window->optFindBy[3]->setChecked(true);
        window->optType[typeIndex]->setChecked(true);
        // click emits the button's clicked signal, so its handlers run; setChecked alone does not
        // emit clicked.
        window->optType[typeIndex]->click();
        window->TBox[0]->setText(QString::fromStdString(cip));
    }
    void pickOnePercent(std::size_t atLeast) {
        // Groups rows by CIP and type, keeps groups of at least atLeast rows, and takes the one
        // nearest one percent of kCustomerRows. With 1,000,000 rows the target is 10,000, so a
        // group of 9,800 (off by 200) beats one of 10,500 (off by 500). When atLeast is 10,000,
        // HAVING drops the 9,800 group first.
        const db::RecordSet rs = common::SourceDb().openRecordSet(
            "SELECT CIPNO, SYSTEM_CD, COUNT(*) AS N FROM VW_BV_GETTRANS GROUP BY CIPNO, SYSTEM_CD HAVING "
            "COUNT(*) >= " +
            std::to_string(atLeast) + " ORDER BY ABS(COUNT(*) - " +
            std::to_string(bench::kCustomerRows / 100) + ") LIMIT 1");
        if (rs.rowCount() == 0)
            throw std::runtime_error("no CIP number and type list " + std::to_string(atLeast) +
                                     " transactions or more on the server");
        cip = std::string(rs.text(0, 0));
        type = std::string(rs.text(0, 1));
        listed = static_cast<std::size_t>(rs.integer(0, 2));
        // CN maps to 0, PA to 1 and every other type to 2, the index of the type option clicked in
        // the constructor.
        typeIndex = type == "CN" ? 0 : type == "PA" ? 1 : 2;
    }

    std::string where() const {
        // The same filter ends both the list and the count statements, and the floor reads them
        // from a separate connection.
        return " WHERE CIPNO = " + db::quoteText(cip) + " AND SYSTEM_CD = " + db::quoteText(type);
    }

    std::string cip, type;
    // The row count of the chosen group, checked against the grid once the search has been timed.
    std::size_t listed = 0;
    int typeIndex = 0;
};

void searchAndSort(bench::Context& context) {
    // An atLeast of 1 lets any group qualify; the nearest to one percent wins.
    Stage stage(context, 1);
    bench::RawSqlite raw(stage.folder, server::DatabaseId::Halvern);
    const std::string list = "SELECT * FROM VW_BV_GETTRANS" + stage.where();
    const std::string count = "SELECT COUNT(*) FROM VW_BV_GETTRANS" + stage.where();
    std::cerr << "listing " << stage.listed << " rows of CIP " << stage.cip << ", type " << stage.type
              << "\n";

    const double ours = bench::medianMs(kRuns, [&] {
        stage.window->cmdButton[0]->click();
        bench::untilArrived(*stage.window->DCtrl);
    });
    // The check ensures the timed search filled the grid with exactly the chosen group's rows.
    if (stage.window->DWGrid->view()->model()->rowCount() != static_cast<int>(stage.listed))
        throw std::runtime_error("the list does not hold the rows");
    // The window's search also counts its rows, so the floor reads the count too.
    const double floor = bench::medianMs(kRuns, [&] {
        raw.readAll(list);
        raw.readAll(count);
    });
    bench::report({"search 1% with count", ours, floor, "ms"});

    QHeaderView* header = stage.window->DWGrid->view()->horizontalHeader();
    const double oursSorted = bench::medianMs(kRuns, [&] {
        // Emitting the signal stands for a click on the seventh column's heading; the floor's
        // ORDER BY "AMOUNT" ASC is its counterpart.
        emit header->sectionClicked(6);
        bench::untilArrived(*stage.window->DCtrl);
    });
    const double floorSorted = bench::medianMs(kRuns, [&] {
        raw.readAll(list + " ORDER BY \"AMOUNT\" ASC");
        raw.readAll(count);
    });
    bench::report({"search 1% sorted by AMOUNT", oursSorted, floorSorted, "ms"});

    const db::RecordSet snapshot = common::SourceDb().openRecordSet(list);
    // RecordSet's own memory is set beside the bytes SQLite hands over (texts and blobs their
    // length, numbers 8), both divided by 1e6 to give MB.
    bench::report({"snapshot memory of the 1% list", static_cast<double>(snapshot.memoryBytes()) / 1e6,
                   static_cast<double>(raw.rawBytes(list)) / 1e6, "MB"});
    // Every row of the chosen type, whatever its CIP, for a larger snapshot.
    const std::string all = "SELECT * FROM VW_BV_GETTRANS WHERE SYSTEM_CD = " + db::quoteText(stage.type);
    const db::RecordSet big = common::SourceDb().openRecordSet(all);
    bench::report({"snapshot memory of all " + std::to_string(big.rowCount()) + " " + stage.type + " rows",
                   static_cast<double>(big.memoryBytes()) / 1e6, static_cast<double>(raw.rawBytes(all)) / 1e6,
                   "MB"});
}

void stamping(bench::Context& context) {
    constexpr int kStamped = 10'000;
    // atLeast of kStamped guarantees the list can supply 10,000 rows to select.
    Stage stage(context, kStamped);
    // PJTRAN is updated through the Arveline database, and the list is searched again through
    // Halvern.
    bench::RawSqlite raw(stage.folder, server::DatabaseId::Arveline);
    bench::RawSqlite rawSource(stage.folder, server::DatabaseId::Halvern);
    frmStamp& w = *stage.window;
    // The period typed in the window is the same text bound as ?1 in the floor's update.
    w.TBox[1]->setText("202612");

    // The same keys, read once from the list, for the floor.
    w.cmdButton[0]->click();
    bench::untilArrived(*w.DCtrl);
    const db::RecordSet& rows = w.DCtrl->recordSet();
    // Fewer rows than kStamped would leave the loop below reading past the list.
    if (rows.rowCount() < kStamped) throw std::runtime_error("the list is too short to stamp 10,000 rows");
    db::ParameterRows keys;
    // Each key is period, FISCALNO, SYSTEM_CD, BATCH_ID and DETAIL_NUM, in the order of ?1 to ?5
    // in the floor's update.
    for (std::size_t r = 0; r < kStamped; ++r)
        keys.push_back({"202612", rows.value(r, "FISCALNO"), rows.value(r, "SYSTEM_CD"),
                        rows.value(r, "BATCH_ID"), rows.value(r, "DETAIL_NUM")});

    const double ours = bench::medianMs(
        3,
        [&] {
            w.cmdButton[1]->click();
            bench::untilArrived(*w.DCtrl);
        },
        [&] {
            // Selects bookmarks 0 to 9,999, the same rows whose keys were gathered above.
            for (int r = 0; r < kStamped; ++r)
                w.DWGrid->addSelected(static_cast<ui::DataControl::Bookmark>(r));
        });
    const std::string list = "SELECT * FROM VW_BV_GETTRANS" + stage.where();
    const std::string count = "SELECT COUNT(*) FROM VW_BV_GETTRANS" + stage.where();
    // The floor updates by the five-column key in one transaction, then repeats the search the
    // window runs after stamping.
    const double floor = bench::medianMs(3, [&] {
        raw.runInOneTransaction(
            "UPDATE PJTRAN SET User1 = ?1 WHERE fiscalno = ?2 AND system_cd = ?3 AND batch_id = ?4 AND "
            "detail_num = ?5",
            keys);
        rawSource.readAll(list);
        rawSource.readAll(count);
    });
    bench::report({"stamp 10,000 rows and search again", ours, floor, "ms"});
}

// A copy of the demo server where one search lists every transaction: all of one type, unstamped,
// of one global PO; and every hundredth of one invoice number, for a search of 10,000.
std::filesystem::path searchServer(bench::Context& context) {
    const char* kept = std::getenv("BOVANEL_BENCH_DATA");
    // Setting BOVANEL_BENCH_DATA keeps the built copy in a folder of one's own choosing; otherwise
    // it goes under the work folder.
    const auto folder = (kept ? std::filesystem::path(kept) : context.work()) / "search-1000000";
    // An existing server file means an earlier build finished, so the copy is reused.
    if (std::filesystem::exists(server::serverFile(folder))) return folder;
    // The build happens under a ".building" name and is renamed only when done, so an interrupted
    // build never passes the check above; remove_all clears what such a build left.
    const auto building = folder.string() + ".building";
    std::filesystem::remove_all(building);
    std::filesystem::copy(context.demoServer(bench::kCustomerRows), building,
                          std::filesystem::copy_options::recursive);
    {
        // The scope closes the connection before the folder is renamed.
        db::sqlite::Connection c = server::openServerFile(server::serverFile(building));
        // Every row becomes type CN and unstamped, with a unique detail_num and one global PO.
        // Each rowid divisible by 100 gets INV-TENK, so rowids 1 to 1,000,000 give 10,000 such
        // rows. The checkpoint writes the log back into the main file.
        c.exec(
            "UPDATE PJTRAN SET system_cd = 'CN', detail_num = rowid, tr_id01 = 'GPO-100000', User1 = NULL, "
            "tr_id02 = IIF(rowid % 100 = 0, 'INV-TENK', tr_id02); PRAGMA wal_checkpoint(TRUNCATE)");
    }
    std::filesystem::rename(building, folder);
    return folder;
}

// The time from the click on Search to the first paint of the list with rows in it.
class SearchPaint : public QObject {
public:
    explicit SearchPaint(frmStamp& window) : window_(window) {
        // Cell paints arrive at the viewport, so the filter sits there.
        window.DWGrid->view()->viewport()->installEventFilter(this);
    }

    double searchMs(int key, const QString& text) {
        window_.optFindBy[key]->setChecked(true);
        window_.TBox[0]->setText(text);
        // painted_ is cleared before the clock starts, so only a paint after this click ends the
        // wait.
        painted_ = false;
        start_ = std::chrono::steady_clock::now();
        window_.cmdButton[0]->click();
        while (!painted_) QApplication::processEvents();
        return std::chrono::duration<double, std::milli>(at_ - start_).count();
    }

    bool eventFilter(QObject*, QEvent* event) override {
        // Paints while the grid is still empty are ignored, and returning false lets every paint
        // proceed.
        if (event->type() == QEvent::Paint && !painted_ && window_.DWGrid->view()->model()->rowCount() > 0) {
            painted_ = true;
            at_ = std::chrono::steady_clock::now();
        }
        return false;
    }

private:
    frmStamp& window_;
    bool painted_ = false;
    std::chrono::steady_clock::time_point start_, at_;
};

void firstPaint(bench::Context& context) {
    bench::MainWindow stage(searchServer(context));
    frmStamp& w = *stage.window;
    // Index 0 is CN, the only type searchServer leaves on the server.
    w.optType[0]->click();
    SearchPaint paint(w);
    // The first search opens the views and reads the pages both lists start on.
    paint.searchMs(0, "GPO-100000");
    // Warms the second search as well, so neither timing carries a first opening.
    paint.searchMs(1, "INV-TENK");
    std::vector<double> all, tenThousand;
    for (int i = 0; i < 11; ++i) {
        all.push_back(paint.searchMs(0, "GPO-100000"));
        tenThousand.push_back(paint.searchMs(1, "INV-TENK"));
    }
    // The loop ended on the INV-TENK search, so its rows are counted once they have all arrived.
    bench::untilArrived(*w.DCtrl);
    if (w.DCtrl->recordSet().rowCount() != 10'000)
        throw std::runtime_error("the search does not list 10,000 rows");
    // One more full search, this time to check it lists every row.
    paint.searchMs(0, "GPO-100000");
    bench::untilArrived(*w.DCtrl);
    if (w.DCtrl->recordSet().rowCount() != bench::kCustomerRows)
        throw std::runtime_error("the search does not list every row");
    std::sort(all.begin(), all.end());
    std::sort(tenThousand.begin(), tenThousand.end());
    // Of 11 sorted times, index 5 is the median.
    bench::report({"first paint of a search listing 1,000,000 rows, beside one listing 10,000",
                   all[all.size() / 2], tenThousand[tenThousand.size() / 2], "ms"});
}

// Each scenario is registered under the name it is run by.
bench::Registration searchScenario("search", searchAndSort);
bench::Registration stampScenario("stamp", stamping);
bench::Registration firstPaintScenario("search-first-paint", firstPaint);

}  // namespace
