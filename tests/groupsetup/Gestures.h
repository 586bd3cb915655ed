#pragma once

#include <QString>

#include <string>
#include <vector>

class QAbstractItemView;
class frmGrpSetup;

namespace ui {
class DropDown;
}

// What a clerk does with the group set-up window, for the tests and for the second clerk's process.
namespace gestures {

// The AP record ids the list shows, in order.
std::vector<std::string> listedRecords(const frmGrpSetup& window);
// Moves the AP list onto the record with the id with the arrow keys, one record at a time.
// Returns false when the list does not show it.
bool moveToRecord(frmGrpSetup& window, int id);
// Types into a drop-down's box after emptying it, and takes the row the text leads to.
void choose(ui::DropDown& dropDown, const QString& typed);
// What a grid or a drop-down's list shows: each row's first `columns` cells joined by '|'
// (all of them for -1).
std::vector<std::string> shown(const QAbstractItemView& view, int columns = -1);

}  // namespace gestures
