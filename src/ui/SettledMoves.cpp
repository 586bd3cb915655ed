/*
 * Defers a list's follow-up work with a zero-interval single-shot timer, so that several moves in
 * one pass of the event loop cause one run. An event filter on the view tracks auto-repeated key
 * presses; while a key repeats, moved only marks the work as waiting, and a real release or focus
 * loss starts the timer.
 */
#include "ui/SettledMoves.h"

#include "db/Batch.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace ui {
namespace {

// How often the work looks again whether a running batch has ended.
constexpr int kBatchWaitMs = 20;

}  // namespace

SettledMoves::SettledMoves(QWidget* view, std::function<void()> settled, QObject* parent)
    : QObject(parent), settled_(std::move(settled)), due_(new QTimer(this)) {
    due_->setSingleShot(true);
    due_->setInterval(0);
    // Restarting the timer on each move means only the last one in a pass of the event loop leads
    // to the work.
    connect(due_, &QTimer::timeout, this, [this] {
        // Its work reads the server, which waits while a batch runs.
        if (db::batchRunning()) {
            // Polls every 20 ms while a batch runs. start with an interval changes the timer's
            // interval, so it is set back to 0 before the work.
            due_->start(kBatchWaitMs);
            return;
        }
        due_->setInterval(0);
        settled_();
    });
    view->installEventFilter(this);
}

void SettledMoves::moved() {
    // A held key stops any run already due and leaves one waiting for the release.
    if (held_) {
        due_->stop();
        waiting_ = true;
    } else {
        due_->start();
    }
}

void SettledMoves::cancel() {
    due_->stop();
    waiting_ = false;
}

bool SettledMoves::eventFilter(QObject*, QEvent* event) {
    const auto letGo = [this] {
        held_ = false;
        if (waiting_) {
            waiting_ = false;
            due_->start();
        }
    };
    switch (event->type()) {
        case QEvent::KeyPress:
            // The first press of a key is not auto-repeat, so its move runs at once; only the
            // repeats that follow are held.
            held_ = static_cast<QKeyEvent*>(event)->isAutoRepeat();
            break;
        case QEvent::KeyRelease:
            // Auto-repeat releases can come between repeated presses; only the real release lets
            // the waiting work run.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) letGo();
            break;
        // A release can go to another widget after focus leaves, so losing focus also lets go.
        case QEvent::FocusOut:
            letGo();
            break;
        default:
            break;
    }
    // The filter only watches: every event still reaches the view.
    return false;
}

}  // namespace ui
