// The group set-up window on the demo server of 1,000,000 transactions:
// - opening it until it has painted with its lists loaded, beside the same statements read
//   through SQLite's C API;
// - 1,000 moves down the AP list with the arrow key held down, beside as many through the same
//   list in a grid that prepares nothing; and the time from the key's release until the invoice
//   choices of the record reached are shown, beside one preparation and its reading through the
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
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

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
    bench::report({"group set-up window to first paint with its lists", bench::median(ours), bench::median(floor), "ms"});
}

// The AP list of the window again, in a grid of a window of the same size that prepares nothing
// when its current row moves.
struct BareList {
    explicit BareList(frmGrpSetup& window) {
        dialog.resize(window.size());
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(grid);
        std::vector<ui::GridColumn> columns;
        for (int c = 0; c < window.APDGrid->columnCount(); ++c) columns.push_back(window.APDGrid->column(c));
        grid->setColumns(columns);
        grid->setRowSelection(window.APDGrid->rowSelection());
        grid->setDataSource(data);
        data->setRecordSet(window.APLogData->recordSet(), ui::DataControl::Start::NoRecord);
        dialog.show();
        QApplication::processEvents();
    }
    QDialog dialog;
    ui::DataControl* data = new ui::DataControl(&dialog);
    ui::DataGrid* grid = new ui::DataGrid(&dialog);
};

// A key held down on the grid: its first press, then the presses the keyboard repeats, with
// events running between them as between a keyboard's repeats. Its release is apart.
void holdDown(ui::DataGrid& grid, int moves) {
    for (int i = 0; i < moves; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(grid.view(), &press);
        QApplication::processEvents();
    }
}

void letGo(ui::DataGrid& grid) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(grid.view(), &release);
}

void arrowMoves(const std::filesystem::path& folder) {
    frmGrpSetup window;
    open(window);
    BareList bare(window);
    for (ui::DataGrid* grid : {window.APDGrid, bare.grid}) {
        grid->view()->setFocus();
        holdDown(*grid, 1);
        letGo(*grid);
    }
    QApplication::processEvents();
    const db::RecordSet& records = window.APLogData->recordSet();
    const std::size_t project = records.fieldIndex("Project"), vendor = records.fieldIndex("SVendor");
    constexpr int kRounds = 5;
    if (records.rowCount() <= static_cast<std::size_t>(kRounds * kMoves))
        throw std::runtime_error("the AP list is too short");

    bench::RawSqlite raw(folder, server::DatabaseId::Utility);
    int choicesShown = 0;
    QObject::connect(window.InvoiceDropData, &ui::DataControl::recordSetChanged, [&] { ++choicesShown; });
    std::vector<double> moves, bareMoves, choices, preparation;
    for (int round = 0; round < kRounds; ++round) {
        const std::size_t last = static_cast<std::size_t>((round + 1) * kMoves);
        // The records' pages read once beforehand, so that neither side pays for reading them first.
        for (std::size_t r = last - kMoves + 1; r <= last; ++r)
            raw.prepareInvoiceChoices(std::string(records.text(r, project)), std::string(records.text(r, vendor)));
        moves.push_back(bench::medianMs(1, [&] { holdDown(*window.APDGrid, kMoves); }));
        const int before = choicesShown;
        choices.push_back(bench::medianMs(1, [&] {
            letGo(*window.APDGrid);
            while (choicesShown == before) QApplication::processEvents();
        }));
        if (window.APLogData->currentRow() != static_cast<int>(last))
            throw std::runtime_error("the arrow key did not move the AP list");
        bareMoves.push_back(bench::medianMs(1, [&] { holdDown(*bare.grid, kMoves); }));
        letGo(*bare.grid);
        QApplication::processEvents();
        preparation.push_back(bench::medianMs(1, [&] {
            raw.prepareInvoiceChoices(std::string(records.text(last, project)),
                                      std::string(records.text(last, vendor)));
        }));
    }
    bench::report({"1,000 arrow moves through the AP list, a key held down, beside as many through the same "
                   "list preparing nothing",
                   bench::median(moves), bench::median(bareMoves), "ms"});
    bench::report({"1,000 arrow moves: invoice choices shown after the key's release, beside one preparation "
                   "read through the C API",
                   bench::median(choices), bench::median(preparation), "ms"});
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
