// Opening the AP status window until it has painted with its nine figures and its batch list,
// beside the same two statements read through SQLite's C API.
#include "Bench.h"
#include "RawSqlite.h"

#include "common/Common.h"
#include "status/frmStatus.h"
#include "ui/DataControl.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

void openStatusWindow() {
    frmStatus window;
    window.Load();
    bench::showUntilReady(window, *window.BatchListData);
}

void status(bench::Context& context) {
    const auto folder = context.demoServer(1'000'000);
    if (!common::StartUp("sqlite:" + folder.string(), context.work().string()))
        throw std::runtime_error("the demo server did not open");
    bench::RawSqlite raw(folder, server::DatabaseId::Utility);
    const auto statements = [&] {
        raw.readAll("SELECT * FROM VW_APDistStatus");
        raw.readAll("SELECT * FROM VW_AutoBatchList");
    };
    // The first opening attaches the databases, creates the views and loads the fonts.
    openStatusWindow();
    statements();
    // Taken in turns, so that the load of the machine weighs on both alike.
    std::vector<double> ours, floor;
    for (int i = 0; i < 21; ++i) {
        ours.push_back(bench::medianMs(1, openStatusWindow));
        floor.push_back(bench::medianMs(1, statements));
    }
    common::CloseDatabases();
    common::globals().UtilityConnection.reset();
    std::sort(ours.begin(), ours.end());
    std::sort(floor.begin(), floor.end());
    bench::report({"status window to first paint with figures and batch list", ours[ours.size() / 2],
                   floor[floor.size() / 2], "ms"});
}

bench::Registration statusScenario("status", status);

}  // namespace
