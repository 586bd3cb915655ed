/*
 * Scenarios and child modes register themselves through static objects into function-local
 * registries, and main reads those registries once static initialization is done. Started as
 * "--child NAME", the program hands its arguments to that child's function. Otherwise it runs the
 * named scenarios, or all of them when none is named, in registration order. They share one
 * Context over a scratch folder named after the process id. The helpers time work as medians and
 * run Qt events until a window has painted or a list has arrived.
 */
#include "Bench.h"

#include "server/DemoData.h"
#include "server/Names.h"
#include "ui/DataControl.h"

#include <unistd.h>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>
#include <map>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace bench {
namespace {

// Ends the loop once the window has painted and the list holds its rows.
class ReadyToUse : public QObject {
public:
    // listed_ starts from the list's current state, so a list that already holds its record set
    // counts as listed and only the paint is awaited.
    ReadyToUse(QWidget& window, ui::DataControl& list, QEventLoop& loop)
        : window_(window), loop_(loop), listed_(list.hasRecordSet()) {
        window.installEventFilter(this);
        // listed_ follows the latest signal, so a record set that is taken away again unsets it;
        // the connection ends when this object is destroyed.
        connect(&list, &ui::DataControl::recordSetChanged, this, [this, &list] {
            listed_ = list.hasRecordSet();
            check();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Paint) {
            painted_ = true;
            check();
        }
        // Returning false passes the paint on to the window; the filter only watches.
        return false;
    }

private:
    void check() {
        // The loop quits only when both conditions hold, whichever of them comes true last.
        if (painted_ && listed_) loop_.quit();
    }

    QWidget& window_;
    QEventLoop& loop_;
    bool painted_ = false;
    bool listed_ = false;
};

std::vector<std::pair<std::string, Scenario>>& scenarios() {
    // A function-local static is built on first use, so a Registration in another file's static
    // initializer finds it ready, whatever order the files are initialized in.
    static std::vector<std::pair<std::string, Scenario>> all;
    return all;
}

std::map<std::string, std::function<int(int, char**)>>& children() {
    static std::map<std::string, std::function<int(int, char**)>> all;
    return all;
}

}  // namespace

Registration::Registration(const char* name, Scenario run) {
    // Scenarios keep the order they were registered in, which is the order main runs them.
    scenarios().emplace_back(name, std::move(run));
}

Child::Child(const char* name, std::function<int(int, char**)> run) {
    // A name registered twice keeps the last function.
    children()[name] = std::move(run);
}

void report(const Figure& f) {
    // A floor of zero or less prints a ratio of 0 instead of dividing.
    std::printf("%s: ours %.3f %s, floor %.3f %s, ratio %.2f\n", f.name.c_str(), f.ours, f.unit.c_str(),
                f.floor, f.unit.c_str(), f.floor > 0 ? f.ours / f.floor : 0.0);
    std::fflush(stdout);
}

const std::filesystem::path& Context::demoServer(std::size_t rows) {
    // The first request for a row count finds or creates its server; later requests in the run
    // return the same path.
    for (const auto& [n, path] : servers_)
        if (n == rows) return path;
    // BOVANEL_BENCH_DATA keeps the servers between runs; a server there is used as it stands.
    const char* kept = std::getenv("BOVANEL_BENCH_DATA");
    const auto path = (kept ? std::filesystem::path(kept) : work_) / ("server-" + std::to_string(rows));
    // Without the variable, the server is always rebuilt in the work folder; with it, a server is
    // rebuilt only when its file is missing, and any leftover folder is removed first.
    if (!kept || !std::filesystem::exists(server::serverFile(path))) {
        std::cerr << "creating a demo server with " << rows << " transactions...\n";
        std::filesystem::remove_all(path);
        server::createDemoServer(path, {rows, 20011});
    }
    servers_.emplace_back(rows, path);
    // The reference points into servers_, which a later call for another row count may reallocate;
    // keep a copy of the path if more servers may follow.
    return servers_.back().second;
}

void showUntilReady(QWidget& window, ui::DataControl& lastList) {
    QEventLoop loop;
    // The filter is installed before show, so the first paint is not missed.
    ReadyToUse ready(window, lastList, loop);
    window.show();
    loop.exec();
}

void untilArrived(ui::DataControl& list) {
    while (list.isArriving()) QApplication::processEvents();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    // Upper median: of four timings, the sorted element at index 2 is taken. The vector must not
    // be empty.
    return times[times.size() / 2];
}

// prepare runs outside the timed span, and an empty prepare is skipped.
double medianMs(int runs, const std::function<void()>& work, const std::function<void()>& prepare) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare) prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return median(std::move(times));
}

}  // namespace bench

int main(int argc, char** argv) {
    // Widgets are drawn off screen, as in the tests: no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Child mode is checked before any scenario name and before a QApplication exists.
    if (argc >= 2 && std::string(argv[1]) == "--child") {
        // The child's function receives the whole argv, so its own arguments begin at argv[3].
        const auto child = argc >= 3 ? bench::children().find(argv[2]) : bench::children().end();
        if (child == bench::children().end()) {
            std::cerr << "bovanel-bench: unknown child mode" << (argc >= 3 ? std::string(" ") + argv[2] : "")
                      << "; known:";
            for (const auto& [name, run] : bench::children()) std::cerr << ' ' << name;
            std::cerr << '\n';
            return 2;
        }
        return child->second(argc, argv);
    }
    std::vector<std::string> wanted(argv + 1, argv + argc);
    std::vector<std::string> unknown;
    for (const std::string& name : wanted)
        if (std::none_of(bench::scenarios().begin(), bench::scenarios().end(),
                         [&](const auto& s) { return s.first == name; }))
            unknown.push_back(name);
    // Unknown names stop the run with status 2 before any scenario starts.
    if (!unknown.empty()) {
        std::cerr << "bovanel-bench: unknown scenario";
        for (const std::string& name : unknown) std::cerr << ' ' << name;
        std::cerr << "; known:";
        for (const auto& [name, run] : bench::scenarios()) std::cerr << ' ' << name;
        std::cerr << '\n';
        return 2;
    }
    QApplication app(argc, argv);
    const auto work =
        std::filesystem::temp_directory_path() / ("bovanel-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    int status = 0;
    {
        bench::Context context(work);
        for (const auto& [name, run] : bench::scenarios()) {
            if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end()) continue;
            std::cerr << "== " << name << "\n";
            // A scenario that throws sets the exit status to 1, and the remaining scenarios still
            // run.
            try {
                run(context);
            } catch (const std::exception& e) {
                std::cerr << name << " failed: " << e.what() << "\n";
                status = 1;
            }
        }
    }
    // Servers kept under BOVANEL_BENCH_DATA lie outside this folder and survive.
    std::filesystem::remove_all(work);
    return status;
}
