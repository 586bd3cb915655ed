/*
 * Opens every window kind on every screen, as for the first time, and checks two things. The frame
 * must lie inside the screen's available area, and every control must be whole. A second test
 * maximises each window on the largest screen and requires its tallest grid to grow. cutControls
 * walks each visible control's chain of ancestors up to the window.
 */
#include "desktop/Desktop.h"

#include "stamp/frmStamp.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace {

// The controls a user reaches with the mouse, and whose captions must show whole.
bool isControl(const QWidget& w) {
    // A label counts only when it has text.
    if (qobject_cast<const QLabel*>(&w)) return !static_cast<const QLabel&>(w).text().isEmpty();
    return qobject_cast<const QAbstractButton*>(&w) || qobject_cast<const QLineEdit*>(&w) ||
           qobject_cast<const QGroupBox*>(&w) || qobject_cast<const ui::DataGrid*>(&w);
}

// Where a control is not whole: outside the window, cut by a frame it stands in, or narrower or
// lower than its contents need.
std::vector<std::string> cutControls(QWidget& window) {
    std::vector<std::string> cut;
    for (QWidget* c : window.findChildren<QWidget*>()) {
        if (!c->isVisible() || c->window() != &window || !isControl(*c)) continue;
        const std::string name =
            c->objectName().isEmpty() ? c->metaObject()->className() : c->objectName().toStdString();
        for (QWidget* outer = c->parentWidget(); outer; outer = outer->parentWidget()) {
            // The control's rectangle is mapped into each ancestor in turn. A button at 10,10, 80
            // wide, inside a frame 60 wide, is reported as outside its frame. Only the first
            // ancestor it leaves is named.
            if (!outer->rect().contains(QRect(c->mapTo(outer, QPoint()), c->size()))) {
                cut.push_back(name + " lies outside " + (outer == &window ? "the window" : "its frame"));
                break;
            }
            // Stops at the window, so the parents of a child window are not checked.
            if (outer == &window) break;
        }
        // A grid scrolls, so it needs only 1x1. Every other control needs its minimumSizeHint.
        const QSize need = qobject_cast<ui::DataGrid*>(c) ? QSize(1, 1) : c->minimumSizeHint();
        if (c->width() < need.width() || c->height() < need.height())
            cut.push_back(name + " is smaller than its contents");
    }
    return cut;
}

// 0 when no grid is visible.
int tallestGrid(QWidget& window) {
    int height = 0;
    for (ui::DataGrid* g : window.findChildren<ui::DataGrid*>())
        if (g->isVisible()) height = std::max(height, g->height());
    return height;
}

}  // namespace

class WindowsFit : public Desktop, public ::testing::WithParamInterface<Desktop::Kind> {};

TEST_P(WindowsFit, OpensWhollyOnItsScreenWithEveryControlWhole) {
    for (QScreen* screen : QGuiApplication::screens()) {
        // The scale factor comes from the environment and goes into the trace, so a failure tells
        // which run it came from.
        SCOPED_TRACE(screen->name().toStdString() + " at scale " + qgetenv("QT_SCALE_FACTOR").toStdString());
        QWidget& w = showFirstTimeOn(*screen, GetParam());
        EXPECT_EQ(w.screen(), screen);
        // frameGeometry includes the window manager's frame.
        EXPECT_TRUE(screen->availableGeometry().contains(w.frameGeometry()))
            << w.frameGeometry().x() << "," << w.frameGeometry().y() << " " << w.frameGeometry().width()
            << "x" << w.frameGeometry().height();
        EXPECT_EQ(cutControls(w), std::vector<std::string>{});
    }
}

TEST_P(WindowsFit, MaximisedItsListsTakeTheRoomGained) {
    QWidget& w = showFirstTimeOn(largestScreen(), GetParam());
    const int before = tallestGrid(w);
    const QSize normal = w.size();
    w.showMaximized();
    // A window manager resizes the window some time after it takes the state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isMaximized() && w.size() != normal; }));
    QApplication::processEvents();
    EXPECT_EQ(cutControls(w), std::vector<std::string>{});
    // Windows with no visible grid skip the growth check.
    if (before > 0) {
        EXPECT_GT(tallestGrid(w), before);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowsFit, ::testing::ValuesIn(Desktop::kinds()),
                         [](const auto& p) { return p.param.name; });
