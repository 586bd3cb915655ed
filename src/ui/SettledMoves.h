#pragma once

#include <QObject>

#include <functional>

class QTimer;
class QWidget;

namespace ui {

// Runs work for where a list's moves come to rest rather than for each move: once events have
// run after a move, or, while a key held down repeats its moves, once the key is let go (or the
// list loses the keyboard). A held key's moves then cost what moving costs.
class SettledMoves : public QObject {
public:
    SettledMoves(QWidget* view, std::function<void()> settled, QObject* parent);

    // A move was made: the work runs once the moves rest.
    void moved();
    // Nothing is due any more.
    void cancel();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> settled_;
    QTimer* due_;
    bool held_ = false;    // a key repeats its presses
    bool waiting_ = false;  // a move waits for the held key's release
};

}  // namespace ui
