#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QWidget;
namespace ui {
class DataControl;
}

// bovanel-bench: each scenario measures our work beside its floor (the same work done the most
// direct way, measured in the same run) and prints one line per figure.
namespace bench {

struct Figure {
    std::string name;
    double ours;
    double floor;
    std::string unit;
};
void report(const Figure& f);  // "NAME: ours X UNIT, floor Y UNIT, ratio R"

class Context {
public:
    explicit Context(std::filesystem::path workFolder) : work_(std::move(workFolder)) {}
    // A scratch folder of the run, removed at the end.
    const std::filesystem::path& work() const { return work_; }
    // The embedded demo server with this many transactions, created once per run.
    const std::filesystem::path& demoServer(std::size_t rows);

private:
    std::filesystem::path work_;
    std::vector<std::pair<std::size_t, std::filesystem::path>> servers_;
};

using Scenario = std::function<void(Context&)>;
struct Registration {
    Registration(const char* name, Scenario run);
};

// A mode the program runs in when started as "bovanel-bench --child NAME …", for scenarios that
// time whole processes.
struct Child {
    Child(const char* name, std::function<int(int, char**)> run);
};

// Shows the window and runs the event loop until it has painted and `lastList`, the list its
// arrival loads last, holds its rows, whichever comes last.
void showUntilReady(QWidget& window, ui::DataControl& lastList);

// Runs events until the list's record set has arrived whole and what follows its arrival (a count)
// has run.
void untilArrived(ui::DataControl& list);

// The customer's scale: the transactions of the demo server most scenarios run on.
inline constexpr std::size_t kCustomerRows = 1'000'000;

// The median of some timings.
double median(std::vector<double> times);

// Median wall time of `runs` calls of `work`, in milliseconds; `prepare` runs untimed before
// each call.
double medianMs(int runs, const std::function<void()>& work, const std::function<void()>& prepare = {});

}  // namespace bench
