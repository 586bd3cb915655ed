#pragma once

#include <QString>

namespace ui {

class GridModel;
class SelectionList;

// The selection of a grid in words, for its tooltip and for assistive tools: "3 rows selected,
// Amount total $1,234.50". Each column shown in a money pattern gets the exact total of its
// selected cells; the cost follows the number of selected rows.
QString selectionSummary(const GridModel& model, const SelectionList& selection);

}  // namespace ui
