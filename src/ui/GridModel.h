#pragma once

#include "db/RecordSet.h"
#include "ui/Formats.h"
#include "ui/GridColumn.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

namespace ui {

// A read-only table over a snapshot: each cell is formatted when asked, straight from the typed
// column, so the cost follows the cells on screen, not the row count.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The row's bookmark in the snapshot.
    static constexpr int BookmarkRole = Qt::UserRole + 1;

    explicit GridModel(QObject* parent = nullptr);

    // Both reset the model. Throw std::invalid_argument for an unknown format name.
    void setColumns(std::vector<GridColumn> columns);
    void setRecordSet(std::optional<db::RecordSet> records);
    // Rows that arrived in the record set since, up to row `last`, join the table.
    void rowsArrived(int last);
    void setColumn(int index, GridColumn column);

    const GridColumn& column(int index) const { return columns_.at(static_cast<std::size_t>(index)); }
    const std::optional<db::RecordSet>& recordSet() const { return records_; }
    // The record set's field behind a column, if the record set has it.
    std::optional<std::size_t> fieldOf(int column) const;
    Pattern patternOf(int column) const { return resolved_.at(static_cast<std::size_t>(column)).pattern; }
    // A cell as the grid shows it; empty where the record set lacks the column's field.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Resolved {
        Pattern pattern = Pattern::General;
        std::optional<std::size_t> field;
    };
    Resolved resolve(const GridColumn& column) const;
    void resolveAll();

    std::vector<GridColumn> columns_;
    std::vector<Resolved> resolved_;
    std::optional<db::RecordSet> records_;
    int rows_ = 0;  // the record set may hold more: rows that arrived but are not announced yet
};

}  // namespace ui
