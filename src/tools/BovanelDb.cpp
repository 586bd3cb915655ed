// bovanel-db: creates the embedded server with demo data, and runs single statements on it
// through the same server code the application uses.
#include "db/Error.h"
#include "server/DemoData.h"
#include "server/EmbeddedServer.h"
#include "server/Names.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: bovanel-db init FOLDER [--rows N] [--force]\n"
    "       bovanel-db query FOLDER DATABASE \"STATEMENT\"\n"
    "DATABASE is HALVERN, ARVELINE or VESK_UTIL.\n";

int usage() {
    std::cerr << kUsage;
    return 2;
}

// On a terminal, one line that says how far the build has come.
void showProgress(std::string_view stage, std::size_t done, std::size_t total) {
    std::string line = "\rbovanel-db: " + std::string(stage);
    if (stage == "transactions") line += " " + std::to_string(total ? done * 100 / total : 100) + "%";
    line += "\033[K";
    if (stage == "done") line = "\r\033[K";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

int init(const std::vector<std::string_view>& args) {
    if (args.empty()) return usage();
    const std::filesystem::path folder{std::string(args[0])};
    server::DemoOptions options;
    bool force = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--force") {
            force = true;
        } else if (args[i] == "--rows" && i + 1 < args.size()) {
            const std::string_view n = args[++i];
            const auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), options.rows);
            if (ec != std::errc() || p != n.data() + n.size() || options.rows == 0 ||
                options.rows > server::kMaxDemoRows) {
                std::cerr << "bovanel-db: --rows needs a whole number from 1 to " << server::kMaxDemoRows
                          << "\n";
                return 2;
            }
        } else {
            return usage();
        }
    }
    if (isatty(STDERR_FILENO)) options.progress = showProgress;
    server::createDemoServer(folder, options, force);
    std::cout << "created " << folder.string() << " with " << options.rows << " transactions\n";
    return 0;
}

void printRow(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) line += '\t';
        line += cells[i];
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

int query(const std::vector<std::string_view>& args) {
    if (args.size() != 3) return usage();
    const auto id = server::databaseNamed(args[1]);
    if (!id) {
        std::cerr << "bovanel-db: unknown database " << args[1] << "; use HALVERN, ARVELINE or VESK_UTIL\n";
        return 2;
    }
    server::EmbeddedDriver driver{std::filesystem::path(std::string(args[0]))};
    const auto result = driver.open(*id)->run(args[2]);
    if (!result.hasRows) {
        if (result.changed < 0)
            std::cout << "done\n";
        else
            std::cout << result.changed << (result.changed == 1 ? " row changed\n" : " rows changed\n");
        return 0;
    }
    const db::RecordSet& rs = result.rows;
    std::vector<std::string> cells;
    for (const db::Field& f : rs.fields()) cells.push_back(f.name);
    printRow(cells);
    for (std::size_t r = 0; r < rs.rowCount(); ++r) {
        cells.clear();
        for (std::size_t c = 0; c < rs.fieldCount(); ++c)
            cells.push_back(rs.isNull(r, c) ? "NULL" : rs.value(r, c).toString());
        printRow(cells);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string_view command = argv[1];
    const std::vector<std::string_view> args(argv + 2, argv + argc);
    try {
        if (command == "init") return init(args);
        if (command == "query") return query(args);
        return usage();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
