#include "common/Common.h"
#include "common/StartingUp.h"

#include "common/Period.h"

#include "db/ConnectString.h"
#include "db/Error.h"
#include "db/odbc/DataSource.h"
#include "db/odbc/OdbcDriver.h"
#include "server/EmbeddedServer.h"
#include "server/Names.h"
#include "ui/Dialogs.h"

#include <cstdlib>
#include <exception>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace common {
namespace {

constexpr char kAttributeSeparator = '\r';

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string text(std::string_view s) {
    return std::string(s);
}

// A line break in a value would start another entry of the data source.
void requireOneLine(const std::string& value) {
    if (value.find_first_of("\r\n") != std::string::npos)
        throw db::Error("The server name holds a line break.");
}

}  // namespace

Globals& globals() {
    static Globals g;
    return g;
}

namespace {

template <class Handle>
Handle& openHandle(const std::unique_ptr<Handle>& handle, const char* name) {
    if (!handle) throw db::Error(std::string("Object variable not set: ") + name);
    return *handle;
}

}  // namespace

db::Database& SourceDb() {
    return openHandle(globals().SourceDb, "SourceDb");
}
db::Database& LedgerDb() {
    return openHandle(globals().LedgerDb, "LedgerDb");
}
db::Database& UtilityDb() {
    return openHandle(globals().UtilityDb, "UtilityDb");
}
db::Connection& UtilityConnection() {
    return openHandle(globals().UtilityConnection, "UtilityConnection");
}

std::string UtilityConnectionString(const Globals& g) {
    return "Driver={SQL Server};Database=VESK_UTIL;Server=" + db::quoteAttribute(g.ServerName) + ";" +
           "UID=" + db::quoteAttribute(g.UserId) + ";" + "PWD=" + db::quoteAttribute(g.UserPassword) +
           ";QueryTimeout=0";
}

std::string DsnAttributes(const std::string& description, const std::string& server,
                          std::string_view database) {
    const std::string entries[] = {
        "Description=" + description, "OemToAnsi=No",         "Server=" + server,
        "Trusted_Connection=",        "UseProcForPrepare=No", "Database=" + text(database)};
    std::string out;
    for (const std::string& e : entries) {
        if (!out.empty()) out += kAttributeSeparator;
        out += e;
    }
    return out;
}

std::string DatabaseConnect(const std::string& dsn, const Globals& g, std::string_view database) {
    return "ODBC;DSN=" + dsn + ";UID=" + db::quoteAttribute(g.UserId) +
           ";PWD=" + db::quoteAttribute(g.UserPassword) + ";Database=" + text(database) + ";LoginTimeout=0";
}

// What the utility connection and SetupOdbc did, without showing anything: start-up may run off
// the GUI thread.
struct StartUpOutcome {
    std::exception_ptr connectionFailure;
    std::optional<std::string> setupFailure;
};

namespace {

// Registers the data sources and opens the three handles; a failure is returned as its text.
std::optional<std::string> openDataSources() {
    Globals& g = globals();
    try {
        const struct {
            const std::string& dsn;
            const std::string& description;
            std::string_view database;
            std::unique_ptr<db::Database>& handle;
        } sources[] = {{g.SourceDsn, g.SourceDsnDescription, SourceDbName, g.SourceDb},
                       {g.LedgerDsn, g.LedgerDsnDescription, LedgerDbName, g.LedgerDb},
                       {g.UtilityDsn, g.UtilityDsnDescription, UtilityDbName, g.UtilityDb}};
        const bool embedded = server::embeddedFolder(g.ServerName).has_value();
        // The embedded server needs no data sources: its driver reaches the folder directly.
        if (!embedded) {
            requireOneLine(g.ServerName);
            for (const auto& s : sources)
                db::odbc::registerDataSource(s.dsn, "SQL Server",
                                             DsnAttributes(s.description, g.ServerName, s.database));
        }
        // An opening on SQL Server waits mostly for its server's answer: they run side by side.
        // The embedded server's are work of this process's own, which threads would only share
        // out among the same cores.
        const auto launch = embedded ? std::launch::deferred : std::launch::async;
        std::vector<std::future<std::unique_ptr<db::Database>>> opening;
        for (const auto& s : sources)
            opening.push_back(std::async(launch, [&g, &s] {
                return db::Database::open(*g.driver, DatabaseConnect(s.dsn, g, s.database));
            }));
        for (std::size_t i = 0; i < opening.size(); ++i) sources[i].handle = opening[i].get();
        for (const auto& s : sources) s.handle->setQueryTimeout(0);
        return std::nullopt;
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The locale named by the row 'Locale' of the server's settings table ServerSetting, if the server
// has one: a customer's SQL Server needs none. A setting that cannot be read leaves the
// organisation's usual format, and says why on the standard error.
std::string localeSetting(db::Connection& utility) {
    try {
        const db::RecordSet rs = utility.execute("SELECT Value FROM ServerSetting WHERE Name = 'Locale'");
        if (rs.rowCount() > 0 && !rs.isNull(0, 0)) return rs.value(0, 0).toString();
    } catch (const db::Error& e) {
        if (e.sqlState() != "42S02")
            std::cerr << "bovanel: the server's setting Locale: " << e.what() << std::endl;
    }
    return {};
}

StartUpOutcome openConnections(const std::string& commandLine, const std::string& appFolder) {
    Globals& g = globals();
    g.AppFolder = appFolder;
    g.ServerName = TrimBlanks(QString::fromStdString(commandLine)).toStdString();
    g.SourceDsn = text(DsnBaseName) + "_01";
    g.SourceDsnDescription = "HALVERN " + g.SourceDsn;
    g.LedgerDsn = text(DsnBaseName) + "_02";
    g.LedgerDsnDescription = "HALVERN " + g.LedgerDsn;
    g.UtilityDsn = text(DsnBaseName) + "_03";
    g.UtilityDsnDescription = "HALVERN " + g.UtilityDsn;
    g.UserId = environment("BovanelID");
    g.UserPassword = environment("BovanelPWD");

    StartUpOutcome opened;
    try {
        if (const auto folder = server::embeddedFolder(g.ServerName))
            g.driver = std::make_unique<server::EmbeddedDriver>(*folder);
        else
            g.driver = std::make_unique<db::odbc::OdbcDriver>();

        g.UtilityConnection = std::make_unique<db::Connection>(*g.driver);
        g.UtilityConnection->setConnectionString(UtilityConnectionString(g));
        g.UtilityConnection->setCommandTimeout(0);
        g.UtilityConnection->setConnectionTimeout(0);
        g.UtilityConnection->open();
        g.LocaleSetting = localeSetting(*g.UtilityConnection);
    } catch (...) {
        opened.connectionFailure = std::current_exception();
        return opened;
    }
    opened.setupFailure = openDataSources();
    return opened;
}

// SetupOdbc's box for its failure.
bool shown(const std::optional<std::string>& setupFailure) {
    if (!setupFailure) return true;
    ui::inform(QString::fromUtf8(*setupFailure) + "ODBC Setup Error", QString());
    return false;
}

bool finished(const StartUpOutcome& opened) {
    if (opened.connectionFailure) std::rethrow_exception(opened.connectionFailure);
    return shown(opened.setupFailure);
}

}  // namespace

bool StartUp(const std::string& commandLine, const std::string& appFolder) {
    return finished(openConnections(commandLine, appFolder));
}

StartingUp::StartingUp(const std::string& commandLine, const std::string& appFolder)
    : outcome_(std::async(std::launch::async, [commandLine, appFolder] {
          return std::make_unique<StartUpOutcome>(openConnections(commandLine, appFolder));
      })) {}

StartingUp::~StartingUp() = default;

bool StartingUp::finish() {
    return finished(*outcome_.get());
}

bool SetupOdbc() {
    return shown(openDataSources());
}

void CloseDatabases() {
    Globals& g = globals();
    for (auto* handle : {&g.SourceDb, &g.LedgerDb, &g.UtilityDb})
        if (*handle) (*handle)->close();
    for (auto* handle : {&g.SourceDb, &g.LedgerDb, &g.UtilityDb}) handle->reset();
}

}  // namespace common
