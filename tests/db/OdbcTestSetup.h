#pragma once

// Driver names that the test programs' own odbcinst.ini defines (OdbcTestSetup.cpp).
inline constexpr const char* kSqliteOdbcDriver = "Bovanel SQLite3";
inline constexpr const char* kFreeTdsDriver = "Bovanel FreeTDS";
