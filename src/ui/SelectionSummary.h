#pragma once

#include "db/Value.h"

#include <QString>

#include <optional>

namespace ui {

class GridModel;
class SelectionList;

// A sum of amounts that loses no digit: it keeps the largest scale it was given, and knows when
// it has left the range of its 64-bit units rather than wrapping round.
class ExactSum {
public:
    void add(db::Decimal amount);
    // None once the sum has left the range.
    std::optional<db::Decimal> total() const;

private:
    db::Decimal sum_{0, 0};
    bool outOfRange_ = false;
};

// The selection of a grid in words, for its tooltip and for assistive tools: "3 rows selected,
// Amount total $1,234.50". Each column shown in a money pattern gets the exact total of its
// selected cells; the cost follows the number of selected rows.
QString selectionSummary(const GridModel& model, const SelectionList& selection);

}  // namespace ui
