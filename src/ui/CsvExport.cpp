/*
 * Exports a record set to a CSV file through a QSaveFile, so the target only changes on commit.
 * Large exports show a window-modal progress dialog whose Cancel stops the writer, and each
 * failure ends in one message box.
 */
#include "ui/CsvExport.h"

#include "ui/Dialogs.h"

#include <QDir>
#include <QLocale>
#include <QProgressDialog>
#include <QSaveFile>

#include <optional>
#include <stdexcept>

namespace ui {
namespace {

const QString kTitle = QStringLiteral("Export to CSV");

// Returns false so callers can end with it directly.
bool failed(const QString& path, const QString& reason) {
    inform(QStringLiteral("The rows could not be exported to %1:\n%2")
               .arg(QDir::toNativeSeparators(path), reason),
           kTitle);
    return false;
}

}  // namespace

bool exportCsv(const QString& path, const db::RecordSet& records, const std::vector<CsvColumn>& columns,
               QWidget* parent) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return failed(path, file.errorString());

    const std::size_t rows = records.rowCount();
    std::optional<QProgressDialog> progress;
    // The dialog exists only from kExportProgressRows on, so rows is never zero when shown divides
    // by it.
    if (rows >= kExportProgressRows) {
        const QLocale locale;
        progress.emplace(
            QStringLiteral("Exporting %1 rows to %2")
                .arg(locale.toString(static_cast<qulonglong>(rows)), QDir::toNativeSeparators(path)),
            QStringLiteral("Cancel"), 0, 1000, parent);
        progress->setWindowTitle(kTitle);
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->show();
    }
    const auto shown = [&](std::size_t written) {
        if (!progress) return true;
        // Progress counts in thousandths: 4096 of 20000 rows written sets 4096 * 1000 / 20000 =
        // 204.
        progress->setValue(static_cast<int>(written * 1000 / rows));
        // Paints the progress and lets the user's Cancel arrive.
        Dialogs::instance().processEvents();
        return !progress->wasCanceled();
    };
    try {
        // False means Cancel was pressed: the temporary file is dropped and no box appears.
        if (!writeCsv(records, columns, file, shown)) {
            file.cancelWriting();
            return false;
        }
    } catch (const std::runtime_error& e) {
        file.cancelWriting();
        return failed(path, QString::fromStdString(e.what()));
    }
    // commit puts the finished file in place; a failure here still gets the box.
    if (!file.commit()) return failed(path, file.errorString());
    return true;
}

}  // namespace ui
