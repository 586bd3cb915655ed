// bovanel-db: creates the embedded server with demo data, says whether a folder holds one, runs
// single statements on it through the same server code the application uses, and prints the
// status reports of the AP status window into PDF, text or CSV files.
#include "db/Error.h"
#include "report/ReportDocument.h"
#include "report/ReportText.h"
#include "server/ClientText.h"
#include "server/DemoData.h"
#include "server/EmbeddedServer.h"
#include "server/Names.h"
#include "server/ServerFile.h"
#include "ui/Formats.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: bovanel-db init FOLDER [--rows N] [--force]\n"
    "       bovanel-db status FOLDER\n"
    "       bovanel-db query FOLDER DATABASE \"STATEMENT\"\n"
    "       bovanel-db report FOLDER INDEX [BATCH] OUT.pdf\n"
    "       bovanel-db --help | --version\n"
    "status exits 0 when the server in FOLDER opens, 3 when FOLDER holds no server or an\n"
    "unfinished one (init --force then loses nothing), 1 for anything else.\n"
    "DATABASE is HALVERN, ARVELINE or VESK_UTIL; STATEMENT is one statement or procedure call.\n"
    "INDEX is the item of the status window's \"Status Reports\" menu, 0 to 7; 5 and 6 print the\n"
    "details of batch BATCH. OUT is a regular file outside FOLDER; one ending in .txt gets the\n"
    "report as plain text, one ending in .csv its detail rows as CSV.\n";

// How long a command waits for other processes' locks and writers before it gives up.
constexpr std::chrono::seconds kWait{30};

int usage() {
    std::cerr << kUsage;
    return 2;
}

// Exits 3 for the two states in which creating the server loses nothing.
int status(const std::vector<std::string_view>& args) {
    if (args.size() != 1) return usage();
    const std::filesystem::path folder{std::string(args[0])};
    try {
        const server::OpenedServer opened =
            server::openServer(folder, kWait, server::SchemaCheck::AtOpen, server::FormerLayout::Leave);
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
        std::cerr << "bovanel-db: unknown database " << server::echo(args[1])
                  << "; use HALVERN, ARVELINE or VESK_UTIL\n";
        return 2;
    }
    server::EmbeddedDriver driver{std::filesystem::path(std::string(args[0])), kWait};
    const auto session = driver.open(*id);
    session->refuseTransactionControl();
    session->setQueryTimeout(static_cast<int>(kWait.count()));
    const auto result = session->run(args[2]);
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

// A report goes to a regular file only, never into the server's folder nor over one of its files
// (a link to one included): a device, a FIFO or the server itself would be replaced.
void requireReportFile(const std::filesystem::path& out, const std::filesystem::path& folder) {
    std::error_code ec;
    const auto type = std::filesystem::status(out, ec).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular)
        throw std::runtime_error(out.string() +
                                 " is not a regular file: a report is written only to a regular file.");
    const std::filesystem::path parent = out.has_parent_path() ? out.parent_path() : ".";
    if (std::filesystem::equivalent(parent, folder, ec))
        throw std::runtime_error(out.string() + " lies in the server's folder " + folder.string() +
                                 ": write the report elsewhere.");
    const auto file = server::serverFile(folder).string();
    for (const std::string& p : {file, file + "-wal", file + "-shm", file + "-queue"})
        if (std::filesystem::equivalent(out, p, ec))
            throw std::runtime_error(out.string() + " is " + p +
                                     ", a file of the server: write the report elsewhere.");
}

// The locale the server's settings name for numbers and amounts, as the application reads it.
std::string localeSetting(db::Database& utility) {
    const db::RecordSet rs = utility.openRecordSet("SELECT Value FROM ServerSetting WHERE Name = 'Locale'");
    return rs.rowCount() > 0 && !rs.isNull(0, 0) ? rs.value(0, 0).toString() : std::string();
}

// The report files and parameters of the status window's menu items, as it prints them.
int printReport(const std::vector<std::string_view>& args) {
    if (args.size() != 3 && args.size() != 4) return usage();
    int index = -1;
    const std::string_view n = args[1];
    const auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), index);
    if (ec != std::errc() || p != n.data() + n.size() || index < 0 || index > 7) {
        std::cerr << "bovanel-db: INDEX is a menu item from 0 to 7\n";
        return 2;
    }
    const QString batch = args.size() == 4
                              ? QString::fromUtf8(args[2].data(), static_cast<qsizetype>(args[2].size()))
                              : QString();
    if ((index == 5 || index == 6) && batch.trimmed().isEmpty()) {
        std::cerr << "bovanel-db: reports 5 and 6 need the id of a batch\n";
        return 2;
    }
    if (index != 5 && index != 6 && args.size() == 4) return usage();
    const char* reportFile = index <= 4   ? "APDistReport01.rpt"
                             : index <= 6 ? "APDistReport02.rpt"
                                          : "APDistReport03.rpt";
    report::ParameterValues parameters;
    if (index <= 4) parameters[0] = QString::number(index);
    if (index == 5 || index == 6) parameters = {{0, QString::number(index - 5)}, {1, batch}};
    const std::filesystem::path folder{std::string(args[0])};
    const QString out = QString::fromUtf8(args.back().data(), static_cast<qsizetype>(args.back().size()));
    requireReportFile(std::filesystem::path(std::string(args.back())), folder);
    server::EmbeddedDriver driver{folder};
    const auto utility =
        db::Database::open(driver, "ODBC;Database=VESK_UTIL;LoginTimeout=" + std::to_string(kWait.count()));
    QLocale::setDefault(ui::organisationLocale(localeSetting(*utility)));
    const auto document = report::openReport(
        QCoreApplication::applicationDirPath() + QDir::separator() + QLatin1String(reportFile), parameters,
        *utility, QDateTime::currentDateTime());
    const bool text = out.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
    const bool csv = out.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (text || csv) {
        QSaveFile file(out);
        const auto failed = [&](const QString& why) {
            return std::runtime_error("Cannot write the file " + out.toStdString() + ": " +
                                      why.toStdString());
        };
        if (!file.open(QIODevice::WriteOnly)) throw failed(file.errorString());
        try {
            if (text)
                report::writePlainText(*document, file);
            else
                report::writeCsv(*document, file);
        } catch (const std::runtime_error& e) {
            throw failed(QString::fromUtf8(e.what()));
        }
        if (!file.commit()) throw failed(file.errorString());
        std::cout << "wrote " << out.toStdString() << ", rows: " << document->data().rows.rowCount() << "\n";
    } else {
        document->writePdf(out, {});
        std::cout << "wrote " << out.toStdString() << ", pages: " << document->pageCount() << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string_view command = argv[1];
    const std::vector<std::string_view> args(argv + 2, argv + argc);
    if (args.empty() && command == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (args.empty() && command == "--version") {
        std::cout << "bovanel-db " << BOVANEL_VERSION << "\n";
        return 0;
    }
    try {
        if (command == "init") return init(args);
        if (command == "status") return status(args);
        if (command == "query") return query(args);
        if (command == "report") {
            const QCoreApplication application(argc, argv);
            return printReport(args);
        }
        return usage();
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
