// The database layer's backend suite, run against the embedded server.
#include "db/BackendSuite.h"
#include "db/ConnectString.h"
#include "server/EmbeddedServer.h"
#include "support/TempFolder.h"

namespace {

// Supplies BackendSuite with the embedded server: a fresh temporary folder per backend, its
// databases created, and the column types the suite's tables use.
class EmbeddedBackend : public Backend {
public:
    EmbeddedBackend() { server::createDatabases(folder_.path()); }

    db::Driver& driver() override { return driver_; }
    std::string connectString() const override { return "DSN=BOVANEL_03;Database=VESK_UTIL"; }
    // db::quoteAttribute keeps any characters of the password inside the PWD attribute. The
    // connection is then refused because of its unknown database.
    std::string refusedConnectString(const std::string& password) const override {
        return "DSN=BOVANEL_03;Database=NO_SUCH_DB;PWD=" + db::quoteAttribute(password);
    }
    ColumnShape column(ColumnKind kind) const override {
        switch (kind) {
            case ColumnKind::Integer: return {"BIGINT", db::Type::Integer};
            case ColumnKind::Money: return {"MONEY", db::Type::Decimal};
            case ColumnKind::Float: return {"FLOAT", db::Type::Float};
            case ColumnKind::ShortText: return {"VARCHAR(40)", db::Type::Text};
            case ColumnKind::LongText: return {"TEXT", db::Type::Text};
            case ColumnKind::Date: return {"DATE", db::Type::Date};
            case ColumnKind::DateTime: return {"DATETIME", db::Type::DateTime};
        }
        // Reached only for a value outside the listed kinds, giving an empty shape.
        return {};
    }
    bool exactMoneySums() const override { return true; }
    std::string qualifiedName(const std::string& object) const override { return "VESK_UTIL.dbo." + object; }

private:
    TempFolder folder_;
    // Declared after folder_, so the folder exists when the driver is built from its path. The
    // databases themselves are created later, in the constructor body.
    server::EmbeddedDriver driver_{folder_.path()};
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Embedded, BackendSuite,
                         testing::Values(BackendFactory{"Embedded",
                                                        [] { return std::make_unique<EmbeddedBackend>(); }}),
                         backendName);
