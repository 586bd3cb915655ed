/*
 * Checks registerDataSource, which writes a named source into the user's DSN file that ODBCINI
 * names. Each test first deletes that file, so it starts with no sources. readUserIni reads the
 * file back into sections of key/value entries and records a failure for a repeated section or a
 * stray line. Attributes are passed separated by carriage returns. The tests require that the
 * driver line is written first-class, that registering a name again replaces it, and that refused
 * input leaves no file.
 */
#include "OdbcTestSetup.h"

#include "db/Error.h"
#include "db/odbc/DataSource.h"
#include "db/odbc/OdbcDriver.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <odbcinst.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

using testing::HasSubstr;
using testing::Not;

namespace {

using Entries = std::map<std::string, std::string>;
using Sections = std::map<std::string, Entries>;

std::filesystem::path userIni() {
    return std::getenv("ODBCINI");
}

// Strips spaces and tabs from both ends, e.g. "  a b\t" gives "a b"; a blank line gives an empty
// string.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    return first == std::string::npos ? std::string()
                                      : s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The user's DSN file as written; a section that appears twice is a failure.
Sections readUserIni() {
    Sections sections;
    std::ifstream in(userIni());
    Entries* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        line = trimmed(line);
        if (line.empty()) continue;
        if (line.front() == '[') {
            // Drops the first and last characters, so "[BOVANEL_01]" gives "BOVANEL_01".
            const std::string name = line.substr(1, line.size() - 2);
            EXPECT_FALSE(sections.count(name)) << "section [" << name << "] written twice";
            current = &sections[name];
        } else {
            const auto eq = line.find('=');
            // The split is at the first '=', so "Description=a;b=c;{d}" keeps "a;b=c;{d}" as its
            // value.
            EXPECT_TRUE(current && eq != std::string::npos) << "stray line: " << line;
            if (current && eq != std::string::npos)
                (*current)[trimmed(line.substr(0, eq))] = trimmed(line.substr(eq + 1));
        }
    }
    return sections;
}

class DataSourceRegistration : public testing::Test {
protected:
    // With the file gone, readUserIni on a missing file reads no lines and returns no sections.
    void SetUp() override { std::filesystem::remove(userIni()); }
};

}  // namespace

TEST_F(DataSourceRegistration, WritesExactlyTheDriverAndTheGivenEntries) {
    const TempFolder folder;
    const std::string database = (folder.path() / "registered.db").string();
    // Only carriage returns separate entries here, so semicolons stay inside "Ledger; main"
    // without quoting.
    db::odbc::registerDataSource("BOVANEL_01", kSqliteOdbcDriver,
                                 "Database=" + database + "\rStepAPI=1\rDescription=Ledger; main");
    db::odbc::registerDataSource("BOVANEL_02", kFreeTdsDriver,
                                 "Server=127.0.0.1\rPort=1433\rDatabase=HALVERN");
    // With no carriage return this whole text is a single Description entry, braces and '='
    // included.
    db::odbc::registerDataSource("BOVANEL_03", kFreeTdsDriver, "Description=a;b=c;{d}");

    const Sections expected = {
        {"BOVANEL_01",
         {{"Driver", kSqliteOdbcDriver},
          {"Database", database},
          {"StepAPI", "1"},
          {"Description", "Ledger; main"}}},
        {"BOVANEL_02",
         {{"Driver", kFreeTdsDriver}, {"Server", "127.0.0.1"}, {"Port", "1433"}, {"Database", "HALVERN"}}},
        {"BOVANEL_03", {{"Driver", kFreeTdsDriver}, {"Description", "a;b=c;{d}"}}},
    };
    // Comparing whole maps also fails on any extra key or section, but not on entry order.
    EXPECT_EQ(readUserIni(), expected);

    // The driver manager finds the source and opens the database it names.
    db::odbc::OdbcDriver driver;
    // Creating a table forces the file into existence, showing the Database entry was honoured.
    const auto session = driver.connect("DSN=BOVANEL_01", 5);
    session->execute("CREATE TABLE probe (Id bigint)");
    EXPECT_TRUE(std::filesystem::exists(database));
}

TEST_F(DataSourceRegistration, RegisteringAgainReplacesTheWholeSource) {
    db::odbc::registerDataSource("BOVANEL_01", kFreeTdsDriver, "Server=old-host\rDescription=first");
    // The second call omits Description, which must vanish rather than survive from the first.
    db::odbc::registerDataSource("BOVANEL_01", kFreeTdsDriver, "Server=new-host");
    const Sections expected = {{"BOVANEL_01", {{"Driver", kFreeTdsDriver}, {"Server", "new-host"}}}};
    EXPECT_EQ(readUserIni(), expected);
}

TEST_F(DataSourceRegistration, RefusesPasswordsAndMalformedEntriesWritingNothing) {
    // A password under either key, an entry without '=', an empty key, a newline separator and a
    // trailing carriage return must each throw without echoing the password and without creating
    // the file.
    for (const char* attributes : {"Server=host\rPWD=Pw-Ini-771", "password=Pw-Ini-771", "Server", "=host",
                                   "Server=host\nPWD=Pw-Ini-771", "Server=host\r"}) {
        try {
            db::odbc::registerDataSource("BOVANEL_01", kFreeTdsDriver, attributes);
            ADD_FAILURE() << "accepted " << testing::PrintToString(attributes);
        } catch (const db::Error& e) {
            EXPECT_THAT(e.what(), Not(HasSubstr("Pw-Ini-771")));
        }
        EXPECT_FALSE(std::filesystem::exists(userIni())) << testing::PrintToString(attributes);
    }
}

TEST_F(DataSourceRegistration, ReportsTheInstallersMessage) {
    try {
        // Brackets are not allowed in a source name; the installer's own error code must come
        // through as the native code.
        db::odbc::registerDataSource("BOVANEL[01]", kFreeTdsDriver, "Server=host");
        ADD_FAILURE() << "an invalid name was accepted";
    } catch (const db::Error& e) {
        EXPECT_STRNE(e.what(), "");
        EXPECT_EQ(e.nativeCode(), ODBC_ERROR_INVALID_DSN);
    }
}
