/*
 * Serves a read-only grid from a record set, keeping for each column a resolved entry holding its
 * format pattern and the record set's field index, so that cell reads do no name lookups. Setting
 * the columns or the record set resets the model and resolves again, while rowsArrived() announces
 * appended rows without a reset. text() formats one cell on demand and serves display,
 * accessibility and other readers such as find.
 */
#include "ui/GridModel.h"

namespace ui {

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setColumns(std::vector<GridColumn> columns) {
    // Everything is resolved before the reset begins, so a throwing format name leaves the model
    // as it was.
    std::vector<Resolved> resolved;
    for (const GridColumn& c : columns) resolved.push_back(resolve(c));
    beginResetModel();
    columns_ = std::move(columns);
    resolved_ = std::move(resolved);
    endResetModel();
}

void GridModel::setRecordSet(std::optional<db::RecordSet> records) {
    beginResetModel();
    records_ = std::move(records);
    rows_ = records_ ? static_cast<int>(records_->rowCount()) : 0;
    // Field indices belong to the record set, so every column is looked up again; resolved_ keeps
    // the size of columns_.
    resolveAll();
    endResetModel();
}

void GridModel::rowsArrived(int last) {
    // A notice that adds no rows is ignored, so repeated or stale notices do no harm; with 100
    // rows, last 149 inserts rows 100 to 149.
    if (last < rows_) return;
    beginInsertRows({}, rows_, last);
    rows_ = last + 1;
    endInsertRows();
}

void GridModel::setColumn(int index, GridColumn column) {
    // Both at() and resolve() may throw before anything is changed, leaving the column as it was.
    GridColumn& slot = columns_.at(static_cast<std::size_t>(index));
    const Resolved resolved = resolve(column);
    slot = std::move(column);
    resolved_[static_cast<std::size_t>(index)] = resolved;
    emit headerDataChanged(Qt::Horizontal, index, index);
    // The whole column is reported changed, since its format or field may differ.
    if (rowCount() > 0) emit dataChanged(this->index(0, index), this->index(rowCount() - 1, index));
}

std::optional<std::size_t> GridModel::fieldOf(int column) const {
    return resolved_.at(static_cast<std::size_t>(column)).field;
}

GridModel::Resolved GridModel::resolve(const GridColumn& column) const {
    Resolved r;
    r.pattern = patternNamed(column.format);
    // Without a record set the field stays empty, and the column's cells read empty.
    if (records_) r.field = records_->findField(column.field.toStdString());
    return r;
}

void GridModel::resolveAll() {
    for (std::size_t i = 0; i < columns_.size(); ++i) resolved_[i] = resolve(columns_[i]);
}

QString GridModel::text(int row, int column) const {
    const Resolved& r = resolved_[static_cast<std::size_t>(column)];
    return r.field ? formatCell(*records_, static_cast<std::size_t>(row), *r.field, r.pattern) : QString();
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto col = static_cast<std::size_t>(index.column());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return text(index.row(), index.column());
        // Amounts line up on their decimals in every grid, whatever the layout asked for.
        case Qt::TextAlignmentRole: {
            const Qt::Alignment a = columns_[col].alignment;
            if (!isAmount(resolved_[col].pattern)) return a.toInt();
            const Qt::Alignment vertical = a & Qt::AlignVertical_Mask;
            // An amount is right-aligned; its vertical alignment is kept, or it is centred
            // vertically when none was given.
            return static_cast<int>(Qt::AlignRight | (vertical ? vertical : Qt::AlignVCenter));
        }
        // The bookmark is the row index itself.
        case BookmarkRole: return QVariant::fromValue(static_cast<db::RecordSet::Bookmark>(index.row()));
        default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const bool caption = role == Qt::DisplayRole || role == Qt::AccessibleTextRole;
    if (orientation == Qt::Horizontal && caption && section >= 0 && section < columnCount())
        return columns_[static_cast<std::size_t>(section)].caption;
    // Other roles and the vertical header fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

}  // namespace ui
