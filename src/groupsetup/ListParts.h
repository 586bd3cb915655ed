#pragma once

#include "db/RecordSet.h"
#include "db/Value.h"

#include <QString>

#include <string>
#include <string_view>

namespace ui {
class DataControl;
class DataGrid;
class DropDown;
}  // namespace ui

// What the lists of the group set-up window share.
namespace groupsetup {

// Attaches the control to the utility database: no record source, no rows.
void connectToUtility(ui::DataControl& control);

// The first field of the first row, as a count label shows it: grouped by thousands.
QString firstCount(const db::RecordSet& rows);

// Shows the order a list was loaded in: the clicked column's mark, descending only when the
// statement asked for it; none while the list has no ORDER BY.
void showSortMark(ui::DataGrid& grid, int column, const std::string& order, const std::string& direction);

// Makes the first record whose field holds the value current and selects its row. Returns false
// when no record does.
bool moveToRecord(ui::DataGrid& grid, std::string_view field, const db::Value& value);

// Names a drop-down that has no label beside it, for the user and for assistive tools.
void nameDropDown(ui::DropDown& dropDown, const QString& name);

// The text without surrounding blanks.
std::string trimmed(const std::string& text);

}  // namespace groupsetup
