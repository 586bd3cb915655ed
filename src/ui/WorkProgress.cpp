/*
 * Shows a modal progress box for long row-by-row work only after half a second, scaling done of
 * total to a thousand steps.
 */
#include "ui/WorkProgress.h"

#include "ui/Dialogs.h"
#include "ui/FormActivation.h"

#include <QLocale>
#include <QProgressDialog>

namespace ui {
namespace {

constexpr qint64 kQuietMs = 500;
constexpr int kSteps = 1000;

}  // namespace

WorkProgress::WorkProgress(QString title, QString text) : title_(std::move(title)), text_(std::move(text)) {
    clock_.start();
}

WorkProgress::~WorkProgress() = default;

void WorkProgress::show(std::size_t done, std::size_t total) {
    // Nothing shows before 500 ms or for a zero total, which would otherwise divide by zero below.
    if (clock_.elapsed() < kQuietMs || total == 0) return;
    if (!box_) {
        box_ = std::make_unique<QProgressDialog>(text_.arg(QLocale().toString(static_cast<qulonglong>(total))),
                                                 QString(), 0, kSteps, activeForm());
        box_->setWindowTitle(title_);
        box_->setCancelButton(nullptr);
        box_->setWindowModality(Qt::ApplicationModal);
        box_->setMinimumDuration(0);
        box_->show();
    }
    // For example, 250 done of 1000 sets 250; events are then processed so the windows repaint.
    box_->setValue(static_cast<int>(done * kSteps / total));
    Dialogs::instance().processEvents();
}

db::BatchProgress WorkProgress::reporter() {
    // The callback holds this, so the object must outlive every call.
    return [this](std::size_t done, std::size_t total) { show(done, total); };
}

}  // namespace ui
