// bovanel-db: creates the embedded server with demo data, says whether a folder holds one and
// whether it is whole, runs single statements on it through the same server code the application
// uses, backs it up and restores it, and prints the status reports of the AP status window.
#include "db/Error.h"
#include "server/ClientText.h"
#include "server/DemoData.h"
#include "server/EmbeddedServer.h"
#include "server/Names.h"
#include "server/ServerFile.h"
#include "server/ServerInspection.h"
#include "tools/ToolCommands.h"

#include <unistd.h>
#include <QCoreApplication>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tool {
namespace {

// usage() and help() print this same text, to the standard error with exit 2 after a wrong call
// and to the standard output with exit 0 when it is asked for.
constexpr const char* kUsage =
    "usage: bovanel-db init FOLDER [--rows N] [--force]\n"
    "       bovanel-db status FOLDER\n"
    "       bovanel-db check FOLDER\n"
    "       bovanel-db query FOLDER DATABASE \"STATEMENT\"\n"
    "       bovanel-db report FOLDER INDEX [BATCH] OUT.pdf\n"
    "       bovanel-db backup FOLDER FILE\n"
    "       bovanel-db restore FILE FOLDER\n"
    "       bovanel-db --help | -h | --version | -v\n"
    "status exits 0 when the server in FOLDER opens, 3 when FOLDER holds no server or an\n"
    "unfinished one (init --force then loses nothing), 1 for anything else; check reads the\n"
    "whole server and exits 0 only when every check holds.\n"
    "DATABASE is HALVERN, ARVELINE or VESK_UTIL; STATEMENT is one statement or procedure call.\n"
    "INDEX is the item of the status window's \"Status Reports\" menu, 0 to 7; 5 and 6 print the\n"
    "details of batch BATCH. OUT is a regular file outside FOLDER; one ending in .txt gets the\n"
    "report as plain text, one ending in .csv its detail rows as CSV.\n"
    "backup copies the server into FILE while others work on; restore puts the backup FILE in\n"
    "the server's place, as init --force does.\n";

// Exits 3 for the two states in which creating the server loses nothing. Damage that can be
// found without reading the whole file is found.
int status(const std::vector<std::string_view>& args) {
    // Anything but exactly one argument, the folder, prints the usage and exits 2.
    if (args.size() != 1) return usage();
    const std::filesystem::path folder{std::string(args[0])};
    try {
        // Every failure here other than NoServer, including the damage thrown just below, leaves
        // through main's catch, which prints it and exits 1.
        server::OpenedServer opened =
            server::openServer(folder, kWait, server::SchemaCheck::AtOpen, server::FormerLayout::Leave);
        // Only the first of the quick check's findings becomes the message; the others are not
        // shown.
        if (const auto problems = server::quickProblems(opened.connection); !problems.empty())
            throw std::runtime_error(server::damagedText(folder, problems.front()));
        // An empty readOnlyBecause means the server opened for writing; otherwise its text follows
        // "as" to say why it is read-only.
        std::cout << server::serverFile(folder).string() << ": an embedded Bovanel server, open for "
                  << (opened.readOnlyBecause.empty() ? "reading and writing"
                                                     : "reading only, as " + opened.readOnlyBecause);
        if (!opened.formerLayoutBecause.empty())
            std::cout << "; of the former layout, whose text compares by its characters' codes: "
                      << opened.formerLayoutBecause;
        std::cout << "\n";
        return 0;
    } catch (const server::NoServer& e) {
        std::cout << e.what() << "\n";
        return 3;
    }
}

int init(const std::vector<std::string_view>& args) {
    if (args.empty()) return usage();
    const std::filesystem::path folder{std::string(args[0])};
    server::DemoOptions options;
    bool force = false;
    // Options may come in any order after FOLDER; an unknown word, or a --rows with no value after
    // it, prints the usage.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--force") {
            force = true;
        } else if (args[i] == "--rows" && i + 1 < args.size()) {
            const std::string_view n = args[++i];
            // The whole word must parse: "12x" stops at 'x', so p falls short of the end and it is
            // refused; "0" parses but fails the rows == 0 test.
            const auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), options.rows);
            if (ec != std::errc() || p != n.data() + n.size() || options.rows == 0 ||
                options.rows > server::kMaxDemoRows) {
                std::cerr << "bovanel-db: --rows needs a whole number from 1 to " << server::kMaxDemoRows
                          << "\n";
                // Exit 2, as for a usage error, but with the allowed range named.
                return 2;
            }
        } else {
            return usage();
        }
    }
    // Only a terminal gets the progress line, so a redirected standard error receives no carriage
    // returns or escape codes.
    if (isatty(STDERR_FILENO)) options.progress = showProgress;
    // A failure to create the server propagates to main, which prints it and exits 1.
    server::createDemoServer(folder, options, force);
    // The count printed is the parsed --rows, or the DemoOptions default when none was given.
    std::cout << "created " << folder.string() << " with " << options.rows << " transactions\n";
    return 0;
}

// Cells are joined by tabs without quoting or escaping; the line is built first and written with a
// single fwrite.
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
    // An empty result means the name is none of the three databases; server::echo renders the
    // argument for the message.
    const auto id = server::databaseNamed(args[1]);
    if (!id) {
        std::cerr << "bovanel-db: unknown database " << server::echo(args[1])
                  << "; use HALVERN, ARVELINE or VESK_UTIL\n";
        return 2;
    }
    server::EmbeddedDriver driver{std::filesystem::path(std::string(args[0])), kWait};
    const auto session = driver.open(*id);
    // The session is set up before the statement runs, and its query timeout is kWait in seconds,
    // 30.
    session->refuseTransactionControl();
    session->setQueryTimeout(static_cast<int>(kWait.count()));
    const auto result = session->run(args[2]);
    // A negative changed count means none is known and prints "done"; otherwise 1 gives "1 row
    // changed" and 3 gives "3 rows changed".
    if (!result.hasRows) {
        if (result.changed < 0)
            std::cout << "done\n";
        else
            std::cout << result.changed << (result.changed == 1 ? " row changed\n" : " rows changed\n");
        return 0;
    }
    const db::RecordSet& rs = result.rows;
    std::vector<std::string> cells;
    // A header of field names comes first; a NULL cell is printed as the word NULL, the same as a
    // text cell holding "NULL".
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

int usage() {
    std::cerr << kUsage;
    return 2;
}

int help() {
    std::cout << kUsage;
    return 0;
}

void showProgress(std::string_view stage, std::size_t done, std::size_t total) {
    std::string line = "\rbovanel-db: " + std::string(stage);
    // The percentage uses integer division, so done 1 of total 3 shows 33%; a total of 0 or 1
    // shows no percentage, which also avoids dividing by zero.
    if (stage != "done" && total > 1) line += " " + std::to_string(done * 100 / total) + "%";
    // "\r" returns to the start of the line and ESC[K clears whatever a longer earlier line left
    // behind.
    line += "\033[K";
    // The "done" stage erases the progress line entirely, so the result that follows starts on a
    // clean line.
    if (stage == "done") line = "\r\033[K";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace tool

int main(int argc, char** argv) {
    if (argc < 2) return tool::usage();
    const std::string_view command = argv[1];
    const std::vector<std::string_view> args(argv + 2, argv + argc);
    // --help and --version count only on their own; "--help x" falls through to the usage.
    if (args.empty() && (command == "--help" || command == "-h")) {
        return tool::help();
    }
    if (args.empty() && (command == "--version" || command == "-v")) {
        std::cout << "bovanel-db " << BOVANEL_VERSION << "\n";
        return 0;
    }
    try {
        if (command == "init") return tool::init(args);
        if (command == "status") return tool::status(args);
        if (command == "check") return tool::check(args);
        if (command == "query") return tool::query(args);
        if (command == "backup") return tool::backup(args);
        if (command == "restore") return tool::restore(args);
        if (command == "report") {
            // Only report builds a QCoreApplication, because printReport finds the report files
            // through applicationDirPath.
            const QCoreApplication application(argc, argv);
            return tool::printReport(args);
        }
        return tool::usage();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
