/*
 * Carries out a clerk's actions on the group set-up window with QTest key events on its widgets,
 * so the window reacts as it would to a user. Moving between records goes one arrow press at a
 * time, and each move is allowed to finish before the result is read.
 */
#include "Gestures.h"

#include "groupsetup/frmGrpSetup.h"
#include "ui/DataControl.h"
#include "ui/DataGrid.h"
#include "ui/DropDown.h"
#include "ui/GridView.h"

#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <algorithm>

namespace gestures {

std::vector<std::string> listedRecords(const frmGrpSetup& window) {
    std::vector<std::string> out;
    // A record id is the last '|'-separated cell of each row; a row with no '|' yields the whole
    // row, since rfind's npos plus one is 0.
    for (const std::string& row : shown(*window.APDGrid->view())) out.push_back(row.substr(row.rfind('|') + 1));
    return out;
}

bool moveToRecord(frmGrpSetup& window, int id) {
    const std::vector<std::string> ids = listedRecords(window);
    const auto target = std::find(ids.begin(), ids.end(), std::to_string(id));
    if (target == ids.end()) return false;
    ui::GridView& view = *window.APDGrid->view();
    view.setFocus();
    // The first Down makes the first record current.
    int row = window.APLogData->currentRow();
    // With no current record, one Down makes row 0 current.
    if (row < 0) {
        QTest::keyClick(&view, Qt::Key_Down);
        row = 0;
    }
    const auto wanted = static_cast<int>(target - ids.begin());
    // One key per row, so each record passed on the way becomes current in turn.
    for (; row < wanted; ++row) QTest::keyClick(&view, Qt::Key_Down);
    for (; row > wanted; --row) QTest::keyClick(&view, Qt::Key_Up);
    // The user stops there: what waits for the moves to end runs.
    QApplication::processEvents();
    // True only if the current row came to rest on the target.
    return window.APLogData->currentRow() == wanted;
}

void choose(ui::DropDown& dropDown, const QString& typed) {
    QLineEdit* box = dropDown.editor();
    box->setFocus();
    // Selecting all and deleting empties the box, so the typed text does not add to what was
    // there.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
}

std::vector<std::string> shown(const QAbstractItemView& view, int columns) {
    const QAbstractItemModel& model = *view.model();
    // A negative column count means every column of the model.
    if (columns < 0) columns = model.columnCount();
    std::vector<std::string> out;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) cells << model.index(r, c).data().toString();
        out.push_back(cells.join('|').toStdString());
    }
    return out;
}

}  // namespace gestures
