// bovanel-db report: the status window's reports into PDF, text or CSV files, without the window.
#include "db/Database.h"
#include "report/ReportDocument.h"
#include "report/ReportText.h"
#include "server/EmbeddedServer.h"
#include "server/ServerCopy.h"
#include "tools/ToolCommands.h"
#include "ui/Formats.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

namespace tool {

namespace {

// The locale the server's settings name for numbers and amounts, as the application reads it.
std::string localeSetting(db::Database& utility) {
    const db::RecordSet rs = utility.openRecordSet("SELECT Value FROM ServerSetting WHERE Name = 'Locale'");
    // A missing row or a NULL value gives an empty string, which is then passed to
    // organisationLocale.
    return rs.rowCount() > 0 && !rs.isNull(0, 0) ? rs.value(0, 0).toString() : std::string();
}

}  // namespace

// The report files and parameters of the status window's menu items, as it prints them.
int printReport(const std::vector<std::string_view>& args) {
    // The arguments are FOLDER INDEX OUT, or FOLDER INDEX BATCH OUT for reports 5 and 6.
    if (args.size() != 3 && args.size() != 4) return usage();
    int index = -1;
    const std::string_view n = args[1];
    const auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), index);
    // The whole argument must parse and lie from 0 to 7, so "7a" and "8" both exit 2.
    if (ec != std::errc() || p != n.data() + n.size() || index < 0 || index > 7) {
        std::cerr << "bovanel-db: INDEX is a menu item from 0 to 7\n";
        return 2;
    }
    const QString batch = args.size() == 4
                              ? QString::fromUtf8(args[2].data(), static_cast<qsizetype>(args[2].size()))
                              : QString();
    // A batch id that is blank or only spaces is refused, as is a missing one.
    if ((index == 5 || index == 6) && batch.trimmed().isEmpty()) {
        std::cerr << "bovanel-db: reports 5 and 6 need the id of a batch\n";
        return 2;
    }
    // A BATCH given for any index other than 5 or 6 is a usage error.
    if (index != 5 && index != 6 && args.size() == 4) return usage();
    // Indexes 0 to 4 use report 01, 5 and 6 use report 02, and 7 uses report 03.
    const char* reportFile = index <= 4   ? "APDistReport01.rpt"
                             : index <= 6 ? "APDistReport02.rpt"
                                          : "APDistReport03.rpt";
    report::ParameterValues parameters;
    // For 0 to 4, parameter 0 is the index itself; for 5 and 6, parameter 0 is 0 or 1 and
    // parameter 1 is the batch; 7 has no parameters.
    if (index <= 4) parameters[0] = QString::number(index);
    if (index == 5 || index == 6) parameters = {{0, QString::number(index - 5)}, {1, batch}};
    const std::filesystem::path folder{std::string(args[0])};
    // The target is worked out from OUT and FOLDER before the server is opened, so a bad OUT fails
    // before any database work.
    const std::filesystem::path target =
        server::outputFile(std::filesystem::path(std::string(args.back())), folder);
    // The argument text as typed decides the format and appears in messages; the bytes go to
    // target.
    const QString out = QString::fromUtf8(args.back().data(), static_cast<qsizetype>(args.back().size()));
    server::EmbeddedDriver driver{folder};
    const auto utility =
        db::Database::open(driver, "ODBC;Database=VESK_UTIL;LoginTimeout=" + std::to_string(kWait.count()));
    // The default locale is set before openReport, so the report's numbers and amounts follow the
    // server's Locale setting.
    QLocale::setDefault(ui::organisationLocale(localeSetting(*utility)));
    const auto document = report::openReport(
        QCoreApplication::applicationDirPath() + QDir::separator() + QLatin1String(reportFile), parameters,
        *utility, QDateTime::currentDateTime());
    const bool text = out.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
    const bool csv = out.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    server::writeWhole(target, [&](const std::filesystem::path& written) {
        const QString path = QString::fromStdString(written.string());
        // Any name not ending in .txt or .csv, in any letter case, becomes a PDF, whether
        // "OUT.PDF" or "out.dat".
        if (!text && !csv) {
            document->writePdf(path, {});
            return;
        }
        QFile file(path);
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
            // The writers' runtime_error is rethrown with the file's name, as an open or flush
            // failure is.
            throw failed(QString::fromUtf8(e.what()));
        }
        // Both flush and the device's error state are checked, because a write failure may show
        // only there.
        if (!file.flush() || file.error() != QFileDevice::NoError) throw failed(file.errorString());
    });
    // The summary counts detail rows for text and CSV, and pages for a PDF.
    if (text || csv)
        std::cout << "wrote " << out.toStdString() << ", rows: " << document->data().rows.rowCount() << "\n";
    else
        std::cout << "wrote " << out.toStdString() << ", pages: " << document->pageCount() << "\n";
    return 0;
}

}  // namespace tool
