/*
 * Each test gets a fresh embedded server in a temporary folder, with its utility database opened
 * through the embedded driver and three auto-batches in it: two with status C and one with status
 * O, spread over three months. batchList() reads the list view sorted by Batch_Id descending, so
 * 000103 comes first.
 */
#pragma once

#include "db/Database.h"
#include "server/EmbeddedServer.h"
#include "server/Schema.h"
#include "support/TempFolder.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A small embedded server whose auto-batch list the tests bind to, newest batch first.
class BatchListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixes the default locale so that dates and grouped numbers come out the same on any
        // machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        server::createDatabases(folder.path());
        utility = db::Database::open(driver, "ODBC;DSN=BOVANEL_03;Database=VESK_UTIL");
        addBatch("000101", "PO", "PO charge entry from AP", "2025-04-20 14:00:00", 'C');
        addBatch("000102", "EIS", "EIS charge entry from AP", "2025-05-20 14:00:00", 'C');
        addBatch("000103", "PO", "PO charge entry from AP", "2025-06-20 14:00:00", 'O');
    }

    void addBatch(const std::string& id, const std::string& kind, const std::string& description,
                  const std::string& createdOn, char status) {
        utility->execute("INSERT INTO AutoBatch (Batch_Id, Kind, Descr, CreatedOn, Status) VALUES ('" + id +
                         "', '" + kind + "', '" + description + "', '" + createdOn + "', '" + status + "')");
    }

    db::RecordSet batchList() {
        return utility->openRecordSet("SELECT * FROM VW_AutoBatchList ORDER BY Batch_Id DESC");
    }

    // The driver is built from folder's path, so folder must be declared first; members are
    // destroyed in reverse order, so utility closes before the driver and the folder go.
    TempFolder folder;
    server::EmbeddedDriver driver{folder.path()};
    std::unique_ptr<db::Database> utility;
};
