/*
 * Wraps a GridView over a GridModel with an optional caption, a find bar and a selection-totals
 * line. It keeps the view's current cell and the attached DataControl's current record in step in
 * both directions: the control's signals load the record set, append arrived rows and move the
 * cell, and a cell the user picks moves the control. Commands run through guarded actions with
 * widget shortcuts, and export and printing fetch every row first.
 */
#include "ui/DataGrid.h"

#include "db/Error.h"
#include "ui/ActionGuard.h"
#include "ui/CsvExport.h"
#include "ui/DataControl.h"
#include "ui/Dialogs.h"
#include "ui/GridCopy.h"
#include "ui/GridFind.h"
#include "ui/GridModel.h"
#include "ui/GridPages.h"
#include "ui/PageOutput.h"
#include "ui/PrintPreview.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace ui {

// The caption and totals labels start hidden; the caption shows once set to nonempty text and the
// totals once a column has an amount pattern.
DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent),
      caption_(new QLabel(this)),
      view_(new GridView(this)),
      model_(new GridModel(this)),
      copyAction_(gridAction("&Copy", QKeySequence::Copy, &DataGrid::copy)),
      selectAllAction_(gridAction("Select &All", QKeySequence::SelectAll, &DataGrid::selectAll)),
      exportAction_(gridAction("&Export to CSV...", {}, &DataGrid::exportCsv)),
      findAction_(gridAction("&Find...", QKeySequence::Find, &DataGrid::find)),
      totals_(new QLabel(this)) {
    // Find Next and Find Previous exist only as view shortcuts, not in the context menu.
    gridAction("Find Next", QKeySequence::FindNext, &DataGrid::findNext);
    gridAction("Find Previous", QKeySequence::FindPrevious, &DataGrid::findPrevious);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(caption_);
    layout->addWidget(view_, 1);
    layout->addWidget(totals_);
    caption_->hide();
    totals_->setObjectName("SelectionTotals");
    totals_->hide();
    // The buddy lets the caption's mnemonic move focus to the table.
    caption_->setBuddy(view_);
    view_->setModel(model_);
    // Focus given to the grid goes on to the view, where the widget shortcuts act.
    setFocusProxy(view_);

    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
    connect(view_, &QAbstractItemView::clicked, this, &DataGrid::clicked);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::onCurrentChanged);
    connect(view_, &GridView::selectionEdited, this, &DataGrid::selectionChanged);
    connect(view_, &GridView::menuRequested, this, &DataGrid::showMenu);
    connect(view_, &GridView::wholeListNeeded, this, &DataGrid::wholeList);
    connect(view_, &GridView::selectionAltered, this, &DataGrid::totalsLater);
}

DataGrid::~DataGrid() {
    // The children outlive this object's members; keep their last signals away from them.
    disconnect(view_->selectionModel(), nullptr, this, nullptr);
}

void DataGrid::setDataSource(DataControl* source) {
    // The old control's signals are cut so only the new one drives the grid.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source) {
        connect(source, &DataControl::recordSetChanged, this, &DataGrid::loadRecordSet);
        connect(source, &DataControl::currentChanged, this, &DataGrid::followCurrent);
        // Only the last new row number is passed to the model.
        connect(source, &DataControl::rowsArrived, this, [this](int, int last) { model_->rowsArrived(last); });
    }
    // Loads at once, which also empties the grid when source is null.
    loadRecordSet();
}

void DataGrid::setColumns(std::vector<GridColumn> columns) {
    const bool hadCurrent = row() >= 0;
    model_->setColumns(std::move(columns));
    for (int i = 0; i < columnCount(); ++i)
        view_->horizontalHeader()->resizeSection(i, model_->column(i).width);
    // A new layout resets the view, which forgets its current cell.
    followCurrentAfterReset(hadCurrent);
    // The new columns may add or remove amount columns, so the totals line is rechecked.
    placeTotals();
}

void DataGrid::setColumn(int index, GridColumn column) {
    const int width = column.width;
    model_->setColumn(index, std::move(column));
    view_->horizontalHeader()->resizeSection(index, width);
    placeTotals();
}

int DataGrid::columnCount() const {
    return model_->columnCount();
}

GridColumn DataGrid::column(int index) const {
    GridColumn c = model_->column(index);
    // The width reported is the header's, which reflects any resizing by the user.
    c.width = view_->horizontalHeader()->sectionSize(index);
    return c;
}

db::Value DataGrid::columnValue(int index) const {
    const GridColumn& c = model_->column(index);
    const auto& records = model_->recordSet();
    // Throws db::Error without a record set or current row, and when the column's field is not in
    // the record set.
    if (!records || row() < 0) throw db::Error("No current record.");
    const auto field = model_->fieldOf(index);
    if (!field) throw db::Error("Item not found in this collection: " + c.field.toStdString());
    return records->value(static_cast<std::size_t>(row()), *field);
}

void DataGrid::setCaption(const QString& caption) {
    caption_->setText(caption);
    caption_->setVisible(!caption.isEmpty());
    updateAccessibleName();
}

QString DataGrid::caption() const {
    return caption_->text();
}

void DataGrid::setListName(const QString& name) {
    listName_ = name;
    updateAccessibleName();
}

void DataGrid::setSortColumn(int column, Qt::SortOrder order) {
    QHeaderView* header = view_->horizontalHeader();
    header->setSortIndicatorShown(column >= 0);
    // A negative column becomes -1, which together with the hidden indicator marks no column.
    header->setSortIndicator(std::max(column, -1), order);
}

void DataGrid::setScrollBars(ScrollBars bars) {
    scrollBars_ = bars;
    const int bits = static_cast<int>(bars);
    // Bit 1 of ScrollBars governs the horizontal bar and bit 2 the vertical, so a value of 3
    // allows both.
    view_->setHorizontalScrollBarPolicy(bits & 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(bits & 2 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void DataGrid::refresh() {
    view_->viewport()->update();
}

int DataGrid::row() const {
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::setRow(int row) {
    // Rows come only from the data source, so a grid with rows has one.
    if (row < 0 || row >= model_->rowCount()) throw std::out_of_range("Invalid row number.");
    // Only the data control moves here; the grid's cell follows through currentChanged and
    // followCurrent.
    source_->moveTo(static_cast<Bookmark>(row));
}

void DataGrid::addSelected(Bookmark bookmark) {
    checkBookmark(bookmark);
    view_->addToSelection(bookmark);
}

void DataGrid::removeSelected(int position) {
    view_->removeFromSelection(position);
}

QAction* DataGrid::gridAction(const QString& text, const QKeySequence& keys, void (DataGrid::*act)()) {
    auto* action = new QAction(text, this);
    action->setShortcut(keys);
    // The shortcut works only while the view has focus.
    action->setShortcutContext(Qt::WidgetShortcut);
    // Stripped for the error title: "&Export to CSV..." becomes "Export to CSV".
    const QString name = QString(text).remove(u'&').remove(QStringLiteral("..."));
    connect(action, &QAction::triggered, this,
            [this, name, act] { guarded(name, [this, act] { (this->*act)(); }); });
    view_->addAction(action);
    return action;
}

void DataGrid::showMenu(const QPoint& globalPos) {
    const bool hasRows = model_->rowCount() > 0;
    // Copy needs rows plus a selection or a current cell; Select All needs rows and a several-row
    // selection mode.
    copyAction_->setEnabled(hasRows && (selectedCount() > 0 || row() >= 0));
    selectAllAction_->setEnabled(hasRows && rowSelection() == RowSelection::Several);
    exportAction_->setEnabled(model_->recordSet().has_value());
    auto* menu = new QMenu(view_);
    // A fresh menu deletes itself when closed; the actions, owned by the grid, are shared between
    // menus.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(copyAction_);
    menu->addAction(selectAllAction_);
    menu->addAction(findAction_);
    menu->addSeparator();
    menu->addAction(exportAction_);
    menu->popup(globalPos);
}

std::vector<int> DataGrid::shownColumns() const {
    std::vector<int> columns;
    for (const GridPages::Column& c : GridPages::shownColumns(*view_->horizontalHeader()))
        columns.push_back(c.section);
    return columns;
}

void DataGrid::copy() {
    std::vector<int> columns = shownColumns();
    // Selected rows go in row order over the shown columns; with no selection only the current
    // cell is copied, or nothing when there is none.
    std::vector<Bookmark> rows = view_->selection().inRowOrder();
    if (rows.empty()) {
        const QModelIndex current = view_->currentIndex();
        if (!current.isValid()) return;
        columns = {current.column()};
        rows = {static_cast<Bookmark>(current.row())};
    }
    QGuiApplication::clipboard()->setText(copiedText(*model_, columns, rows));
}

void DataGrid::exportCsv() {
    if (!model_->recordSet()) return;
    // The suggested name is the caption, else the list name, else "Rows", with .csv added, in the
    // documents folder.
    const QString name = (caption().isEmpty() ? listName_ : caption()).trimmed();
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath((name.isEmpty() ? QStringLiteral("Rows") : name) + ".csv");
    const QString path =
        Dialogs::instance().saveFileName("Export to CSV", suggested, "CSV files (*.csv)", "csv");
    if (!path.isEmpty()) exportCsv(path);
}

bool DataGrid::exportCsv(const QString& path) {
    // Every row is fetched first so the file is complete; a failed fetch shows its box and the
    // export goes on with the rows that arrived.
    wholeList();
    const auto& records = model_->recordSet();
    if (!records) return false;
    std::vector<CsvColumn> columns;
    // Columns follow the header's shown order with their captions as headings; a column with no
    // field gives an empty CSV column.
    for (const int c : shownColumns()) columns.push_back({model_->column(c).caption, model_->fieldOf(c)});
    return ui::exportCsv(path, *records, columns, window());
}

// The find bar is built on first use and placed just above the totals line.
GridFind* DataGrid::finder() {
    if (!find_) {
        find_ = new GridFind(view_, model_, this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(totals_), find_);
    }
    return find_;
}

void DataGrid::find() {
    finder()->open();
}

void DataGrid::findNext() {
    finder()->findNext();
}

void DataGrid::findPrevious() {
    finder()->findPrevious();
}

void DataGrid::placeTotals() {
    bool amounts = false;
    // The loop stops at the first column whose pattern is an amount.
    for (int c = 0; c < columnCount() && !amounts; ++c) amounts = isAmount(model_->patternOf(c));
    totals_->setVisible(amounts);
    totalsLater();
}

void DataGrid::totalsLater() {
    // Coalesces: many selection changes in one event-loop turn lead to a single queued showTotals,
    // and nothing is scheduled while the line is hidden.
    if (totalsPending_ || totals_->isHidden()) return;
    totalsPending_ = true;
    QMetaObject::invokeMethod(this, &DataGrid::showTotals, Qt::QueuedConnection);
}

void DataGrid::showTotals() {
    totalsPending_ = false;
    if (!totals_->isHidden()) totals_->setText(selectionSummary());
}

void DataGrid::print() {
    wholeList();
    const std::unique_ptr<GridPages> pages = printPages();
    PrintPreview preview(*pages, this);
    preview.exec();
}

void DataGrid::printToPdf(const QString& path) const {
    wholeList();
    writePdf(*printPages(), path);
}

std::unique_ptr<GridPages> DataGrid::printPages() const {
    // Pages use the shown columns, the caption, the view's font and a landscape page layout.
    return std::make_unique<GridPages>(*model_, GridPages::shownColumns(*view_->horizontalHeader()),
                                       caption(), view_->font(), defaultPageLayout(QPageLayout::Landscape));
}

void DataGrid::wholeList() const {
    if (source_) source_->fetchAll();
}

void DataGrid::loadRecordSet() {
    const bool hadCurrent = row() >= 0;
    // Without a control or a record set the model gets none and the grid empties.
    model_->setRecordSet(source_ && source_->hasRecordSet() ? std::optional(source_->recordSet())
                                                            : std::nullopt);
    // The old bookmarks designate rows of another snapshot.
    view_->emptySelection();
    followCurrentAfterReset(hadCurrent);
}

void DataGrid::followCurrent() {
    const int target = source_ ? source_->currentRow() : -1;
    // Keeps the current column, falling back to column 0; no current row gives an invalid index.
    const QModelIndex index =
        target >= 0 ? model_->index(target, std::max(view_->currentIndex().column(), 0)) : QModelIndex();
    // Setting the index signals onCurrentChanged, which finds the control already on that row and
    // so only emits rowColChanged.
    if (index != view_->currentIndex())
        view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void DataGrid::followCurrentAfterReset(bool hadCurrent) {
    followCurrent();
    // A reset drops the current cell without a signal.
    if (hadCurrent && row() < 0) emit rowColChanged();
}

void DataGrid::onCurrentChanged(const QModelIndex& current) {
    // A cell moved by the user moves the control, whose currentChanged comes back to followCurrent
    // and finds nothing to change.
    if (current.isValid() && source_ && current.row() != source_->currentRow())
        source_->moveTo(static_cast<Bookmark>(current.row()));
    emit rowColChanged();
}

void DataGrid::checkBookmark(Bookmark bookmark) const {
    // Valid bookmarks are below the grid model's row count; any other value throws
    // std::out_of_range.
    if (bookmark >= static_cast<Bookmark>(model_->rowCount()))
        throw std::out_of_range("Not a valid bookmark.");
}

void DataGrid::updateAccessibleName() {
    // The caption wins over the list name for both the grid and its view.
    const QString name = caption().isEmpty() ? listName_ : caption();
    setAccessibleName(name);
    view_->setAccessibleName(name);
}

}  // namespace ui
