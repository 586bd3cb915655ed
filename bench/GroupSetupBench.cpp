// The group set-up window on the demo server of 1,000,000 transactions:
// - opening it until it has painted with its lists loaded, beside the same statements read
//   through SQLite's C API;
// - 1,000 moves down the AP list with the arrow key, each preparing and loading the invoice
//   choices of the record moved onto, beside the same 1,000 preparations and loads through the
//   C API.
#include "Bench.h"
#include "RawSqlite.h"

#include "common/Common.h"
#include "groupsetup/frmGrpSetup.h"
#include "server/EmbeddedServer.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/GridView.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kMoves = 1000;

// Until it has painted and its arrival has loaded the invoice choices, the last of its lists.
void open(frmGrpSetup& window) {
    window.Load();
    bench::showUntilReady(window, *window.InvoiceDropData);
}

void openAndClose() {
    frmGrpSetup window;
    open(window);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void opening(const std::filesystem::path& folder) {
    bench::RawSqlite raw(folder, server::DatabaseId::Utility);
    const auto statements = [&] {
        raw.readAll("SELECT * FROM VW_S4VendorList ORDER BY \"NAME\"");
        raw.readAll("SELECT * FROM VW_MasterVendorMap");
        raw.readAll("SELECT Count(*) FROM VW_MasterVendorMap");
        raw.readAll("SELECT * FROM VW_APDistUnlinked");
        raw.readAll("SELECT COUNT(*) FROM VW_APDistUnlinked");
        raw.prepareInvoiceChoices("XXXXXX", "XXXXX");
    };
    // The first opening attaches the databases, creates the views and loads the fonts.
    openAndClose();
    statements();
    // Taken in turns, so that the load of the machine weighs on both alike.
    std::vector<double> ours, floor;
    for (int i = 0; i < 11; ++i) {
        ours.push_back(bench::medianMs(1, openAndClose));
        floor.push_back(bench::medianMs(1, statements));
    }
    bench::report({"group set-up window to first paint with its lists", median(ours), median(floor), "ms"});
}

void arrowMoves(const std::filesystem::path& folder) {
    frmGrpSetup window;
    open(window);
    ui::GridView& view = *window.APDGrid->view();
    view.setFocus();
    const auto down = [&view] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
    };
    down();
    const db::RecordSet& records = window.APLogData->recordSet();
    const std::size_t project = records.fieldIndex("Project"), vendor = records.fieldIndex("SVendor");
    constexpr int kRounds = 5;
    if (records.rowCount() <= static_cast<std::size_t>(kRounds * kMoves))
        throw std::runtime_error("the AP list is too short");

    bench::RawSqlite raw(folder, server::DatabaseId::Utility);
    const auto floorOf = [&](std::size_t first) {
        for (std::size_t r = first; r < first + kMoves; ++r)
            raw.prepareInvoiceChoices(std::string(records.text(r, project)),
                                      std::string(records.text(r, vendor)));
    };
    std::vector<double> ours, floor;
    for (int round = 0; round < kRounds; ++round) {
        const std::size_t first = static_cast<std::size_t>(round * kMoves) + 1;
        // The records' pages read once beforehand, so that neither side pays for reading them first.
        floorOf(first);
        ours.push_back(bench::medianMs(1, [&] {
            for (int i = 0; i < kMoves; ++i) down();
            QApplication::processEvents();
        }));
        if (window.APLogData->currentRow() != static_cast<int>(first) + kMoves - 1)
            throw std::runtime_error("the arrow key did not move the AP list");
        floor.push_back(bench::medianMs(1, [&] { floorOf(first); }));
    }
    bench::report(
        {std::to_string(kMoves) + " arrow moves through the AP list, each loading the invoice choices",
         median(ours), median(floor), "ms"});
}

void groupSetup(bench::Context& context) {
    const auto folder = context.demoServer(1'000'000);
    // A server kept from an earlier run holds that run's choices; a new server holds none, and
    // every preparation reads past those of others.
    server::EmbeddedSession(folder, server::DatabaseId::Utility).execute("DELETE FROM InvoiceChoiceRow");
    if (!common::StartUp("sqlite:" + folder.string(), context.work().string()))
        throw std::runtime_error("the demo server did not open");
    opening(folder);
    arrowMoves(folder);
    common::CloseDatabases();
    common::globals().UtilityConnection.reset();
}

bench::Registration groupSetupScenario("group-setup", groupSetup);

}  // namespace
