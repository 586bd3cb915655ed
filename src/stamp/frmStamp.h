#pragma once

#include "stamp/TransactionQuery.h"

#include <QWidget>

#include <array>
#include <cstddef>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class DataControl;
class DataGrid;
class WindowMemory;
}  // namespace ui

// The main window and hub: the searchable list of project transactions, period stamping of the
// selected ones, and the buttons that open the other windows.
class frmStamp : public QWidget {
    Q_OBJECT
public:
    explicit frmStamp(QWidget* parent = nullptr);

    // Connects the list to the source database and empties it. On a failure it shows the box,
    // closes the databases and returns false: the process is to end without showing the window.
    bool Load();

    void SetupDWGrid();
    void RefreshData();

    // The controls, named and indexed as the handlers know them.
    std::array<QGroupBox*, 3> Frame{};
    std::array<QRadioButton*, 3> optType{};
    QCheckBox* chkStamped = nullptr;
    std::array<QRadioButton*, 4> optFindBy{};
    std::array<QLabel*, 12> Label{};
    std::array<QLineEdit*, 2> TBox{};
    std::array<QPushButton*, 8> cmdButton{};
    ui::DataGrid* DWGrid = nullptr;
    ui::DataControl* DCtrl = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void arrangeControls();
    void connectHandlers();

    void cmdButton_Click(int index);
    void Search();
    void StampPeriod();
    void ClearSelect();
    void optType_Click(int index);
    void optFindBy_Click(int index);
    void TBox0_GotFocus();
    void DWGrid_HeadClick(int column);
    void showSortOrder();
    void DWGrid_RowColChange();
    void DWGrid_SelChange();
    void showSelectionCount();
    void restoreLastSearch();
    void saveLastSearch() const;

    // A screen's rows and more: what a search reads before the window paints.
    static constexpr std::size_t kFirstRows = 256;

    ui::WindowMemory* memory_ = nullptr;
    TransactionQuery query_;
    QMetaObject::Connection counting_;  // the count a list still arriving shows when complete
    bool unloaded_ = false;
};
