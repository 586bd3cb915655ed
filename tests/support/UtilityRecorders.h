#pragma once

#include "common/Common.h"
#include "support/RecordingDriver.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The process's utility database and utility connection opened again, each through its own
// recorder over a driver, so that a window test reads what was sent on each.
class UtilityRecorders {
public:
    // Replaces both handles; what was recorded so far is dropped.
    void recordOver(db::Driver& driver) {
        common::Globals& g = common::globals();
        database_ = std::make_unique<RecordingDriver>(driver);
        connection_ = std::make_unique<RecordingDriver>(driver);
        g.UtilityDb = db::Database::open(*database_, common::UtilityDb().connect());
        auto connection = std::make_unique<db::Connection>(*connection_);
        connection->setConnectionString(common::UtilityConnection().connectionString());
        connection->open();
        g.UtilityConnection = std::move(connection);
    }

    // What was sent on each since the last call.
    std::vector<std::string> sentOnDatabase() { return std::exchange(database_->statements, {}); }
    std::vector<std::string> sentOnConnection() { return std::exchange(connection_->statements, {}); }
    // The runs of statements prepared on the database since the last call.
    std::vector<RecordingDriver::Execution> runOnDatabase() {
        return std::exchange(database_->executions, {});
    }
    // The rows of each batch run on the database since the last call.
    std::vector<std::size_t> batchesOnDatabase() { return std::exchange(database_->batches, {}); }

private:
    std::unique_ptr<RecordingDriver> database_, connection_;
};
