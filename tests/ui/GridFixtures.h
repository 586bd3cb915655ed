/*
 * Shared helpers for the grid tests: they build small record sets and column lists, show a bound
 * grid, drive it with real mouse events and read back what the user would see. Input helpers
 * scroll the target cell into view first and then click its centre through QTest, so the gesture
 * reaches the view's own event handling. Read helpers take their answer from one of three places:
 * the view's model data, the grid's bookmark list, or a grabbed image of the viewport. Every
 * function is inline because each test file includes this header.
 */
#pragma once

#include "db/RecordSet.h"
#include "support/WindowSystem.h"
#include "ui/DataGrid.h"
#include "ui/GridModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

// Four transactions; the third has a null amount and date.
inline db::RecordSet transactions() {
    db::RecordSetBuilder b({{"Id", db::Type::Integer, 0},
                            {"Vendor", db::Type::Text, 0},
                            {"Amount", db::Type::Decimal, 4},
                            {"InvDate", db::Type::Date, 0}});
    // One literal row per transaction; a null `amount` marks the row that has neither an amount
    // nor a date.
    struct Row {
        int id;
        const char* vendor;
        const char* amount;
        int y, m, d;
    };
    for (const Row& r : {Row{1, "Acme", "1234.5", 2001, 3, 7}, Row{2, "Brill", "0.5", 2001, 12, 31},
                         Row{3, "Cole", nullptr, 0, 0, 0}, Row{4, "Dyer", "-20", 2002, 1, 2}}) {
        b.append(0, db::Value(r.id));
        b.append(1, db::Value(r.vendor));
        // The date is also keyed on `r.amount`, so Cole gets a null in both columns and its zero
        // year, month and day never reach Date::fromYmd.
        b.append(2, r.amount ? db::Value(db::Decimal::parse(r.amount)) : db::Value());
        b.append(3, r.amount ? db::Value(db::Date::fromYmd(r.y, r.m, r.d)) : db::Value());
        // Four appends, one per column in the builder's order, come before each endRow.
        b.endRow();
    }
    return b.finish();
}

// Rows "row 0", "row 1", … with their numbers.
inline db::RecordSet numbered(int rows) {
    // N equals the row's index and Name reads "row N", so tests can recover a row's number from
    // its shown or printed text.
    db::RecordSetBuilder b({{"N", db::Type::Integer, 0}, {"Name", db::Type::Text, 0}});
    for (int r = 0; r < rows; ++r) {
        b.append(0, db::Value(r));
        b.append(1, db::Value("row " + std::to_string(r)));
        b.endRow();
    }
    return b.finish();
}

// Each entry holds, in this order, the header caption, the field name, the on-screen width in
// pixels, a display format (empty for none) and the alignment. The tests expect the values of
// "VENDOR" and "invdate" to show, even though the record set spells those names "Vendor" and
// "InvDate".
inline std::vector<ui::GridColumn> transactionColumns() {
    return {{"Vendor Name", "VENDOR", 120, "", Qt::AlignLeft | Qt::AlignVCenter},
            {"Amount", "Amount", 110, "$#,###,###,###.00", Qt::AlignRight | Qt::AlignVCenter},
            {"Inv. Date", "invdate", 85, "mm/dd/yyyy", Qt::AlignCenter},
            {"Id", "Id", 40, "", Qt::AlignLeft | Qt::AlignVCenter}};
}

// A grid on screen, bound to the control, its model checked by Qt's model tester throughout.
inline std::unique_ptr<ui::DataGrid> shownGrid(ui::DataControl* control,
                                               std::vector<ui::GridColumn> columns) {
    auto grid = std::make_unique<ui::DataGrid>();
    // The tester is parented to the grid, so it lives exactly as long as the grid. Because it runs
    // in Fatal mode, the first breach of the model contract in any test aborts at once.
    new QAbstractItemModelTester(grid->view()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                 grid.get());
    grid->setColumns(std::move(columns));
    grid->setDataSource(control);
    // At 500 by 300 pixels only part of a long list fits, so helpers and tests that need a row on
    // screen have to scroll to it.
    grid->resize(500, 300);
    grid->show();
    // ADD_FAILURE is used because ASSERT cannot appear in a function that returns a value; the
    // test still gets the grid and carries on.
    if (!windowsystem::ready(*grid)) ADD_FAILURE() << "the grid was not shown";
    return grid;
}

inline QString cell(const ui::DataGrid& grid, int row, int column) {
    // Returns the DisplayRole text, which is the formatted value the user sees, not the stored
    // one.
    return grid.view()->model()->index(row, column).data().toString();
}

inline void clickCell(ui::DataGrid& grid, int row, int column, Qt::KeyboardModifiers modifiers = {}) {
    QTableView* view = grid.view();
    const QModelIndex index = view->model()->index(row, column);
    // The view scrolls first, so visualRect gives a point inside the viewport; a row that is off
    // screen would otherwise get a click outside it.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
}

// A right-click at a point of the grid's rows, with the context-menu event the window system
// sends after the press; the menu that opened.
inline QMenu* rightClick(ui::DataGrid& grid, QPoint at) {
    QWidget* viewport = grid.view()->viewport();
    // QTest's press does not produce a context-menu event, so one is built and sent by hand
    // between the press and the release. The function returns null if no popup is active
    // afterwards.
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &menuEvent);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

inline QMenu* rightClickCell(ui::DataGrid& grid, int row, int column) {
    QTableView* view = grid.view();
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    return rightClick(grid, view->visualRect(index).center());
}

// The menu's entries as they read, "-" for a separator, with their enabled state.
inline std::vector<std::pair<QString, bool>> entries(const QMenu& menu) {
    std::vector<std::pair<QString, bool>> all;
    for (QAction* a : menu.actions())
        all.emplace_back(a->isSeparator() ? QString("-") : a->text() + "\t" + a->shortcut().toString(),
                         a->isEnabled());
    return all;
}

// Clicks the menu's entry of that text (mnemonic marks left out) and waits for the menu to go.
inline void choose(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        // The '&' marks are stripped from a copy of the text, and only the first entry that
        // matches is clicked.
        if (QString(a->text()).remove(u'&') != text) continue;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        return;
    }
    // Reached only when no entry matches; the test then fails and carries on.
    ADD_FAILURE() << "no menu entry " << text.toStdString();
}

inline void clickHeader(ui::DataGrid& grid, int column) {
    QHeaderView* header = grid.view()->horizontalHeader();
    // The point is the middle of the section in the header viewport's coordinates.
    // sectionViewportPosition follows scrolling and moved sections, so a logical column is hit
    // wherever it has been moved.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

inline std::vector<int> listed(const ui::DataGrid& grid) {
    std::vector<int> rows;
    // Bookmarks come back in list order, cast to int; the tests compare them directly with row
    // numbers.
    for (int i = 0; i < grid.selectedCount(); ++i) rows.push_back(static_cast<int>(grid.selectedBookmark(i)));
    return rows;
}

// The rows on screen that the user sees highlighted: painted, past the end of their text, in
// the highlight colour (a current cell's faint tint is no highlight).
inline std::vector<int> highlighted(const ui::DataGrid& grid) {
    QTableView* view = grid.view();
    // The grabbed image is in device pixels, so logical points are multiplied by its
    // devicePixelRatio before pixels are sampled.
    const QImage shown = view->viewport()->grab().toImage();
    const qreal scale = shown.devicePixelRatio();
    const auto isHighlight = [&](const QColor& c) {
        // Colours from both the Active and Inactive groups count, so the check holds whether or
        // not the window has focus. The sum of channel differences must be under 24, which
        // tolerates slight shading without accepting a current cell's tint.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor h = view->palette().color(group, QPalette::Highlight);
            if (std::abs(c.red() - h.red()) + std::abs(c.green() - h.green()) + std::abs(c.blue() - h.blue()) < 24)
                return true;
        }
        return false;
    };
    std::vector<int> rows;
    // rowAt returns -1 above the first row or below the last. An empty top is clamped to 0, and a
    // bottom that lies past the last row makes the loop run to the model's final row.
    const int first = std::max(view->rowAt(0), 0);
    const int last = view->rowAt(view->viewport()->height() - 1);
    for (int r = first; r <= (last < 0 ? view->model()->rowCount() - 1 : last); ++r) {
        const QRect cell = view->visualRect(view->model()->index(r, 0));
        // The sample is 3 pixels in from the right edge of column 0 at the row's vertical centre,
        // past the cell's text, so glyph pixels never decide the result.
        if (isHighlight(shown.pixelColor(QPoint(cell.right() - 3, cell.center().y()) * scale))) rows.push_back(r);
    }
    return rows;
}

}  // namespace fixtures
