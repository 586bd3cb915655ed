#pragma once

#include "db/Session.h"
#include "server/Names.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// The floor: the server's file opened with SQLite's C API alone, and the views of one database
// created as the server creates them.
class RawSqlite {
public:
    RawSqlite(const std::filesystem::path& folder, server::DatabaseId id);
    ~RawSqlite();
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    // Runs statements that return no rows.
    void exec(const std::string& sql);
    // The first value of the first row, as text.
    std::string firstValue(const std::string& sql);
    // Reads every value of every row with the typed column calls.
    void readAll(const std::string& sql);
    // Writes each row as one line of text into the file: its values as SQLite's text, separated
    // by tabs.
    void writeLines(const std::string& sql, const std::filesystem::path& file);
    // The bytes of the values as SQLite hands them over: text and blobs their length, numbers 8.
    std::size_t rawBytes(const std::string& sql);

    // Writes the rows as delimited text: each value as sqlite3_column_text gives it (null as
    // nothing), quoted where it holds the separator, a quote or a line break, after a line of
    // `headings`. The text gathers in `out`; `drain`, when given, takes it whenever it passes a
    // block. Returns the rows written.
    std::size_t writeText(const std::string& sql, const std::vector<std::string>& headings, char separator,
                          const char* lineEnd, std::string& out,
                          const std::function<void(std::string&)>& drain = {});
    // One prepared statement run for each row of values (integers, texts and nulls), all in one
    // transaction.
    void runInOneTransaction(const std::string& sql, const db::ParameterRows& rows);

    // SPBV_GetInvoiceMapping's statements for the project and vendor in one transaction, as the
    // server runs them, then every value of the choices read; each statement prepared once for
    // all calls.
    void prepareInvoiceChoices(const std::string& project, const std::string& vendor);

private:
    sqlite3_stmt* prepare(const std::string& sql);
    void readRows(sqlite3_stmt* s);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* clearChoices_ = nullptr;
    sqlite3_stmt* fillChoices_ = nullptr;
    sqlite3_stmt* readChoices_ = nullptr;
    volatile std::uint64_t sink_ = 0;
};

}  // namespace bench
