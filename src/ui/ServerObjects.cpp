/*
 * Finds the SQL script that creates the program's added server objects, and turns a missing-object
 * failure into text that names that script.
 */
#include "ui/ServerObjects.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ui {

QString serverObjectsScript() {
    const QString name = QStringLiteral("bovanel-objects.sql");
    const QDir programs(QCoreApplication::applicationDirPath());
    const QString installed =
        QDir::cleanPath(programs.filePath(QStringLiteral("../../share/bovanel/") + name));
    // Checks two folders above the program's own folder first, then beside the executable. The
    // last path is returned even when it does not exist.
    if (QFileInfo::exists(installed)) return installed;
    const QString built = programs.filePath(name);
    if (QFileInfo::exists(built)) return built;
    return QStringLiteral("/usr/share/bovanel/") + name;
}

std::optional<QString> missingObjectText(const db::Error& e, std::string_view object) {
    if (!db::isMissingObject(e, object)) return std::nullopt;
    return QStringLiteral(
               "The server has no %1, which Bovanel adds to the server's own objects: an "
               "administrator creates it with the script %2.")
        .arg(QString::fromUtf8(object.data(), static_cast<qsizetype>(object.size())), serverObjectsScript());
}

}  // namespace ui
