#pragma once

#include "common/Common.h"
#include "server/EmbeddedServer.h"
#include "server/Schema.h"
#include "status/frmStatus.h"
#include "support/ScriptedDialogs.h"
#include "support/ServerRows.h"
#include "support/TempFolder.h"
#include "support/UtilityRecorders.h"
#include "support/WindowSystem.h"
#include "ui/DataControl.h"
#include "ui/DropDown.h"
#include "ui/GridView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A box as a test expects it: its prompt and its title.
struct ExpectedBox {
    std::string prompt;
    std::string title;
};

// The status window on a small embedded server: AP records at each stage, a closed PO batch and
// an open EIS batch. Statements the window sends on the utility database and the utility
// connection are recorded.
class StatusWindow : public ::testing::Test {
protected:
    void SetUp() override {
        server::createDatabases(folder.path());
        serverExecute(
            "INSERT INTO APDist (RecordID, Vendor, Project, Invoice, Clean_Invoice, SumAmount, PO, Item, "
            "Mark) VALUES "
            "(1, 'AP1', '24-101', 'INV-1', 'INV-1', 125, 'PO-1', '', 'P'),"
            "(2, 'AP1', '24-101', 'INV-2', 'INV-2', 50, 'PO-2', '', 'P'),"
            "(3, 'AP1', '24-102', 'INV-3', 'INV-3', 99, 'PO-3', 'ITEM-7', 'E'),"
            "(4, 'AP2', '24-103', 'INV-4', 'INV-4', 1, '', '', '')");
        serverExecute(
            "INSERT INTO AutoBatch (Batch_Id, Kind, Descr, CreatedOn, Status, Details) VALUES "
            "('000101', 'PO', 'PO charge entry from AP', '2025-04-20 14:00:00', 'C', 3),"
            "('000102', 'EIS', 'EIS charge entry from AP', '2025-05-20 14:00:00', 'O', 1)");
        ASSERT_TRUE(common::StartUp("sqlite:" + folder.path().string(), folder.path().string()));
        recordUtilityCalls(embedded);
        open();
    }

    void TearDown() override {
        window.reset();
        common::CloseDatabases();
        common::globals().UtilityConnection.reset();
    }

    // The utility database and connection, each through a recorder over the driver.
    void recordUtilityCalls(db::Driver& driver) { recorders.recordOver(driver); }

    void open() {
        window = std::make_unique<frmStatus>();
        new QAbstractItemModelTester(list()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                     window.get());
        window->Load();
        window->show();
        ASSERT_TRUE(windowsystem::ready(*window));
        QApplication::processEvents();
    }

    // A statement of another clerk, straight to the server.
    void serverExecute(const std::string& sql) {
        server::EmbeddedSession(folder.path(), server::DatabaseId::Utility).execute(sql);
    }
    std::vector<std::string> serverRows(const std::string& sql) { return ::serverRows(folder.path(), sql); }

    // "name=value" of each figure, as the server has them and as the window shows them.
    std::vector<std::string> serverFigures() {
        const db::RecordSet rs = server::EmbeddedSession(folder.path(), server::DatabaseId::Utility)
                                     .query("SELECT * FROM VW_APDistStatus");
        std::vector<std::string> out;
        for (std::size_t i = 0; i < 9; ++i) out.push_back(rs.field(i).name + "=" + rs.value(0, i).toString());
        return out;
    }
    std::vector<std::string> shownFigures() const {
        std::vector<std::string> out;
        for (int i = 0; i < 9; ++i)
            out.push_back((window->LblStatus[i]->text() + "=" + window->TxtStatus[i]->text()).toStdString());
        return out;
    }

    ui::GridView* list() const { return window->BatchListDrop->listView(); }
    // The batches the drop-down lists, with the state the list's records hold.
    std::vector<std::string> listedBatches() const {
        std::vector<std::string> out;
        const ui::DataControl& data = *window->BatchListData;
        if (!data.hasRecordSet()) return out;
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            out.push_back(list()->model()->index(r, 0).data().toString().toStdString() + "|" +
                          data.field(static_cast<unsigned>(r), "Status").toString());
        return out;
    }

    // What the window sent on the utility database and on the utility connection since the last call.
    std::vector<std::string> sentOnDatabase() { return recorders.sentOnDatabase(); }
    std::vector<std::string> sentOnConnection() { return recorders.sentOnConnection(); }

    TempFolder folder;
    ScriptedDialogs dialogs;
    server::EmbeddedDriver embedded{folder.path()};
    UtilityRecorders recorders;
    std::unique_ptr<frmStatus> window;
};

inline const std::string kStatusStatement = "SELECT * FROM VW_APDistStatus";
inline const std::string kListStatement = "SELECT * FROM VW_AutoBatchList";
