#pragma once

#include "db/RecordSet.h"

#include <QString>

#include <vector>

namespace ui {

class GridModel;

// Rows of a grid as a spreadsheet takes them from a paste: a line of captions, then one line per
// row, cells as the grid shows them, separated by tabs, each line ended by a line feed. A cell
// holding a tab, a line break or a leading double quote is quoted, its quotes doubled. A stored
// text that would run as a formula is quoted with an apostrophe before it, so that the spreadsheet
// shows it as text; numbers, amounts and dates paste as shown.
QString copiedText(const GridModel& model, const std::vector<int>& columns,
                   const std::vector<db::RecordSet::Bookmark>& rows);

}  // namespace ui
