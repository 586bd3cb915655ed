// A report saved from the preview in the forms bovanel-db report writes.
#include "report/ReportDocument.h"
#include "report/ReportText.h"

#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace report {

QStringList ReportDocument::exportSuffixes() const {
    return {QStringLiteral("csv"), QStringLiteral("txt")};
}

bool ReportDocument::exportTo(const QString& suffix, const QString& path,
                              const std::function<bool(double)>& progress) const {
    // Only "csv" and "txt" are written here; any other suffix goes to the base document's own
    // export.
    if (!exportSuffixes().contains(suffix)) return PagedDocument::exportTo(suffix, path, progress);
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed or
    // cancelled export leaves an existing file as it was.
    QSaveFile file(path);
    const auto failed = [&] {
        return std::runtime_error(
            QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString()).toStdString());
    };
    if (!file.open(QIODevice::WriteOnly)) throw failed();
    if (suffix == QLatin1String("csv"))
        writeCsv(*this, file);
    else
        writePlainText(*this, file);
    // Progress is reported once, as finished, after the whole text is written; a false answer
    // discards the file and returns false.
    if (progress && !progress(1)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) throw failed();
    return true;
}

QString ReportDocument::pageSetupKey() const {
    // Leading directories and the last suffix are dropped, so "/reports/q1.sales.rpt" is
    // remembered as "q1.sales".
    return QFileInfo(d_.file).completeBaseName();
}

}  // namespace report
