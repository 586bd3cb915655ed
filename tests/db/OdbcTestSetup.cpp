#include "OdbcTestSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

bool inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path p = path.lexically_normal();
    const std::filesystem::path f = folder.lexically_normal();
    return !f.empty() && std::mismatch(f.begin(), f.end(), p.begin(), p.end()).first == f.end();
}

// Runs before the first ODBC call: unixODBC reads ODBCSYSINI once, at first use.
class OdbcIniFiles : public testing::Environment {
public:
    void SetUp() override {
        const std::filesystem::path home = variable("BOVANEL_TEST_HOME");
        ASSERT_FALSE(home.empty())
            << "run through CTest, which gives each program its own HOME and ini folder";
        ASSERT_TRUE(inside(variable("ODBCINI"), home)) << "ODBCINI must point into the test's own folder";
        ASSERT_TRUE(inside(variable("ODBCSYSINI"), home))
            << "ODBCSYSINI must point into the test's own folder";
        std::ofstream ini(variable("ODBCSYSINI") / "odbcinst.ini", std::ios::trunc);
        ini << '[' << kSqliteOdbcDriver << "]\nDriver=" << BOVANEL_SQLITE_ODBC_DRIVER << "\n\n"
            << '[' << kFreeTdsDriver << "]\nDriver=" << BOVANEL_FREETDS_ODBC_DRIVER << '\n';
        ASSERT_TRUE(ini.good());
        // The SQLite ODBC driver has no wide entry points, so unixODBC hands it statement text in
        // the locale's character set, as it would in the application once Qt has set the locale.
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }
};

[[maybe_unused]] testing::Environment* const odbcIniFiles =
    testing::AddGlobalTestEnvironment(new OdbcIniFiles);

}  // namespace
