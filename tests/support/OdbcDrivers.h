#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The test's private ODBC folders (set by CTest): the driver list lives in $ODBCSYSINI and the
// user's data sources in $ODBCINI.
inline void installSqlServerDriver(const std::string& library) {
    std::ofstream(std::filesystem::path(std::getenv("ODBCSYSINI")) / "odbcinst.ini")
        << "[SQL Server]\nDescription=driver under test\nDriver=" << library << "\n";
}

inline std::string userDataSources() {
    std::ifstream in(std::getenv("ODBCINI"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
