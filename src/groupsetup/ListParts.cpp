/*
 * Gathers the steps the group set-up lists share: attaching a data control to the utility
 * database, reading a count from a one-row result, showing a list's sort mark, moving onto a
 * record by field value, naming a drop-down and trimming blanks. They keep no state of their own
 * and act only on what they are passed.
 */
#include "groupsetup/ListParts.h"

#include "common/Common.h"
#include "db/Error.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/DropDown.h"
#include "ui/Formats.h"

#include <QLineEdit>

namespace groupsetup {

void connectToUtility(ui::DataControl& control) {
    // Connection and record source are both emptied before the new connection is set, so the
    // refresh that follows runs against the utility database with no source and fills no rows.
    control.setConnect({});
    control.setRecordSource({});
    control.setConnect(common::UtilityDb().connect());
    control.refresh();
}

QString firstCount(const db::RecordSet& rows) {
    // An empty result is an error, not a zero count.
    if (rows.rowCount() == 0 || rows.fieldCount() == 0) throw db::Error("No current record.");
    return ui::formatValue(rows.value(0, 0), ui::Pattern::Count);
}

void showSortMark(ui::DataGrid& grid, int column, const std::string& order, const std::string& direction) {
    const bool descending = trimmed(direction) == "DESC";
    // Column -1 clears the mark; without an ORDER BY the direction is not looked at.
    grid.setSortColumn(trimmed(order).empty() ? -1 : column,
                       descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool moveToRecord(ui::DataGrid& grid, std::string_view field, const db::Value& value) {
    ui::DataControl& data = *grid.dataSource();
    if (!data.hasRecordSet()) return false;
    const db::RecordSet& rows = data.recordSet();
    const std::size_t column = rows.fieldIndex(field);
    // A linear scan in row order, so duplicates resolve to the lowest row; the row index itself
    // serves as the bookmark.
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        if (rows.value(r, column) != value) continue;
        const auto bookmark = static_cast<ui::DataControl::Bookmark>(r);
        data.moveTo(bookmark);
        grid.clearSelection();
        grid.addSelected(bookmark);
        return true;
    }
    return false;
}

void nameDropDown(ui::DropDown& dropDown, const QString& name) {
    dropDown.setAccessibleName(name);
    dropDown.editor()->setAccessibleName(name);
    dropDown.listView()->setAccessibleName(name);
}

std::string trimmed(const std::string& text) {
    // Only the space character counts as a blank; tabs and line breaks are kept.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace groupsetup
