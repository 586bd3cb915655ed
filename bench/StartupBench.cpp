// Start-up to the first paint of the main window, beside a bare Qt window of the same size that
// does the same in the same program (so linked with the same Qt modules): each a fresh process,
// timed from its launch to its exit after that first paint.
#include "Bench.h"

#include "app/Main.h"
#include "ui/PreparedLook.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Ends the process at the first paint of a top-level window, whose size it may write into a file.
class StartupPaint : public QObject {
public:
    explicit StartupPaint(const char* sizeFile = nullptr) : sizeFile_(sizeFile) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && w && w->isWindow() && !done_) {
            done_ = true;
            if (sizeFile_) std::ofstream(sizeFile_) << w->width() << ' ' << w->height() << '\n';
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    const char* sizeFile_;
    bool done_ = false;
};

// bovanel-bench --child startup-bovanel SERVER [SIZE-FILE]: as the program's main does.
int startBovanel(int argc, char** argv) {
    ui::readFontConfiguration();
    QApplication app(argc, argv);
    StartupPaint filter(argc > 4 ? argv[4] : nullptr);
    app.installEventFilter(&filter);
    char program[] = "bovanel";
    char* args[] = {program, argv[3], nullptr};
    return Main(2, args);
}

// bovanel-bench --child startup-bare WIDTH HEIGHT
int startBare(int argc, char** argv) {
    QApplication app(argc, argv);
    StartupPaint filter;
    app.installEventFilter(&filter);
    QWidget window;
    window.setWindowTitle("Transaction Date Stamping to Global Period");
    window.resize(std::atoi(argv[3]), std::atoi(argv[4]));
    window.show();
    return QApplication::exec();
}

bench::Child bovanelChild("startup-bovanel", startBovanel);
bench::Child bareChild("startup-bare", startBare);

double runChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start a child process");
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the child process failed");
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void startup(bench::Context& context) {
    const std::string server = "sqlite:" + context.demoServer(1'000'000).string();
    const std::string sizeFile = (context.work() / "main-window-size").string();
    // The main window's size as it opens on this screen: the bare window takes it.
    runChild({"bovanel-bench", "--child", "startup-bovanel", server, sizeFile});
    std::string width, height;
    std::ifstream(sizeFile) >> width >> height;
    if (width.empty() || height.empty()) throw std::runtime_error("the main window's size was not written");
    std::vector<double> ours, bare;
    for (int i = 0; i < 21; ++i) {
        ours.push_back(runChild({"bovanel-bench", "--child", "startup-bovanel", server}));
        bare.push_back(runChild({"bovanel-bench", "--child", "startup-bare", width, height}));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(bare.begin(), bare.end());
    bench::report({"start-up to first paint", ours[ours.size() / 2], bare[bare.size() / 2], "ms"});
}

bench::Registration startupScenario("startup", startup);

}  // namespace
