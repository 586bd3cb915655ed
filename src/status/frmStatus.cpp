/*
 * A dialog showing nine AP distribution figures from VW_APDistStatus, a drop-down of auto batches
 * from VW_AutoBatchList, and menus that print reports and run follow-up tasks. Load connects the
 * batch list, places the window and reads the figures. Each activation rereads the batches newest
 * first, and each task rereads both the figures and the batches through RereadStatus. Reports go
 * through a ReportControl that first logs on with the global connection settings. Errors in the
 * menus and buttons run inside ui::guarded, while GetSQLStatus and the print methods report their
 * own.
 */
#include "status/frmStatus.h"

#include "common/Common.h"
#include "common/Period.h"
#include "common/WindowMenus.h"
#include "db/Error.h"
#include "db/SqlText.h"
#include "report/ReportControl.h"
#include "ui/ActionGuard.h"
#include "ui/BoundField.h"
#include "ui/BusyPointer.h"
#include "ui/DataControl.h"
#include "ui/Dialogs.h"
#include "ui/DropDown.h"
#include "ui/FormActivation.h"
#include "ui/WindowLook.h"
#include "ui/WindowMemory.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kStatusStatement = "SELECT * FROM VW_APDistStatus";
constexpr const char* kBatchListStatement = "SELECT * FROM VW_AutoBatchList";
// The frame counts add up to this: 2 + 2 + 2 + 3 = 9.
constexpr int kFigures = 9;

// Captions as the user reads them; '&' marks the key that chooses the item in its open menu.
constexpr const char* kReports[] = {
    "AP Distribution &All Records",          "AP Distribution &Matching Records",
    "AP Distribution &Non-Matching Records", "AP Distribution &EIS Records",
    "AP Distribution &PO-Batch Records",     "Auto &Batch Detail All Records ",
    "Auto Batch Detail - No &CSI Code ",     "&Variance Threshold Exceeded"};
// Menu items 0 to 4 print report 01, items 5 and 6 print report 02, and item 7 prints report 03
// through PrintVarianceReport.
constexpr int kVarianceReport = 7;
constexpr const char* kTasks[] = {"&Re-Sync AP Distribution to Solomon", "Run &PO Auto-Batch",
                                  "Run &EIS Auto-Batch", "Run Auto Batch Post Processing &Tasks"};

// The batches newest first, whatever order the server sends them in: a view has none. Their ids
// are numbers of one width, so the newest has the greatest.
db::RecordSet newestFirst(const db::RecordSet& batches) {
    const std::size_t id = batches.fieldIndex("Batch_Id");
    // The row positions 0 to n-1 are sorted by Batch_Id descending as text, and stable_sort keeps
    // the server's order among equal ids.
    std::vector<std::size_t> order(batches.rowCount());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return batches.value(a, id).toString() > batches.value(b, id).toString();
    });
    // A new record set is built from the same fields, copying each row in the new order. The input
    // is left as it was.
    db::RecordSetBuilder sorted(batches.fields());
    for (const std::size_t row : order) {
        for (std::size_t c = 0; c < batches.fieldCount(); ++c) sorted.append(c, batches.value(row, c));
        sorted.endRow();
    }
    return sorted.finish();
}

// The report files live beside the executable, in AppFolder.
QString reportFile(const char* name) {
    return QString::fromStdString(common::globals().AppFolder) + QDir::separator() + QLatin1String(name);
}

// The figures the frames hold, in the view's column order.
struct FrameFigures {
    const char* caption;
    const char* name;
    int first;
    int count;
};
// first and count pick figure indexes. For example, Frame3 holds figures 6, 7 and 8.
constexpr FrameFigures kFrames[] = {{"Totals ", "TotalFrame", 0, 2},
                                    {"PJTran", "Frame1", 2, 2},
                                    {"Check Requests", "Frame2", 4, 2},
                                    {"Purchase Orders", "Frame3", 6, 3}};

// Captions in the system highlight colour, kept readable; what a frame holds keeps the window's
// text colour.
void highlightCaption(QWidget& widget) {
    // The palette is captured before the caption is recoloured, so the direct children get back
    // the original text colour.
    const QPalette normal = widget.palette();
    ui::setTextColour(widget, QApplication::palette().color(QPalette::Highlight));
    for (QWidget* child : widget.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        ui::setTextColour(*child, normal.color(QPalette::WindowText));
}

// The nine figures must all be there before any is shown: a partial row would show figures of
// two different moments side by side.
void checkFigures(const db::RecordSet& figures) {
    // The checks run in order: enough columns, at least one row, then no NULL among the first nine
    // values of row 0. Any failure throws db::Error, which GetSQLStatus reports.
    if (figures.fieldCount() < kFigures)
        throw db::Error("VW_APDistStatus gives " + std::to_string(figures.fieldCount()) +
                        " figures instead of " + std::to_string(kFigures) + ".");
    if (figures.rowCount() == 0) throw db::Error("VW_APDistStatus gives no row of figures.");
    for (std::size_t i = 0; i < kFigures; ++i)
        if (figures.isNull(0, i))
            throw db::Error("VW_APDistStatus gives no value for \"" + figures.field(i).name + "\".");
}

}  // namespace

frmStatus::frmStatus(QWidget* parent) : QDialog(parent) {
    setWindowTitle("AP Transaction Processing Status");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui::applyWindowLook(*this);
    memory_ = new ui::WindowMemory(*this, "frmStatus", QSize(560, 520));
    // Menus are built before arrangeControls, which adds them to the layout.
    buildControls();
    buildMenus();
    arrangeControls();
    connectHandlers();
}

void frmStatus::buildControls() {
    QGroupBox** frames[] = {&TotalFrame, &Frame1, &Frame2, &Frame3};
    for (std::size_t f = 0; f < std::size(kFrames); ++f) {
        QGroupBox* frame = ui::frame(this, kFrames[f].caption, kFrames[f].name);
        *frames[f] = frame;
        // For f = 3 this creates label and box pairs 6 to 8 inside Frame3.
        for (int i = kFrames[f].first; i < kFrames[f].first + kFrames[f].count; ++i) {
            LblStatus[i] =
                ui::label(frame, QString(), ui::LabelLook::Caption, QString("LblStatus(%1)").arg(i));
            LblStatus[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            TxtStatus[i] = new QLineEdit(frame);
            TxtStatus[i]->setObjectName(QString("TxtStatus(%1)").arg(i));
            TxtStatus[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            LblStatus[i]->setBuddy(TxtStatus[i]);
        }
    }
    Label1 = ui::label(this, "Auto-&Batch Report Select->", ui::LabelLook::Plain, "Label1");

    StatusData = new ui::DataControl(this);
    StatusData->setObjectName("StatusData");
    for (int i = 0; i < kFigures; ++i)
        // Counts read grouped by thousands, as in the reports.
        new ui::BoundField(TxtStatus[i], StatusData, i, QString("#,##0"), ui::BoxAccess::ReadOnly);

    BatchListData = new ui::DataControl(this);
    BatchListData->setObjectName("BatchListData");
    BatchListData->setCaption("BatchListData");
    BatchListDrop = new ui::DropDown(this);
    BatchListDrop->setObjectName("BatchListDrop");
    BatchListDrop->setColumns({{"Batch_Id", "Batch_Id", 80},
                               {"Desc", "Desc", 220},
                               {"Created On", "Created On", 90, "mm/dd/yyyy", Qt::AlignCenter}});
    // Batch_Id is the drop-down's text, which reports and post-processing send to the server.
    BatchListDrop->setTextField("Batch_Id");
    BatchListDrop->setListSource(BatchListData);
    BatchListDrop->setLabel(Label1);
    BatchListDrop->setMinimumWidth(150);

    CmdBtn = new QPushButton("&Close", this);
    CmdBtn->setObjectName("CmdBtn");
    CmdBtn->setAutoDefault(false);

    // The report control asks for the utility database through this function each time it needs
    // it.
    CrystalReport1 = new report::ReportControl(this, []() -> db::Database& { return common::UtilityDb(); });
    CrystalReport1->setObjectName("CrystalReport1");
}

void frmStatus::buildMenus() {
    menuBar_ = new QMenuBar(this);
    // The mnemonics open the menus from the keyboard; the captions read as they are.
    ReportMenu = menuBar_->addMenu("&Status Reports");
    ReportMenu->setObjectName("ReportMenu");
    for (int i = 0; i < 8; ++i) {
        APReport[i] = ReportMenu->addAction(kReports[i]);
        // Names are zero-padded, such as APReport07.
        APReport[i]->setObjectName(QString("APReport%1").arg(i, 2, 10, QChar('0')));
    }
    TasksMenu = menuBar_->addMenu("&Follow-up Tasks");
    TasksMenu->setObjectName("TasksMenu");
    for (int i = 0; i < 4; ++i) {
        APTasks[i] = TasksMenu->addAction(kTasks[i]);
        APTasks[i]->setObjectName(QString("APTasks%1").arg(i, 2, 10, QChar('0')));
    }
}

void frmStatus::arrangeControls() {
    common::addWindowMenus(*menuBar_, *this, *memory_);
    auto* window = new QVBoxLayout(this);
    window->setMenuBar(menuBar_);
    for (QGroupBox* frame : {TotalFrame, Frame1, Frame2, Frame3}) {
        auto* grid = new QGridLayout(frame);
        grid->setColumnStretch(0, 1);
        grid->setColumnMinimumWidth(0, 240);
        grid->setColumnMinimumWidth(1, 110);
        int line = 0;
        for (int i = 0; i < kFigures; ++i) {
            // Only the figures whose label belongs to this frame go in, so rows follow figure
            // order.
            if (LblStatus[i]->parentWidget() != frame) continue;
            grid->addWidget(LblStatus[i], line, 0);
            grid->addWidget(TxtStatus[i], line, 1);
            ++line;
        }
        window->addWidget(frame);
        highlightCaption(*frame);
    }
    window->addStretch();
    highlightCaption(*Label1);
    auto* choice = new QHBoxLayout;
    choice->addWidget(Label1);
    choice->addWidget(BatchListDrop, 1);
    choice->addSpacing(12);
    choice->addWidget(CmdBtn);
    window->addSpacing(4);
    window->addLayout(choice);

    // The tab order runs through the nine boxes, then the batch list, then Close.
    QWidget* order[kFigures + 2];
    for (int i = 0; i < kFigures; ++i) order[i] = TxtStatus[i];
    order[kFigures] = BatchListDrop;
    order[kFigures + 1] = CmdBtn;
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void frmStatus::connectHandlers() {
    connect(CmdBtn, &QPushButton::clicked, this,
            [this] { ui::guarded(CmdBtn->text(), [this] { close(); }); });
    for (int i = 0; i < 8; ++i)
        connect(APReport[i], &QAction::triggered, this, [this, i] {
            ui::guarded(kReports[i], [this, i] {
                // The variance report takes no batch or index, so it has its own method.
                if (i == kVarianceReport)
                    PrintVarianceReport();
                else
                    PrintReport(static_cast<std::int16_t>(i));
            });
        });
    for (int i = 0; i < 4; ++i)
        connect(APTasks[i], &QAction::triggered, this,
                [this, i] { ui::guarded(kTasks[i], [this, i] { APTasks_Click(i); }); });
    // Every activation rereads the batch list.
    auto* activation = new ui::FormActivation(this);
    connect(activation, &ui::FormActivation::activated, this,
            [this] { ui::guarded("Auto-Batch List", [this] { Form_Activate(); }); });
}

void frmStatus::Load() {
    // Mode 0 only connects the list, and each activation then reads it.
    BatchListRefresh(0);
    memory_->place();
    GetSQLStatus();
}

void frmStatus::Form_Activate() {
    BatchListRefresh(1);
    ui::Dialogs::instance().processEvents();
}

void frmStatus::GetSQLStatus() {
    try {
        std::optional<db::RecordSet> figures;
        {
            ui::BusyPointer busy;
            figures = common::UtilityDb().openRecordSet(kStatusStatement);
        }
        checkFigures(*figures);
        for (int i = 0; i < kFigures; ++i) {
            // Captions come from the view's column names, so a renamed column changes its caption.
            const QString name = QString::fromStdString(figures->field(static_cast<std::size_t>(i)).name);
            LblStatus[i]->setText(name);
            TxtStatus[i]->setAccessibleName(name);
        }
        // Figures are replaced only after every check passes, so a failure leaves the previous
        // ones showing.
        StatusData->setRecordSet(std::move(*figures));
    } catch (const std::exception& e) {
        ui::inform(QString::fromUtf8(e.what()) + "In Procedure GetSQLStatus()", QString());
    }
}

void frmStatus::BatchListRefresh(std::int16_t mode) {
    ui::BusyPointer busy;
    // Mode 0 reconnects the list and mode 1 reloads it newest first. Any other value does nothing.
    switch (mode) {
        case 0:
            BatchListData->setConnect({});
            BatchListData->setRecordSource({});
            BatchListData->setConnect(common::UtilityDb().connect());
            BatchListData->refresh();
            break;
        case 1:
            BatchListData->setRecordSet(newestFirst(common::UtilityDb().openRecordSet(kBatchListStatement)));
            ui::Dialogs::instance().processEvents();
            break;
        default: break;
    }
}

void frmStatus::APTasks_Click(int index) {
    switch (index) {
        case 0:
            common::ResyncAPDistribution();
            RereadStatus();
            break;
        case 1: ShowBatchResult(common::CreatePOBatch()); break;
        case 2: ShowBatchResult(common::CreateEISBatch()); break;
        // The post-processing mode 1 is passed on to SPBV_SetPOAfterPCEBatch.
        case 3: BatchPostProcessing(1); break;
        default: break;
    }
}

void frmStatus::ShowBatchResult(const QString& message) {
    ui::inform(message, "System Administration");
    RereadStatus();
}

// Every task may change what the figures count and which batches exist.
void frmStatus::RereadStatus() {
    GetSQLStatus();
    // Reconnecting and then reloading leaves the list sorted newest first.
    BatchListRefresh(0);
    BatchListRefresh(1);
}

void frmStatus::BatchPostProcessing(std::int16_t mode) {
    // A blank batch stops the task and opens the list so the user can choose one.
    if (common::TrimBlanks(BatchListDrop->text()).isEmpty()) {
        ui::inform("Please select a valid batch number for this procedure, use the drop box below...",
                   "Batch ID Invalid");
        BatchListDrop->dropDown();
        return;
    }
    if (!common::ConfirmAction(
            "Run Auto-Batch Post Processing and update PO Commitment Structure? Are you Sure"))
        return;
    const std::string batch = BatchListDrop->text().toStdString();
    {
        ui::BusyPointer busy;
        // The batch travels as a quoted literal and the mode as a plain number.
        common::UtilityConnection().execute("SPBV_SetPOAfterPCEBatch " + db::quoteText(batch) + "," +
                                            std::to_string(mode));
    }
    RereadStatus();
}

void frmStatus::PrintReport(std::int16_t index) {
    try {
        CrystalReport1->reset();
        // For example, index 3 prints report 01 with parameter "3", while index 6 prints report 02
        // with parameter "1" and the batch id.
        if (index <= 4) {
            CrystalReport1->setReportFileName(reportFile("APDistReport01.rpt"));
            LogOnReportServer();
            CrystalReport1->setStoredProcParam(0, QString::number(index));
        }
        if (index > 4) {
            if (common::TrimBlanks(BatchListDrop->text()).isEmpty()) {
                ui::inform("Please select a valid batch number for report, use the drop box below...",
                           "Batch ID Invalid");
                BatchListDrop->dropDown();
                return;
            }
            CrystalReport1->setReportFileName(reportFile("APDistReport02.rpt"));
            LogOnReportServer();
            CrystalReport1->setStoredProcParam(0, QString::number(index - 5));
            CrystalReport1->setStoredProcParam(1, BatchListDrop->text());
        }
        CrystalReport1->setWindowState(2);
        CrystalReport1->setDestination(0);
        CrystalReport1->setAction(1);
    } catch (const std::exception& e) {
        ui::inform(QString::fromUtf8(e.what()) + " Error While Attempting a Print Job", QString());
    }
}

void frmStatus::PrintVarianceReport() {
    try {
        CrystalReport1->reset();
        CrystalReport1->setReportFileName(reportFile("APDistReport03.rpt"));
        LogOnReportServer();
        CrystalReport1->setWindowState(2);
        CrystalReport1->setDestination(0);
        CrystalReport1->setAction(1);
    } catch (const std::exception& e) {
        ui::inform(QString::fromUtf8(e.what()) + " Error While Attempting a Variance Report Print Job",
                   QString());
    }
}

// The log-on of every report; its result is not looked at.
void frmStatus::LogOnReportServer() {
    const common::Globals& g = common::globals();
    CrystalReport1->logOnServer(
        "pdssql.dll", QString::fromStdString(g.ServerName),
        QString::fromUtf8(common::UtilityDbName.data(), static_cast<qsizetype>(common::UtilityDbName.size())),
        QString::fromStdString(g.UserId), QString::fromStdString(g.UserPassword));
}

void frmStatus::keyPressEvent(QKeyEvent* event) {
    // The window closes by its Close button and its title bar only.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
