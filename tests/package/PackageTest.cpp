// The Debian package unpacked into a scratch root: its files, its control data, its desktop
// entry, its programs, and its registration of the SQL Server driver.
#include "support/TempFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Outcome of one run: -1 for a crash or timeout, plus stdout and stderr as UTF-8.
struct Ran {
    int exitCode;
    QString out;
    QString err;
};

// Runs a program to its end, with the environment's variables changed as given.
Ran run(const QString& program, const QStringList& arguments,
        const QMap<QString, QString>& environment = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Starts from the system environment, and the given entries add to it or replace values in it.
    for (auto it = environment.begin(); it != environment.end(); ++it) env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    // After 60 seconds still running, the result is -1 with the error text and no output.
    if (!p.waitForFinished(60'000)) return {-1, {}, "did not finish: " + p.errorString()};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QString bytesOf(const QString& path) {
    QFile f(path);
    // Hex text of the bytes, so two files compare equal only with equal contents. A file that
    // cannot be opened gives an empty string.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : QString();
}

class Package : public ::testing::Test {
protected:
    // Runs once for all tests. Exactly one .deb must be in BOVANEL_PACKAGE_DIR. Its files are
    // unpacked with -x into root and its control files with -e into root/DEBIAN.
    static void SetUpTestSuite() {
        const QDir built(qEnvironmentVariable("BOVANEL_PACKAGE_DIR"));
        const QStringList debs = built.entryList({"*.deb"}, QDir::Files);
        ASSERT_EQ(debs.size(), 1) << built.path().toStdString();
        // Held on the heap so the unpacked tree lives across every test, and deleted in
        // TearDownTestSuite.
        deb = new QString(built.filePath(debs.front()));
        scratch = new TempFolder;
        root = new QString(QString::fromStdString((scratch->path() / "root").string()));
        const Ran unpacked = run("dpkg-deb", {"-x", *deb, *root});
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err.toStdString();
        const Ran control = run("dpkg-deb", {"-e", *deb, *root + "/DEBIAN"});
        ASSERT_EQ(control.exitCode, 0) << control.err.toStdString();
    }
    static void TearDownTestSuite() {
        delete scratch;
        delete root;
        delete deb;
    }

    // Each call runs dpkg-deb -f again on the package.
    static QString field(const QString& name) { return run("dpkg-deb", {"-f", *deb, name}).out.trimmed(); }

    static inline QString* deb = nullptr;
    static inline TempFolder* scratch = nullptr;
    static inline QString* root = nullptr;
};

TEST_F(Package, HoldsTheProgramsTheReportsTheDesktopEntryAndTheIconWhereTheyAreLookedFor) {
    QStringList expected = {"usr/bin/bovanel -> ../lib/bovanel/bovanel",
                            "usr/bin/bovanel-db -> ../lib/bovanel/bovanel-db",
                            "usr/lib/bovanel/bovanel (program)",
                            "usr/lib/bovanel/bovanel-db (program)",
                            "usr/lib/bovanel/bovanel-desktop (program)",
                            "usr/lib/bovanel/bovanel-message (program)",
                            "usr/lib/bovanel/register-sql-server-driver (program)",
                            "usr/share/applications/bovanel.desktop",
                            "usr/share/metainfo/org.bovanel.bovanel.metainfo.xml",
                            "usr/share/doc/bovanel/changelog.gz",
                            "usr/share/doc/bovanel/copyright",
                            "usr/share/man/man1/bovanel.1.gz",
                            "usr/share/man/man1/bovanel-db.1.gz",
                            "usr/share/icons/hicolor/scalable/apps/bovanel.svg",
                            "usr/share/bovanel/bovanel-objects.sql"};
    // One PNG per fixed size; 48, for example, gives
    // usr/share/icons/hicolor/48x48/apps/bovanel.png.
    for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"})
        expected << QString("usr/share/icons/hicolor/%1x%1/apps/bovanel.png").arg(size);
    // The report files are configuration files; the programs find them beside themselves.
    const QDir reports(qEnvironmentVariable("BOVANEL_SOURCE_DIR") + "/reports");
    QStringList conffiles;
    // Each .rpt in the source reports folder must be installed under etc, linked from usr/lib by
    // an absolute link, and listed in conffiles in this same order.
    for (const QString& report : reports.entryList({"*.rpt"}, QDir::Files)) {
        expected << "etc/bovanel/reports/" + report;
        expected << "usr/lib/bovanel/" + report + " -> /etc/bovanel/reports/" + report;
        conffiles << "/etc/bovanel/reports/" + report;
    }

    QStringList found;
    const QDir base(*root);
    // QDir::System also lists symlinks whose target is missing, such as the absolute /etc links,
    // which point outside the scratch root.
    QDirIterator files(*root, QDir::Files | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo f(files.next());
        const QString name = base.relativeFilePath(f.filePath());
        // Control files from -e are checked on their own below.
        if (name.startsWith("DEBIAN/")) continue;
        // A link is recorded with its stored target, not the resolved one, so relative and
        // absolute targets compare as written.
        if (f.isSymLink())
            found << name + " -> " +
                         QString::fromStdString(
                             std::filesystem::read_symlink(f.filePath().toStdString()).string());
        else
            found << name + (f.isExecutable() ? " (program)" : "");
    }
    // Both are sorted since the walk order is not fixed.
    expected.sort();
    found.sort();
    EXPECT_EQ(found, expected);
    QFile listed(*root + "/DEBIAN/conffiles");
    ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty entry after the final newline.
    EXPECT_EQ(QString::fromUtf8(listed.readAll()).split('\n', Qt::SkipEmptyParts), conffiles);

    // The menu's icon is the main window's own.
    EXPECT_EQ(bytesOf(*root + "/usr/share/icons/hicolor/256x256/apps/bovanel.png"),
              bytesOf(":/icons/bovanel.png"));
    // Without this, two unreadable files would compare equal above.
    EXPECT_FALSE(bytesOf(":/icons/bovanel.png").isEmpty());
}

// Debian's own checks: lintian finds no error and no warning, and the AppStream metadata is valid.
TEST_F(Package, PassesLintianAndAppStream) {
    const Ran lintian = run("lintian", {"--fail-on", "error,warning", *deb});
    EXPECT_EQ(lintian.exitCode, 0) << lintian.out.toStdString() << lintian.err.toStdString();
    // Warnings already fail the exit code through --fail-on, and this also catches any E: or W:
    // line printed.
    EXPECT_FALSE(lintian.out.contains(QRegularExpression("^[EW]: ", QRegularExpression::MultilineOption)))
        << lintian.out.toStdString();
    const Ran appstream =
        run("appstreamcli", {"validate", "--no-net", "--pedantic",
                             *root + "/usr/share/metainfo/org.bovanel.bovanel.metainfo.xml"});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.out.toStdString() << appstream.err.toStdString();
    // The maintainer address must not be a localhost one.
    EXPECT_FALSE(field("Maintainer").contains("localhost")) << field("Maintainer").toStdString();
}

TEST_F(Package, DeclaresWhatBovanelNeedsToRun) {
    EXPECT_EQ(field("Package"), "bovanel");
    EXPECT_EQ(field("Architecture"), run("dpkg", {"--print-architecture"}).out.trimmed());
    QStringList names;
    // Each Depends entry is cut at its first space, dropping any version clause. For alternatives
    // such as "a | b", only "a" is kept.
    for (const QString& d : field("Depends").split(", ")) names << d.section(' ', 0, 0);
    // Library packages by their name's start: Debian renames some between releases (libodbc1,
    // libodbc2; a "t64" ending).
    for (const char* needed : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6printsupport6",
                               "libsqlite3-0", "libodbc", "libharfbuzz-subset", "libfontconfig",
                               "qt6-qpa-plugins", "odbcinst", "tdsodbc", "fonts-liberation2"}) {
        const bool named =
            std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.startsWith(needed); });
        EXPECT_TRUE(named) << needed << " in " << field("Depends").toStdString();
    }
}

TEST_F(Package, TheMenuEntryStartsBovanelUnderItsIcon) {
    QFile file(*root + "/usr/share/applications/bovanel.desktop");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), "[Desktop Entry]");
    QMap<QString, QString> entry;
    // Each line splits at its first '=', so a value may hold further '=' signs, and a repeated key
    // keeps its last value.
    for (const QString& line : lines.mid(1)) entry[line.section('=', 0, 0)] = line.section('=', 1);
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Name"], "Bovanel");
    EXPECT_EQ(entry["Icon"], "bovanel");
    EXPECT_EQ(entry["Exec"], "/usr/lib/bovanel/bovanel-desktop");
    EXPECT_TRUE(entry["Categories"].startsWith("Office;"));
    EXPECT_EQ(entry["Terminal"], "false");
}

TEST_F(Package, ItsProgramsRunFromWhereTheyAreInstalled) {
    const QString demo = QString::fromStdString((scratch->path() / "demo").string());
    // The installed bovanel-db builds a demo with 5 rows, and a query through the /usr/bin link
    // must print the header N and the value 5.
    const Ran init = run(*root + "/usr/bin/bovanel-db", {"init", demo, "--rows", "5"});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    const Ran query = run(*root + "/usr/bin/bovanel-db",
                          {"query", demo, "HALVERN", "SELECT COUNT(*) AS N FROM VW_BV_GETTRANS"});
    EXPECT_EQ(query.exitCode, 0) << query.err.toStdString();
    EXPECT_EQ(query.out, "N\n5\n");
}

// The driver manager's files of a scratch system, and the package's maintainer scripts run
// against them as dpkg runs them.
class DriverRegistration : public Package {
protected:
    // ODBCSYSINI points odbcinst and the scripts at this per-test folder, which starts with an
    // empty odbcinst.ini.
    void SetUp() override {
        system = QString::fromStdString(folder.path().string());
        std::ofstream(folder.path() / "odbcinst.ini");
        // FreeTDS as installed on the scratch system.
        const std::filesystem::path lib = BOVANEL_FREETDS_ODBC_DRIVER;
        // Mirrors the driver's path inside root as a link to the real library, so a driver at
        // /a/b/lib.so appears at root/a/b/lib.so. The link is made only once because root is
        // shared by all tests.
        const std::filesystem::path installed =
            std::filesystem::path(root->toStdString()) / lib.parent_path().relative_path() / lib.filename();
        std::filesystem::create_directories(installed.parent_path());
        if (!std::filesystem::exists(installed)) std::filesystem::create_symlink(lib, installed);
    }

    Ran script(const QString& name, const QString& action) {
        // Runs a maintainer script with the action dpkg would pass, with DPKG_ROOT set to the
        // scratch root.
        return run("sh", {*root + "/DEBIAN/" + name, action}, {{"ODBCSYSINI", system}, {"DPKG_ROOT", *root}});
    }
    QString driver() {
        // A non-zero exit from odbcinst is read as no driver and gives an empty string.
        const Ran q = run("odbcinst", {"-q", "-d", "-n", "SQL Server"}, {{"ODBCSYSINI", system}});
        return q.exitCode == 0 ? q.out : QString();
    }
    // The marker under root's var/lib is set only when configure registered the driver itself.
    bool marked() const { return QFileInfo::exists(*root + "/var/lib/bovanel/registered-sql-server-driver"); }

    TempFolder folder;
    QString system;
};

TEST_F(DriverRegistration, FreeTdsIsRegisteredWhenMissingAndTakenAwayOnPurge) {
    // Requires that no driver of that name exists before configuring.
    ASSERT_EQ(driver(), "");
    ASSERT_EQ(script("postinst", "configure").exitCode, 0);
    const QString registered = driver();
    // The macro's path joins the literals into one string, so the registered entry must name that
    // exact driver file.
    EXPECT_TRUE(registered.contains("Driver=" BOVANEL_FREETDS_ODBC_DRIVER "\n")) << registered.toStdString();
    EXPECT_TRUE(marked());

    // An upgrade configures again; removing without purging keeps the driver.
    ASSERT_EQ(script("postinst", "configure").exitCode, 0);
    EXPECT_EQ(driver(), registered);
    ASSERT_EQ(script("postrm", "remove").exitCode, 0);
    // Remove without purge leaves both the driver and the marker in place.
    EXPECT_EQ(driver(), registered);

    ASSERT_EQ(script("postrm", "purge").exitCode, 0);
    EXPECT_EQ(driver(), "");
    EXPECT_FALSE(marked());
}

TEST_F(DriverRegistration, ADriverOfThatNameThatWasThereStaysOnPurge) {
    // A driver of the same name already present: configure must leave it, set no marker, and purge
    // must not take it away.
    std::ofstream(folder.path() / "odbcinst.ini")
        << "[SQL Server]\nDescription=Our own\nDriver=/opt/own/libsql.so\n";
    const QString own = driver();
    ASSERT_TRUE(own.contains("Driver=/opt/own/libsql.so"));

    ASSERT_EQ(script("postinst", "configure").exitCode, 0);
    EXPECT_EQ(driver(), own);
    EXPECT_FALSE(marked());
    ASSERT_EQ(script("postrm", "purge").exitCode, 0);
    EXPECT_EQ(driver(), own);
}

}  // namespace
