#pragma once

#include "db/Database.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The module Common: start-up, the four connections, and the procedures that several windows
// share.
namespace common {

inline constexpr std::string_view DsnBaseName = "BOVANEL";
inline constexpr std::string_view SourceDbName = "HALVERN";
inline constexpr std::string_view LedgerDbName = "ARVELINE";
inline constexpr std::string_view UtilityDbName = "VESK_UTIL";

// Process-wide values, set once at start-up and only read afterwards.
struct Globals {
    std::string AppFolder;
    std::string ServerName;
    std::string SourceDsn, LedgerDsn, UtilityDsn;
    std::string SourceDsnDescription, LedgerDsnDescription, UtilityDsnDescription;
    std::string UserId;
    std::string UserPassword;
    // The locale the server's settings name for numbers and amounts; empty when none.
    std::string LocaleSetting;

    std::unique_ptr<db::Driver> driver;  // SQL Server over ODBC, or the embedded server
    std::unique_ptr<db::Connection> UtilityConnection;
    std::unique_ptr<db::Database> SourceDb, LedgerDb, UtilityDb;
};
Globals& globals();

// The open handles; each throws db::Error once closed.
db::Database& SourceDb();
db::Database& LedgerDb();
db::Database& UtilityDb();
db::Connection& UtilityConnection();

// Steps of start-up up to the main window: the command line is the server name, the
// environment gives the credentials, then the utility connection opens and SetupOdbc runs.
// Returns false when SetupOdbc failed (it has shown its box); a failure of the utility
// connection passes to the caller.
bool StartUp(const std::string& commandLine, const std::string& appFolder);

// Registers the three data sources (none for the embedded server) and opens the three handles.
// A failure shows its text followed by "ODBC Setup Error" and returns false.
bool SetupOdbc();
void CloseDatabases();

// The strings of start-up, each value quoted only where it could change an attribute.
std::string UtilityConnectionString(const Globals& g);
std::string DsnAttributes(const std::string& description, const std::string& server,
                          std::string_view database);
std::string DatabaseConnect(const std::string& dsn, const Globals& g, std::string_view database);

bool ConfirmAction(const QString& prompt);
std::int32_t CountRecords(db::Database& database, const std::string& statement);
void SwitchGroupItems(std::int16_t mode, std::int16_t recordId, const std::string& recordLocator);

// Solomon batches. Each asks the server whether a batch of its kind may be created, confirms, and
// creates it; it returns the message for its caller to show. A failure shows the kind's error box
// and returns "Batch Will Not Be Created".
QString CreatePOBatch();
QString CreateEISBatch();
QString CreateGLJBatch();
// Re-synchronises the AP distribution with Solomon after confirmation; a failure passes to the
// caller.
void ResyncAPDistribution();

// A value read as a 32-bit integer after its text is put behind the digit "0": null reads as 0,
// 12 as 12; text that is then no number (a negative, a word) throws db::Error.
std::int32_t ZeroPrefixedLong(const db::Value& value);

}  // namespace common
