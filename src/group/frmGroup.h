#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class DataControl;
class DataGrid;
class WindowMemory;
}  // namespace ui

// The group stamping window: the transactions the server holds ready for group stamping, shown
// twice (their Solomon side and their AP side) over one list, with the current row's group
// figures; stamping everything ready with one period behind the variance block, rolling back
// the last stamp, hiding items from their groups and printing both grids.
class frmGroup : public QDialog {
    Q_OBJECT
public:
    explicit frmGroup(QWidget* parent = nullptr);

    // Sets the query state and connects the list to the utility database, without rows. On a
    // failure it shows the box, closes the databases and returns false: the process is to end.
    bool Load();

    void RefreshData();
    void StampGroup();
    void RecallStamp();
    void HideSelectedRecords();

    // The controls, named and indexed as the handlers know them; indexes the window lacks stay null.
    std::array<QLabel*, 9> lblGrpDescr{};
    QLabel* lblGrpCount = nullptr;
    QCheckBox* GrpChkStamped = nullptr;
    QCheckBox* GrpMultiMode = nullptr;
    QLabel* lblBMCount = nullptr;
    QLineEdit* TSol4Amount = nullptr;
    QLineEdit* TAPGlobalAmount = nullptr;
    ui::DataGrid* Grp01DWGrid = nullptr;
    QLabel* lblTransactions = nullptr;
    QLineEdit* txtTransactions = nullptr;
    QLabel* lblRecordID = nullptr;
    QLineEdit* txtRecordID = nullptr;
    QLabel* lblRecLocator = nullptr;
    QLineEdit* txtRecLocator = nullptr;
    QLabel* lblVariance = nullptr;
    QLineEdit* txtVariance = nullptr;
    ui::DataGrid* Grp02DWGrid = nullptr;
    ui::DataControl* GrpDCtrl = nullptr;
    std::array<QPushButton*, 9> CmdBtn{};
    std::array<QLabel*, 8> Label{};
    std::array<QLineEdit*, 2> TBox{};
    QCheckBox* ChkSortDirect = nullptr;

    // The query state.
    std::string GrpSelect, GrpCount, GrpFilter, GrpOrder, GrpDirection;
    std::int32_t StampMode = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildGrids();
    void arrangeControls();
    void connectHandlers();

    void CmdBtn_Click(int index);
    void Form_Activate();
    void GrpChkStamped_Click();
    void ChkSortDirect_Click();
    void GrpMultiMode_Click();
    void HeadClick(const ui::DataGrid& grid, int column);
    void showSortOrder();
    void showSelectionCount();
    void HideAndRefresh();

    ui::WindowMemory* memory_ = nullptr;
    bool closing_ = false;
};
