// The desktop menu's launcher, run against stand-ins for bovanel, bovanel-db and the message box
// that record what they are asked: it repairs an unfinished demo server and shows every failure
// in a box.
#include "support/TempFolder.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Writes a shell script with its #! line and adds owner read, write and execute, so the launcher
// can run it by name from PATH.
void writeProgram(const fs::path& path, const std::string& text) {
    std::ofstream(path) << "#!/bin/sh\n" << text;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

// One launcher scenario: the BovanelServer value, what the status and init calls print and exit
// with, and the launcher's expected exit code and log.
struct Case {
    const char* name;
    const char* server;  // BovanelServer
    int statusCode;
    const char* statusSaid;
    int initCode;
    const char* initSaid;
    int exitCode;
    const char* log;  // DEMO stands for the demo folder
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Case kCases[] = {
    {"ServerOpens", "", 0, "", 0, "", 0, "bovanel-db status DEMO\nbovanel sqlite:DEMO\n"},
    {"NoServerYet", "", 3, "no server in DEMO", 0, "created", 0,
     "bovanel-db status DEMO\nbovanel-db init DEMO --force\nbovanel sqlite:DEMO\n"},
    {"InitFails", "", 3, "", 1, "No space left on device", 1,
     "bovanel-db status DEMO\nbovanel-db init DEMO --force\n"
     "box Bovanel: The demo server could not be made in DEMO:\nNo space left on device\n"},
    {"ServerRefused", "", 1, "The server in DEMO is of an older layout.", 0, "", 1,
     "bovanel-db status DEMO\nbox Bovanel: The demo server in DEMO cannot be opened:\n"
     "The server in DEMO is of an older layout.\n"},
    {"StatusNotUnderstood", "", 2, "usage: bovanel-db init FOLDER", 0, "", 1,
     "bovanel-db status DEMO\nbox Bovanel: The demo server in DEMO cannot be opened:\nusage: bovanel-db init FOLDER\n"},
    {"SqlServer", "SQLPROD01", 1, "", 1, "", 0, "bovanel SQLPROD01\n"},
};
// clang-format on

class Launcher : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(Launcher, RepairsTheDemoServerOrShowsWhyNot) {
    const Case& c = GetParam();
    TempFolder folder;
    const fs::path bin = folder.path() / "bin", lib = folder.path() / "lib", log = folder.path() / "log";
    fs::create_directories(bin);
    fs::create_directories(lib);
    // The launcher is copied into lib beside bovanel-message, as both sit in the same folder in
    // the package.
    fs::copy_file(fs::path(BOVANEL_SOURCE_DIR) / "packaging/bovanel-desktop", lib / "bovanel-desktop");
    // Logs its arguments, then prints STATUS_SAID or INIT_SAID to stderr and exits with the
    // matching code. Any other first argument exits 2.
    writeProgram(bin / "bovanel-db",
                 "echo \"bovanel-db $*\" >>\"$LOG\"\n"
                 "case $1 in\n"
                 "  status) echo \"$STATUS_SAID\" >&2; exit \"$STATUS_CODE\" ;;\n"
                 "  init) echo \"$INIT_SAID\" >&2; exit \"$INIT_CODE\" ;;\n"
                 "esac\nexit 2\n");
    writeProgram(bin / "bovanel", "echo \"bovanel $*\" >>\"$LOG\"\n");
    writeProgram(lib / "bovanel-message", "echo \"box $1: $2\" >>\"$LOG\"\n");

    const fs::path data = folder.path() / "data";
    // The demo folder is expected under XDG_DATA_HOME, and each DEMO in the table is replaced with
    // this path.
    const std::string demo = (data / "bovanel/demo-data").string();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Putting bin first on PATH makes these scripts win over any installed program of the same
    // name.
    env.insert("PATH", QString::fromStdString(bin.string()) + ":" + env.value("PATH"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(data.string()));
    env.insert("LOG", QString::fromStdString(log.string()));
    env.insert("BovanelServer", c.server);
    const auto replaced = [&](const char* text) {
        return QString(text).replace("DEMO", QString::fromStdString(demo));
    };
    env.insert("STATUS_CODE", QString::number(c.statusCode));
    env.insert("STATUS_SAID", replaced(c.statusSaid));
    env.insert("INIT_CODE", QString::number(c.initCode));
    // Taken as written, with no DEMO replaced.
    env.insert("INIT_SAID", c.initSaid);
    QProcess launcher;
    launcher.setProcessEnvironment(env);
    // Run through sh, so the copied launcher needs no execute bit.
    launcher.start("sh", {QString::fromStdString((lib / "bovanel-desktop").string())});
    ASSERT_TRUE(launcher.waitForFinished(30'000));

    const std::string err = launcher.readAllStandardError().toStdString();
    // Adds the launcher's stderr to the message if the exit code differs.
    EXPECT_EQ(launcher.exitCode(), c.exitCode) << err;
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The log lists, in order, every call made. In SqlServer the status code 1 is never asked for,
    // because a non-empty BovanelServer goes straight to bovanel with that name.
    EXPECT_EQ(logged, replaced(c.log).toStdString());
    // Nothing goes to a terminal that a desktop user never sees.
    EXPECT_EQ(err, "");
}

INSTANTIATE_TEST_SUITE_P(Menu, Launcher, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });
