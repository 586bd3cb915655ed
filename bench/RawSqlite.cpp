/*
 * Reads and writes a server database file directly through SQLite's C API, so that the benchmarks
 * can run the application's statements outside it. The connection gets the server's connection
 * settings, its text collation and functions, and the views of one database as temporary views.
 * The reading methods step through every row and add the values they read into a running sum kept
 * in sink_. The other methods write rows out as lines or as quoted text, count raw bytes, or run
 * one statement over many parameter rows. The three invoice-choice statements are prepared on
 * first use and kept until destruction.
 */
#include "RawSqlite.h"

#include "server/Collation.h"
#include "server/EmbeddedServer.h"
#include "server/Functions.h"
#include "server/Schema.h"
#include "server/utility/Utility.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace bench {

RawSqlite::RawSqlite(const std::filesystem::path& folder, server::DatabaseId id) {
    // The file is opened read-write without SQLITE_OPEN_CREATE, so a missing server file makes
    // this throw instead of creating an empty database.
    if (sqlite3_open_v2(server::serverFile(folder).c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
    exec(server::kConnectionSettings);
    // The same comparisons of text as the server's.
    server::registerCollation(db_);
    server::registerFunctions(db_);
    // Temporary views live only on this connection, so the file's schema stays unchanged and the
    // views disappear on close.
    for (const server::ViewDef& v : server::schemaOf(id).views)
        exec("CREATE TEMP VIEW " + v.name + " AS " + v.select);
}

RawSqlite::~RawSqlite() {
    // These statements stay null until prepareInvoiceChoices first runs, and finalizing a null
    // statement does nothing.
    for (sqlite3_stmt* s : {clearChoices_, fillChoices_, readChoices_}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

void RawSqlite::exec(const std::string& sql) {
    // sqlite3_exec runs each statement of a semicolon-separated string in turn and stops at the
    // first error.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
}

sqlite3_stmt* RawSqlite::prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
    return s;
}

// Returns the first column of the first row as text, or an empty string when there is no row or
// that value is NULL.
std::string RawSqlite::firstValue(const std::string& sql) {
    sqlite3_stmt* s = prepare(sql);
    std::string value;
    if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return value;
}

void RawSqlite::readAll(const std::string& sql) {
    sqlite3_stmt* s = prepare(sql);
    readRows(s);
    sqlite3_finalize(s);
}

// Integers are added as they are, floats are truncated, text adds its byte length plus its first
// byte, and NULLs and blobs add nothing. For example, the row (3, 'ab') adds 3 + 2 + 97 = 102. The
// caller owns the statement, which is neither reset nor finalized here.
void RawSqlite::readRows(sqlite3_stmt* s) {
    const int n = sqlite3_column_count(s);
    std::uint64_t sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER: sum += static_cast<std::uint64_t>(sqlite3_column_int64(s, c)); break;
                case SQLITE_FLOAT: sum += static_cast<std::uint64_t>(sqlite3_column_double(s, c)); break;
                case SQLITE_TEXT: {
                    const unsigned char* t = sqlite3_column_text(s, c);
                    sum += static_cast<std::uint64_t>(sqlite3_column_bytes(s, c)) + (t ? t[0] : 0);
                    break;
                }
                default: break;
            }
        }
    }
    sink_ = sink_ + sum;
}

void RawSqlite::writeLines(const std::string& sql, const std::filesystem::path& file) {
    // The unique_ptr closes the file on every way out, including when prepare throws.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(file.c_str(), "wb"), &std::fclose);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    sqlite3_stmt* s = prepare(sql);
    const int n = sqlite3_column_count(s);
    std::string line;
    while (sqlite3_step(s) == SQLITE_ROW) {
        line.clear();
        for (int c = 0; c < n; ++c) {
            if (c > 0) line += '\t';
            // A NULL column leaves an empty field between its tabs.
            if (const unsigned char* t = sqlite3_column_text(s, c))
                line.append(reinterpret_cast<const char*>(t),
                            static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out.get());
    }
    sqlite3_finalize(s);
}

// Numbers count 8 bytes, NULLs count 0, and text and blobs count their length. For example, the
// row (1, NULL, 'abc') gives 11.
std::size_t RawSqlite::rawBytes(const std::string& sql) {
    sqlite3_stmt* s = prepare(sql);
    const int n = sqlite3_column_count(s);
    std::size_t bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                case SQLITE_FLOAT: bytes += 8; break;
                case SQLITE_NULL: break;
                default:
                    // Calling sqlite3_column_text first makes the following byte count the length
                    // of the value's UTF-8 text.
                    sqlite3_column_text(s, c);
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, c));
            }
        }
    }
    sqlite3_finalize(s);
    return bytes;
}

std::size_t RawSqlite::writeText(const std::string& sql, const std::vector<std::string>& headings,
                                 char separator, const char* lineEnd, std::string& out,
                                 const std::function<void(std::string&)>& drain) {
    // The list ends in a NUL because strpbrk needs a terminated set of characters.
    const char specials[] = {separator, '"', '\r', '\n', '\0'};
    // A field holding the separator, a quote, CR or LF is wrapped in quotes with each inner quote
    // doubled, so a"b becomes "a""b".
    const auto field = [&](const char* text, std::size_t length) {
        if (std::strpbrk(text, specials) == nullptr) {
            out.append(text, length);
            return;
        }
        out += '"';
        for (std::size_t i = 0; i < length; ++i) {
            if (text[i] == '"') out += '"';
            out += text[i];
        }
        out += '"';
    };
    for (std::size_t i = 0; i < headings.size(); ++i) {
        if (i > 0) out += separator;
        field(headings[i].c_str(), headings[i].size());
    }
    out += lineEnd;
    sqlite3_stmt* s = prepare(sql);
    const int n = sqlite3_column_count(s);
    std::size_t rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            if (c > 0) out += separator;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            // A NULL column writes nothing, which gives an empty field.
            if (text) field(text, static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
        }
        out += lineEnd;
        ++rows;
        // drain is handed out each time it reaches 256 KiB and once more after the last row.
        // Without drain, the whole text builds up in out. The returned count leaves out the
        // heading line.
        if (drain && out.size() >= 256 * 1024) drain(out);
    }
    sqlite3_finalize(s);
    if (drain) drain(out);
    return rows;
}

// BEGIN IMMEDIATE takes the write lock before the first row. Values bind by position from ?1, as
// NULL, as an integer, or otherwise as text. SQLITE_STATIC is enough here because each row's
// strings outlive its step.
void RawSqlite::runInOneTransaction(const std::string& sql, const db::ParameterRows& rows) {
    sqlite3_stmt* s = prepare(sql);
    exec("BEGIN IMMEDIATE");
    for (const std::vector<db::Value>& values : rows) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            const int at = static_cast<int>(i + 1);
            const db::Value& v = values[i];
            if (v.isNull())
                sqlite3_bind_null(s, at);
            else if (v.type() == db::Type::Integer)
                sqlite3_bind_int64(s, at, v.integer());
            else
                sqlite3_bind_text(s, at, v.text().c_str(), static_cast<int>(v.text().size()), SQLITE_STATIC);
        }
        if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        // Resetting keeps the bindings, so the next row overwrites them position by position.
        sqlite3_reset(s);
    }
    exec("COMMIT");
    sqlite3_finalize(s);
}

void RawSqlite::prepareInvoiceChoices(const std::string& project, const std::string& vendor) {
    // The three statements are prepared once, on the first call, and reused on every later call.
    if (!clearChoices_) {
        const auto& statements = server::utility::invoiceChoiceStatements();
        clearChoices_ = prepare(statements[0]);
        fillChoices_ = prepare(statements[1]);
        readChoices_ = prepare("SELECT * FROM InvoiceChoice");
    }
    // Clearing and filling run in one write transaction, and the reading happens after COMMIT.
    exec("BEGIN IMMEDIATE");
    if (sqlite3_step(clearChoices_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(clearChoices_);
    // A length of -1 makes SQLite read up to the terminating NUL, and the strings stay valid until
    // the step below.
    sqlite3_bind_text(fillChoices_, 1, project.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(fillChoices_, 2, vendor.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(fillChoices_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_reset(fillChoices_);
    exec("COMMIT");
    readRows(readChoices_);
    // The read statement is reset so that the next call can step it from its first row again.
    sqlite3_reset(readChoices_);
}

}  // namespace bench
