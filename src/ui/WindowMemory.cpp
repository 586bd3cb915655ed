/*
 * Saves and restores a top-level window's geometry and its grids' column widths through per-user
 * settings, and keeps the window wholly on one screen. An event filter on the window drives it.
 * The first Show records each grid's layout widths as defaults and applies the saved ones, and the
 * first move, resize or activation after the window manager adds its frame checks the fit again.
 * Every Hide writes geometry and widths. place() is meant for before the first show, and
 * restoreDefaults() drops the window's settings group and reapplies the recorded defaults.
 */
#include "ui/WindowMemory.h"

#include "ui/DataGrid.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace ui {

void UserSettings::change(const QString& key, const QVariant& value) {
    // The file keeps some values as text only; read back, they are compared as what was set.
    QVariant stored = QSettings::value(key);
    // Converting the stored value to the new value's type lets a value read back as text compare
    // equal to what is being set; a missing or unconvertible value is always written.
    if (stored.isValid() && stored.convert(value.metaType()) && stored == value) return;
    setValue(key, value);
}

namespace {

// The window manager's frame around a window, as another window of ours already shows it.
QMargins frameMargins(const QWidget& window) {
    // Walks up from the window itself, so its own top-level window or a visible ancestor's
    // supplies the frame; a window with no visible one among them gets zero margins.
    for (const QWidget* w = &window; w; w = w->parentWidget()) {
        const QWidget* top = w->window();
        if (top->isVisible()) {
            const QRect frame = top->frameGeometry(), inner = top->geometry();
            // Left and top are how far the client area starts inside the frame, and right and
            // bottom how far the frame reaches beyond it.
            return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom()};
        }
    }
    return {};
}

int overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    // The shared area in pixels, or 0 when the rectangles do not meet.
    return common.isEmpty() ? 0 : common.width() * common.height();
}

}  // namespace

WindowMemory::WindowMemory(QWidget& window, QString key, QSize preferred)
    : QObject(&window), key_(std::move(key)), preferred_(preferred) {
    // As a child of the window it lives as long as the window and sees its events first.
    window.installEventFilter(this);
}

QWidget& WindowMemory::window() const {
    return *static_cast<QWidget*>(parent());
}

void WindowMemory::remember(DataGrid& grid) {
    // QPointer turns a grid destroyed before the window into a null entry rather than a dangling
    // one.
    grids_.emplace_back(&grid);
}

QString WindowMemory::gridKey(const DataGrid& grid) const {
    // Key W and grid G give W/G/widths, inside the window's group, so restoreDefaults removes it
    // along with the geometry.
    return key_ + '/' + grid.objectName() + "/widths";
}

void WindowMemory::place() {
    const QByteArray geometry = UserSettings().value(key_ + "/geometry").toByteArray();
    // An empty or unrestorable saved geometry falls back to the default place, and either result
    // is then fitted to a screen.
    if (geometry.isEmpty() || !window().restoreGeometry(geometry)) defaultPlace();
    keepOnScreen(window());
}

void WindowMemory::defaultPlace() {
    QWidget& w = window();
    const QScreen* screen = screenFor(w);
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QMargins margins = frameMargins(w);
    const QSize room = area.size().shrunkBy(margins);
    // The preferred size is raised to the layout's minimum size hint, then capped at the screen's
    // free area less the frame.
    w.resize(preferred_.expandedTo(w.minimumSizeHint()).boundedTo(room));
    const QSize outer = w.size().grownBy(margins);
    // Centres the framed size: an area of 1920×1040 with margins 8, 31, 8, 8 and a size of
    // 1000×700 gives an outer 1016×739 at 452, 150.
    w.move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

QScreen* WindowMemory::screenFor(const QWidget& window) {
    // A child window follows the screen of its parent's top-level window.
    if (const QWidget* parent = window.parentWidget()) return parent->window()->screen();
    return window.screen();
}

void WindowMemory::keepOnScreen(QWidget& window) {
    // Maximised and full-screen windows are left where they are.
    if (window.isMaximized() || window.isFullScreen()) return;
    const QRect frame = window.frameGeometry();
    const QScreen* best = nullptr;
    int most = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        const int o = overlap(frame, s->availableGeometry());
        // A strictly greater test keeps the first screen on ties, and a frame touching no screen
        // leaves best null.
        if (o > most) {
            most = o;
            best = s;
        }
    }
    if (!best) best = screenFor(window);
    if (!best) return;
    const QRect area = best->availableGeometry();
    const QSize excess(std::max(0, frame.width() - area.width()),
                       std::max(0, frame.height() - area.height()));
    // Shrinks by the frame's excess over the area, never below 1×1; a frame 2000 wide on an area
    // 1920 wide loses 80.
    if (!excess.isNull()) window.resize((window.size() - excess).expandedTo(QSize(1, 1)));
    const QSize outer = frame.size() - excess;
    // Clamping with the shrunk outer size keeps the upper bound at or above area.left(), so the
    // 2000-wide frame gets x = area.left().
    const int x = std::clamp(frame.x(), area.left(), area.left() + area.width() - outer.width());
    const int y = std::clamp(frame.y(), area.top(), area.top() + area.height() - outer.height());
    if (x != frame.x() || y != frame.y()) window.move(x, y);
}

void WindowMemory::restoreDefaults() {
    // Removes the key and everything under it, the geometry and grid widths alike.
    UserSettings().remove(key_);
    QWidget& w = window();
    // Maximised and full-screen states are cleared first so the default size and place take
    // effect.
    w.setWindowState(w.windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    defaultPlace();
    keepOnScreen(w);
    // Grids and defaults pair by index, and defaults exist only for grids registered before the
    // first show, so later grids keep their widths.
    for (std::size_t i = 0; i < grids_.size() && i < defaultWidths_.size(); ++i)
        if (grids_[i]) applyWidths(*grids_[i], defaultWidths_[i]);
}

void WindowMemory::applyWidths(DataGrid& grid, const QHash<QString, int>& widths) const {
    QHeaderView* header = grid.view()->horizontalHeader();
    for (int c = 0; c < grid.columnCount(); ++c) {
        const auto width = widths.constFind(grid.columnName(c));
        // Columns are matched by name, so a saved width for a column no longer there is ignored,
        // and a missing or non-positive width leaves the column as it is.
        if (width != widths.constEnd() && *width > 0) header->resizeSection(c, *width);
    }
}

void WindowMemory::firstShown() {
    shown_ = true;
    const UserSettings settings;
    for (const QPointer<DataGrid>& grid : grids_) {
        QHash<QString, int> defaults, saved;
        if (grid) {
            // Defaults are read before the saved widths are applied, so they hold the layout's own
            // widths.
            for (int c = 0; c < grid->columnCount(); ++c)
                defaults.insert(grid->columnName(c), grid->column(c).width);
            const QVariantMap stored = settings.value(gridKey(*grid)).toMap();
            for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
                saved.insert(it.key(), it.value().toInt());
            applyWidths(*grid, saved);
        }
        // Pushed even for a grid already gone, to keep defaultWidths_ aligned with grids_.
        defaultWidths_.push_back(std::move(defaults));
    }
}

void WindowMemory::save() const {
    // Nothing is saved before the first show, so a window created and hidden without showing keeps
    // the settings it had.
    if (!shown_) return;
    UserSettings settings;
    settings.change(key_ + "/geometry", window().saveGeometry());
    for (const QPointer<DataGrid>& grid : grids_) {
        if (!grid) continue;
        QVariantMap widths;
        for (int c = 0; c < grid->columnCount(); ++c)
            widths.insert(grid->columnName(c), grid->column(c).width);
        settings.change(gridKey(*grid), widths);
    }
}

bool WindowMemory::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent()) return false;
    switch (event->type()) {
        case QEvent::Show:
            if (shown_) break;
            firstShown();
            awaitingFrame_ = true;
            // Runs once control returns to the event loop after the show, to fit the window as it
            // was first placed.
            QTimer::singleShot(0, this, [this] {
                if (window().isVisible()) keepOnScreen(window());
            });
            break;
        // A window manager frames the window some time after it shows; the frame must fit too.
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            // The frame counts as known once the frame and client geometry differ, and the check
            // happens only once, on the first of these events to see that.
            if (awaitingFrame_ && window().frameGeometry() != window().geometry()) {
                awaitingFrame_ = false;
                keepOnScreen(window());
            }
            break;
        // Every hide saves, not only the last one.
        case QEvent::Hide: save(); break;
        default: break;
    }
    return false;
}

}  // namespace ui
