#pragma once

#include "common/Common.h"
#include "db/Value.h"
#include "groupsetup/frmGrpSetup.h"
#include "server/EmbeddedServer.h"
#include "server/Schema.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/UtilityRecorders.h"

#include <QApplication>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

class QAbstractItemView;
class QWidget;

namespace ui {
class DataGrid;
class DropDown;
}  // namespace ui

// The group set-up window on a small embedded server:
//   Solomon vendors 10001 "Atlas Glass", 10002 "Beacon Steel", 10003 and 10004 both "Cedar
//   Supply", 10005 "O'Brien Paving";
//   AP vendors AP1 "ATLAS GLASS" (10001, letter case only), AP2 "Beacon Steel Corp" (10002),
//   AP3 "Cedar Supply" and AP5 "City Water Department" with no Solomon vendor, AP4 "O'Brien
//   Paving" with short id "O'B04" paid as 10005;
//   unlinked AP records 1 (ready: Switch 2), 2 (its invoice "jo'n 2" is Solomon's "JO'N-2":
//   Switch 1), 3 (vendor not mapped: Switch 0), 4 (its transactions belong to record 9's group:
//   Switch 3), 5 (no invoice: Switch 1);
//   Solomon invoices of 10001 on project 24-101: INV-1, INV-3 and JO'N-2; of 10005 on 24-102: INV-5.
// Statements the window sends on the utility database and on the utility connection are recorded.
class SetupWindow : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The utility database and connection, each through a recorder over the driver.
    void recordUtilityCalls(db::Driver& driver) { recorders.recordOver(driver); }
    void open();

    // Another clerk's statement, straight to a database of the server.
    void serverExecute(server::DatabaseId id, const std::string& sql, const std::vector<db::Value>& values = {});
    void serverExecute(const std::string& sql) { serverExecute(server::DatabaseId::Utility, sql); }
    // Each row's values joined by '|'.
    std::vector<std::string> serverRows(const std::string& sql);
    std::string serverValue(const std::string& sql);

    // What a grid or a drop-down's list shows: each row's cells joined by '|'.
    static std::vector<std::string> shown(QAbstractItemView& view, int columns = -1);
    std::vector<std::string> vendorRows() const;
    std::vector<std::string> apRecordIds() const;
    std::vector<std::string> invoiceChoices() const;
    int currentApRow() const;

    // The user's gestures.
    void click(QWidget* widget);
    void clickHeader(ui::DataGrid& grid, int column);
    void clickRow(ui::DataGrid& grid, int row);
    // Moves the AP list onto the record with the id, with the arrow keys.
    void moveToRecord(int id);
    // Types into a drop-down's box after emptying it, and takes the row the text leads to.
    void choose(ui::DropDown& dropDown, const QString& typed);

    std::vector<std::string> sentOnDatabase() { return recorders.sentOnDatabase(); }
    std::vector<std::string> sentOnConnection() { return recorders.sentOnConnection(); }
    std::vector<QString> prompts() const;

    TempFolder folder;
    ScriptedDialogs dialogs;
    server::EmbeddedDriver embedded{folder.path()};
    UtilityRecorders recorders;
    std::unique_ptr<frmGrpSetup> window;
};

inline const std::string kS4List = "SELECT * FROM VW_S4VendorList  ORDER BY [NAME] ";
inline const std::string kFullMap = "SELECT * FROM VW_MasterVendorMap ";
inline const std::string kFullCount = "SELECT Count(*) FROM VW_MasterVendorMap ";
inline const std::string kApList = "SELECT * FROM  VW_APDistUnlinked  ";
inline const std::string kApCount = "SELECT COUNT(*) FROM  VW_APDistUnlinked  ";
inline const std::string kChoices = "SELECT * From InvoiceChoice";
inline const std::string kNoChoices = "SPBV_GetInvoiceMapping 'XXXXXX','XXXXX'";

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// The caption as it reads, without the mnemonic mark.
QString caption(const QWidget* control);

// Fills a server in FOLDER with the fixture's rows.
void fillFixture(const std::filesystem::path& folder);
