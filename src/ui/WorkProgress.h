#pragma once

#include "db/Session.h"

#include <QElapsedTimer>
#include <QString>

#include <cstddef>
#include <memory>

class QProgressDialog;

namespace ui {

// The progress of one piece of work on many rows, such as a batch of server calls. Once it has
// taken half a second, a box in front of the window shows how far it has come, and the windows
// paint whenever it is told; the box takes the user's input meanwhile, and goes with this object.
class WorkProgress {
public:
    // title: the action's name; text: what is being done, with %1 for the count of rows.
    WorkProgress(QString title, QString text);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    void show(std::size_t done, std::size_t total);
    // show() as a batch wants to be told.
    db::BatchProgress reporter();

private:
    QString title_, text_;
    QElapsedTimer clock_;
    std::unique_ptr<QProgressDialog> box_;
};

}  // namespace ui
