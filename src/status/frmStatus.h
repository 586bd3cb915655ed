#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

namespace report {
class ReportControl;
}  // namespace report

namespace ui {
class DataControl;
class DropDown;
class WindowMemory;
}  // namespace ui

// The AP status window: nine figures of where the AP distribution records stand, the list of
// auto-batches to choose from, the follow-up tasks that re-sync the records and make and
// post-process the auto-batches, and the status reports.
class frmStatus : public QDialog {
    Q_OBJECT
public:
    explicit frmStatus(QWidget* parent = nullptr);

    // Attaches the batch list to the utility database, centres the window and reads the figures.
    // Failures other than those of the figures pass to the caller.
    void Load();

    void GetSQLStatus();
    // 0 attaches the batch list to the utility database without rows, 1 loads it.
    void BatchListRefresh(std::int16_t mode);
    void BatchPostProcessing(std::int16_t mode);
    // Menu indexes 0 to 4: the AP distribution reports; 5 and 6: the chosen batch's details.
    void PrintReport(std::int16_t index);
    void PrintVarianceReport();

    // The controls, named and indexed as the handlers know them.
    QGroupBox* TotalFrame = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    std::array<QLabel*, 9> LblStatus{};
    std::array<QLineEdit*, 9> TxtStatus{};
    QLabel* Label1 = nullptr;
    ui::DropDown* BatchListDrop = nullptr;
    ui::DataControl* BatchListData = nullptr;
    QPushButton* CmdBtn = nullptr;
    report::ReportControl* CrystalReport1 = nullptr;
    QMenu* ReportMenu = nullptr;
    QMenu* TasksMenu = nullptr;
    std::array<QAction*, 8> APReport{};
    std::array<QAction*, 4> APTasks{};

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void arrangeControls();
    void connectHandlers();

    void Form_Activate();
    void APTasks_Click(int index);
    void ShowBatchResult(const QString& message);
    void LogOnReportServer();
    void RereadStatus();

    // Holds the row of the status view that the nine boxes show.
    ui::DataControl* StatusData = nullptr;
    QMenuBar* menuBar_ = nullptr;
    ui::WindowMemory* memory_ = nullptr;
};
