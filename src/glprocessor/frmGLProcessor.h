#pragma once

#include "db/Value.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class DataControl;
class DataGrid;
class DropDown;
class WindowMemory;
}  // namespace ui

// The GL journal window: the journal records and their ID codes prepared for Solomon, with
// their totals. Here the clerk sets records and codes active, assigns CSI codes and vendors to
// codes, includes or excludes APA entries, and creates the GL journal batch.
class frmGLProcessor : public QDialog {
    Q_OBJECT
public:
    explicit frmGLProcessor(QWidget* parent = nullptr);

    // Centres the window, starts from the values at load and reads the five sources. A failure
    // of the reading passes to the caller and leaves the window attached, empty and usable.
    void Load();

    // 0 attaches the five sources to the utility database without rows; 1 reads all five and
    // hands them over once every one is open.
    void RefreshGLData(std::int16_t mode);

    void SetGLJRecordStatus(std::int32_t key, std::int32_t status);
    void SetGLJRecordStatus_Multi(std::int32_t status);
    void SetCodeStatus(const QString& key, std::int32_t status);
    void SetCodeStatus_Multi(std::int32_t status);
    void UpdateCSI();
    void UpdateVendor();
    void UpdateMultiCSI();
    void UpdateMultiVendor();
    void SetAPAFilter(std::int32_t filter);

    // The controls, named and indexed as the handlers know them.
    ui::DataGrid* GLJGrid = nullptr;
    ui::DataGrid* GLJCodeList = nullptr;
    QGroupBox* BtnFrame1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* TotalFrame = nullptr;
    QGroupBox* ControlFrame = nullptr;
    std::array<QPushButton*, 14> CmdBtn{};
    QCheckBox* OptBaseSort = nullptr;
    QCheckBox* OptCodeSort = nullptr;
    QCheckBox* ChkMultiSel01 = nullptr;
    QCheckBox* ChkTotals = nullptr;
    QLabel* lblCSI = nullptr;
    QLabel* lblVendor = nullptr;
    ui::DropDown* CSICombo = nullptr;
    ui::DropDown* VendorCombo = nullptr;
    QLabel* lblTransactions = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblCredits = nullptr;
    QLineEdit* txtTransactions = nullptr;
    QLineEdit* txtDebits = nullptr;
    QLineEdit* txtCredits = nullptr;
    // Which APA setting of the server the lists and totals were read under.
    QLabel* lblAPA = nullptr;
    QLabel* lblAPAStatus = nullptr;
    ui::DataControl* GLData = nullptr;
    ui::DataControl* GLStats = nullptr;
    ui::DataControl* GLCode = nullptr;
    ui::DataControl* CSIData = nullptr;
    ui::DataControl* VendorData = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Ctrl+Enter in a grid sorts by the column of its current cell, as a click on its heading.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a drop list assigns to codes, and how.
    struct Assignment {
        ui::DropDown* combo = nullptr;
        const char* field = nullptr;      // of the code list's records
        const char* procedure = nullptr;  // its call, the code's key and the value bound
        const char* blank = nullptr;      // the value an empty text assigns
        const char* what = nullptr;       // what the list holds, in the user's words
        const char* action = nullptr;     // the title of a failure's box
    };

    void buildControls();
    void buildGrids();
    void buildDropLists();
    void arrangeControls();
    void setAppearance();
    void connectHandlers();

    void CmdBtn_Click(int index);
    void ConfirmStatusChange(int index);
    void CreateBatch();
    void ChkTotals_Click();
    void ChkMultiSel01_Click();
    void HeadClick(bool records, int column);
    void showSortOrder();
    void FormatTotal(QLineEdit* box);

    void CloseUp(const Assignment& a);
    void TypedChoice(const Assignment& a);
    bool differsFromCurrentCode(const Assignment& a) const;
    void Update(const Assignment& a);
    void UpdateMulti(const Assignment& a);
    QString assignedValue(const Assignment& a) const;
    void findCode(const std::optional<std::string>& key);
    // Sends one call keyed by a code, or tells the user that the key is blank.
    void CallForCode(const char* procedure, const QString& key, const db::Value& value);
    // The same call for each selected code, all in one batch; `doing` says what, with %1 for the
    // count, should it take long.
    void CallForSelectedCodes(const char* procedure, const db::Value& value, const QString& doing);
    // False, having told the user, for a blank key.
    static bool namesCode(const QString& key);

    // The window's query state, as at load.
    std::string GLJSelect;
    std::string StatsSelect;
    std::string CodeSelect;
    std::string CSISelect;
    std::string VendorSelect;
    std::string GLJOrderBy;
    std::string GLJSortDir;
    std::string CodeOrderBy;
    std::string CodeSortDir;
    std::int16_t MultiSelMode = 0;

    Assignment csi_;
    Assignment vendor_;

    // The statements whose rows the grids show, for their sort marks.
    std::string shownRecordStatement_;
    std::string shownCodeStatement_;
    ui::WindowMemory* memory_ = nullptr;
};
