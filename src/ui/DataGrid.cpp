#include "ui/DataGrid.h"

#include "db/Error.h"
#include "ui/DataControl.h"
#include "ui/GridModel.h"
#include "ui/GridPages.h"
#include "ui/PageOutput.h"
#include "ui/PrintPreview.h"

#include <QHeaderView>
#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace ui {

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), caption_(new QLabel(this)), view_(new GridView(this)), model_(new GridModel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(caption_);
    layout->addWidget(view_, 1);
    caption_->hide();
    caption_->setBuddy(view_);
    view_->setModel(model_);
    setFocusProxy(view_);

    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
    connect(view_, &QAbstractItemView::clicked, this, &DataGrid::clicked);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::onCurrentChanged);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DataGrid::takeViewSelection);
    connect(this, &QObject::objectNameChanged, this, &DataGrid::updateAccessibleName);
}

DataGrid::~DataGrid() {
    // The children outlive this object's members; keep their last signals away from them.
    disconnect(view_->selectionModel(), nullptr, this, nullptr);
}

void DataGrid::setDataSource(DataControl* source) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source) {
        connect(source, &DataControl::recordSetChanged, this, &DataGrid::loadRecordSet);
        connect(source, &DataControl::currentChanged, this, &DataGrid::followCurrent);
    }
    loadRecordSet();
}

void DataGrid::setColumns(std::vector<GridColumn> columns) {
    const bool hadCurrent = row() >= 0;
    model_->setColumns(std::move(columns));
    for (int i = 0; i < columnCount(); ++i)
        view_->horizontalHeader()->resizeSection(i, model_->column(i).width);
    // A new layout resets the view, which forgets its highlight and current cell.
    showSelection();
    followCurrentAfterReset(hadCurrent);
}

void DataGrid::setColumn(int index, GridColumn column) {
    const int width = column.width;
    model_->setColumn(index, std::move(column));
    view_->horizontalHeader()->resizeSection(index, width);
}

int DataGrid::columnCount() const {
    return model_->columnCount();
}

GridColumn DataGrid::column(int index) const {
    GridColumn c = model_->column(index);
    c.width = view_->horizontalHeader()->sectionSize(index);
    return c;
}

db::Value DataGrid::columnValue(int index) const {
    const GridColumn& c = model_->column(index);
    const auto& records = model_->recordSet();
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

void DataGrid::setScrollBars(ScrollBars bars) {
    scrollBars_ = bars;
    const int bits = static_cast<int>(bars);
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
    source_->moveTo(static_cast<Bookmark>(row));
}

void DataGrid::addSelected(Bookmark bookmark) {
    checkBookmark(bookmark);
    if (!selection_.add(bookmark)) return;
    // Selecting the whole run keeps one range per run in the view's selection, whose every
    // change costs the square of its range count.
    const auto [first, last] = selection_.runAround(bookmark);
    const QScopedValueRollback guard(applying_, true);
    view_->selectionModel()->select(rowRange(first, last),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DataGrid::removeSelected(int position) {
    const Bookmark bookmark = selection_.removeAt(position);
    const QScopedValueRollback guard(applying_, true);
    view_->selectionModel()->select(model_->index(static_cast<int>(bookmark), 0),
                                    QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

void DataGrid::print() {
    const std::unique_ptr<GridPages> pages = printPages();
    PrintPreview preview(*pages, this);
    preview.exec();
}

void DataGrid::printToPdf(const QString& path) const {
    writePdf(*printPages(), path);
}

std::unique_ptr<GridPages> DataGrid::printPages() const {
    return std::make_unique<GridPages>(*model_, GridPages::shownColumns(*view_->horizontalHeader()),
                                       caption(), view_->font(), defaultPageLayout(QPageLayout::Landscape));
}

void DataGrid::loadRecordSet() {
    const bool hadCurrent = row() >= 0;
    model_->setRecordSet(source_ && source_->hasRecordSet() ? std::optional(source_->recordSet())
                                                            : std::nullopt);
    // The old bookmarks designate rows of another snapshot.
    selection_.clear();
    followCurrentAfterReset(hadCurrent);
}

void DataGrid::followCurrent() {
    const int target = source_ ? source_->currentRow() : -1;
    const QModelIndex index =
        target >= 0 ? model_->index(target, std::max(view_->currentIndex().column(), 0)) : QModelIndex();
    if (index != view_->currentIndex())
        view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void DataGrid::followCurrentAfterReset(bool hadCurrent) {
    followCurrent();
    // A reset drops the current cell without a signal.
    if (hadCurrent && row() < 0) emit rowColChanged();
}

void DataGrid::onCurrentChanged(const QModelIndex& current) {
    if (current.isValid() && source_ && current.row() != source_->currentRow())
        source_->moveTo(static_cast<Bookmark>(current.row()));
    emit rowColChanged();
}

void DataGrid::takeViewSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    if (applying_) return;
    // The view shows the model's rows unsorted and unfiltered, so a row number is its bookmark.
    std::unordered_set<Bookmark> gone;
    for (const QItemSelectionRange& range : deselected)
        for (int r = range.top(); r <= range.bottom(); ++r) gone.insert(static_cast<Bookmark>(r));
    bool changed = selection_.removeAll(gone);
    for (const QItemSelectionRange& range : selected)
        for (int r = range.top(); r <= range.bottom(); ++r)
            changed = selection_.add(static_cast<Bookmark>(r)) || changed;
    if (changed) emit selectionChanged();
}

void DataGrid::showSelection() {
    QItemSelection rows;
    for (const auto& [first, last] : selection_.runs()) rows += rowRange(first, last);
    const QScopedValueRollback guard(applying_, true);
    view_->selectionModel()->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QItemSelection DataGrid::rowRange(Bookmark first, Bookmark last) const {
    return {model_->index(static_cast<int>(first), 0), model_->index(static_cast<int>(last), 0)};
}

void DataGrid::checkBookmark(Bookmark bookmark) const {
    if (bookmark >= static_cast<Bookmark>(model_->rowCount()))
        throw std::out_of_range("Not a valid bookmark.");
}

void DataGrid::updateAccessibleName() {
    const QString name = caption().isEmpty() ? objectName() : caption();
    setAccessibleName(name);
    view_->setAccessibleName(name);
}

}  // namespace ui
