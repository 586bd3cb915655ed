/*
 * Registers a user ODBC data source by splitting the carriage-return-separated attribute text into
 * checked KEY=value entries and then writing them through the ODBC installer. On Windows this is
 * one SQLConfigDataSourceW call with a NUL-separated list; elsewhere the DSN and each entry are
 * written to odbc.ini while the config mode points at the user file. An installer failure collects
 * up to eight installer error records into one db::Error.
 */
#include "db/odbc/DataSource.h"

#include "db/Error.h"
#include "db/Names.h"
#include "db/odbc/OdbcApi.h"

#include <odbcinst.h>

#include <string_view>
#include <vector>

#ifdef _WIN32
#include "db/odbc/Utf16.h"

#include <algorithm>
#endif

namespace db::odbc {
namespace {

struct Entry {
    std::string key;
    std::string value;
};

// Empty text gives no entries, but an empty segment, such as the one after a trailing carriage
// return, throws for lacking '='. A key with an empty value is kept.
std::vector<Entry> parseEntries(std::string_view attributes) {
    std::vector<Entry> entries;
    if (attributes.empty()) return entries;
    for (std::size_t start = 0;;) {
        const std::size_t end = attributes.find('\r', start);
        const std::string_view entry = attributes.substr(start, end - start);
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos || eq == 0)
            throw Error("a data source attribute must have the form KEY=value");
        const std::string key(entry.substr(0, eq));
        const std::string folded = foldCase(key);
        if (folded == "pwd" || folded == "password") throw Error("a data source never stores a password");
        // A line break would start another entry, or another section, in the ini file.
        if (entry.find_first_of(std::string_view("\n\0", 2)) != std::string_view::npos)
            throw Error("a data source attribute cannot hold a line break");
        entries.push_back({key, std::string(entry.substr(eq + 1))});
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return entries;
}

// Error records are read from 1 upward until one fails or eight have been read, and they are
// joined with line breaks. Only the first record's code travels with the error.
[[noreturn]] void throwInstallerError(std::string_view call) {
    std::string text;
    long firstCode = 0;
    for (WORD record = 1; record <= 8; ++record) {
        DWORD code = 0;
        WORD length = 0;
#ifdef _WIN32
        SQLWCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
        if (!succeeded(SQLInstallerErrorW(record, &code, message, SQL_MAX_MESSAGE_LENGTH, &length))) break;
        // The length is clamped because it can report more than the buffer holds.
        const std::string line = toUtf8(message, std::min<std::size_t>(length, SQL_MAX_MESSAGE_LENGTH - 1));
#else
        char message[SQL_MAX_MESSAGE_LENGTH] = {};
        if (!succeeded(SQLInstallerError(record, &code, message, SQL_MAX_MESSAGE_LENGTH, &length))) break;
        const std::string line(message);
#endif
        if (record == 1) {
            firstCode = static_cast<long>(code);
        } else {
            text += '\n';
        }
        text += line;
    }
    // With no records, the name of the failing call still gives the error some text.
    if (text.empty()) text = std::string(call) + " failed";
    throw Error(text, {}, firstCode);
}

#ifdef _WIN32

void addDataSource(const std::string& dsn, const std::string& driver, const std::vector<Entry>& entries) {
    // The DSN entry leads the list, and each entry ends with a NUL.
    std::string list = "DSN=" + dsn;
    list += '\0';
    for (const Entry& e : entries) {
        list += e.key + '=' + e.value;
        list += '\0';
    }
    // toWide adds the second NUL that ends the list.
    const WideText wideList = toWide(list);
    const WideText wideDriver = toWide(driver);
    if (!SQLConfigDataSourceW(nullptr, ODBC_ADD_DSN, wideDriver.data(), wideList.data()))
        throwInstallerError("SQLConfigDataSource");
}

#else

// Points the installer at the user's file for the duration, whatever happens.
class UserDsnMode {
public:
    UserDsnMode() {
        if (!SQLSetConfigMode(ODBC_USER_DSN)) throwInstallerError("SQLSetConfigMode");
    }
    UserDsnMode(const UserDsnMode&) = delete;
    UserDsnMode& operator=(const UserDsnMode&) = delete;
    // The destructor restores both-DSN mode even when a write throws midway.
    ~UserDsnMode() { SQLSetConfigMode(ODBC_BOTH_DSN); }
};

// Debian's FreeTDS ships no setup library, so SQLConfigDataSource cannot serve here.
void addDataSource(const std::string& dsn, const std::string& driver, const std::vector<Entry>& entries) {
    const UserDsnMode mode;
    // The DSN's section and driver are written first, then each entry under that section.
    if (!SQLWriteDSNToIni(dsn.c_str(), driver.c_str())) throwInstallerError("SQLWriteDSNToIni");
    for (const Entry& e : entries)
        if (!SQLWritePrivateProfileString(dsn.c_str(), e.key.c_str(), e.value.c_str(), "odbc.ini"))
            throwInstallerError("SQLWritePrivateProfileString");
}

#endif

}  // namespace

void registerDataSource(const std::string& dsn, const std::string& driver, const std::string& attributes) {
    // Every entry is parsed and checked before anything reaches the installer, so a bad entry
    // leaves the configuration untouched.
    addDataSource(dsn, driver, parseEntries(attributes));
}

}  // namespace db::odbc
