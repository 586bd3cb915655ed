#pragma once

#include <QHeaderView>

namespace ui {

// The grid's column header. Its sort mark points up for an ascending order and down for a
// descending one, whichever way the style draws the toolkit's own sort indicators.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;

private:
    // The style last asked which way it draws the up indicator, and its answer.
    mutable const QStyle* probedStyle_ = nullptr;
    mutable bool upDrawsUp_ = true;
};

}  // namespace ui
