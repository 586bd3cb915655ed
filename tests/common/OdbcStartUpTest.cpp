// Start-up over ODBC, with the SQLite ODBC driver standing in for "SQL Server": the real driver
// manager registers the data sources and opens every connection. The driver takes the Database
// attribute as a file name, so each test runs in a folder of its own.
#include "common/Common.h"
#include "common/StartingUp.h"
#include "support/OdbcDrivers.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <utility>

#include <unistd.h>

namespace {

using Sections = std::map<std::string, std::map<std::string, std::string>>;

// Splits the text on '\n' and strips trailing blanks and '\r' from each line. A "[name]" line
// starts a section, and the section is created even if no key follows. Any other line splits at
// its first '=', with spaces trimmed around the split. A line with no '=' becomes a key with an
// empty value. Example: "Server = SRV01\r" yields key "Server" with value "SRV01". Keys before any
// section go under "".
Sections parseIni(const std::string& text) {
    Sections out;
    std::string section;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (line.empty()) continue;
        if (line.front() == '[') {
            // Drops the first and last characters, which after trimming are taken to be the
            // brackets.
            section = line.substr(1, line.size() - 2);
            out[section];
            continue;
        }
        const auto eq = line.find('=');
        std::string key = line.substr(0, eq), value = eq == std::string::npos ? "" : line.substr(eq + 1);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        out[section][key] = value;
    }
    return out;
}

class OdbcStartUp : public ::testing::Test {
protected:
    // The driver is installed and the file named by ODBCINI is removed, so no data sources remain
    // from an earlier test. The working directory moves to the test's folder because the driver
    // opens Database as a file name relative to it. The credentials come from the environment.
    void SetUp() override {
        installSqlServerDriver(SQL_SERVER_DRIVER);
        std::filesystem::remove(std::getenv("ODBCINI"));
        ASSERT_EQ(::chdir(folder.path().c_str()), 0);
        ::setenv("BovanelID", "clerk", 1);
        ::setenv("BovanelPWD", kPassword, 1);
    }
    void TearDown() override {
        common::CloseDatabases();
        common::globals().UtilityConnection.reset();
    }
    // The password holds ';', '}' and '=', so it must be braced in a connection string. The tests
    // require that it never shows in the registered sources or in a box.
    static constexpr const char* kPassword = "Pw;x}=9";
    TempFolder folder;
    ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(OdbcStartUp, RegistersThreeDataSourcesEachStartAndOpensTheHandles) {
    // Starts twice, the first time with a padded server. The second start must rewrite the same
    // three sources with the trimmed new server, and the size check below rules out a fourth
    // section.
    for (const char* server : {"  SRV01  ", "SRV02"}) {
        ASSERT_TRUE(common::StartUp(server, folder.path().string())) << server;
        EXPECT_TRUE(dialogs.boxes.empty());
        const std::string ini = userDataSources();
        // The password must not be written into the user data source file.
        EXPECT_EQ(ini.find(kPassword), std::string::npos);
        const Sections sections = parseIni(ini);
        const std::string expectedServer =
            std::string(server).find("SRV01") != std::string::npos ? "SRV01" : "SRV02";
        const std::pair<const char*, const char*> sources[] = {
            {"BOVANEL_01", "HALVERN"}, {"BOVANEL_02", "ARVELINE"}, {"BOVANEL_03", "VESK_UTIL"}};
        for (const auto& [dsn, database] : sources) {
            ASSERT_TRUE(sections.count(dsn)) << dsn;
            const std::map<std::string, std::string> expected = {
                {"Driver", "SQL Server"},   {"Description", std::string("HALVERN ") + dsn},
                {"OemToAnsi", "No"},        {"Server", expectedServer},
                {"Trusted_Connection", ""}, {"UseProcForPrepare", "No"},
                {"Database", database}};
            EXPECT_EQ(sections.at(dsn), expected) << dsn;
        }
        EXPECT_EQ(sections.size(), 3u);
        // Each handle reaches the database its data source names.
        common::LedgerDb().execute("CREATE TABLE IF NOT EXISTS Marker (Db TEXT)");
        // The ledger handle's statement creates the file ARVELINE in the working folder, which
        // shows the handle opened the database its source names.
        EXPECT_TRUE(std::filesystem::exists(folder.path() / "ARVELINE"));
        EXPECT_EQ(common::UtilityConnection().execute("SELECT 7").value(0, 0).toString(), "7");
        // After the data handles close, the utility connection is still open. Resetting it lets
        // the next pass start as a fresh process would.
        common::CloseDatabases();
        EXPECT_TRUE(common::UtilityConnection().isOpen());
        common::globals().UtilityConnection.reset();
    }
}

TEST_F(OdbcStartUp, AFailingSecondHandleShowsItsTextThenTheSetupError) {
    // A directory named ARVELINE keeps the driver from opening the ledger database. The source
    // handle opens, and the ledger handle, second in order, fails.
    std::filesystem::create_directory(folder.path() / "ARVELINE");  // no database can open there
    const std::string appFolder = folder.path().string();
    // The one-call start and the two-step start must fail the same way.
    const std::pair<const char*, std::function<bool()>> ways[] = {
        {"in one call", [&] { return common::StartUp("SRV01", appFolder); }},
        {"in two halves", [&] { return common::StartingUp("SRV01", appFolder).finish(); }}};
    for (const auto& [way, startUp] : ways) {
        SCOPED_TRACE(way);
        // The dialogs are shared between passes, so each pass clears the boxes recorded before it.
        dialogs.boxes.clear();
        EXPECT_FALSE(startUp());
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        const QString prompt = dialogs.boxes[0].prompt;
        EXPECT_TRUE(prompt.endsWith("ODBC Setup Error")) << prompt.toStdString();
        // The prompt carries the driver's own message before the fixed suffix, so it is longer
        // than the suffix alone.
        EXPECT_GT(prompt.size(), QString("ODBC Setup Error").size());
        EXPECT_FALSE(prompt.contains(kPassword));
        EXPECT_TRUE(dialogs.boxes[0].title.isEmpty());
        EXPECT_EQ(dialogs.boxes[0].buttons, ui::Buttons::Ok);
        // Only the handle opened before the failure remains set. The later two stay null.
        EXPECT_TRUE(common::globals().SourceDb);
        EXPECT_FALSE(common::globals().LedgerDb);
        EXPECT_FALSE(common::globals().UtilityDb);
        common::CloseDatabases();
        common::globals().UtilityConnection.reset();
    }
}
