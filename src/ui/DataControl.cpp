/*
 * Keeps one record set and its current row, and feeds a still-arriving record set in short
 * timer-driven parts. Each part reads rows, catchUp announces the new ones with rowsArrived, and
 * loaded follows once the set is complete and was not stopped.
 */
#include "ui/DataControl.h"

#include "db/Batch.h"
#include "db/Error.h"
#include "ui/ActionGuard.h"
#include "ui/BusyPointer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace ui {
namespace {

// Each part reads rows for this long at most, so that the window paints and answers meanwhile.
constexpr qint64 kPartMs = 15;
constexpr std::size_t kRowsPerRead = 512;
// How often a control looks again whether a running batch has ended.
constexpr int kBatchWaitMs = 20;

}  // namespace

DataControl::DataControl(QObject* parent) : QObject(parent), arrival_(new QTimer(this)) {
    // Single-shot with interval zero, start() runs receiveRows once at the next event-loop turn.
    arrival_->setSingleShot(true);
    arrival_->setInterval(0);
    QObject::connect(arrival_, &QTimer::timeout, this, &DataControl::receiveRows);
}

void DataControl::refresh() {
    stopArriving();
    if (!recordSource_.empty()) {
        if (!opener_) throw db::Error("The data control has no way to open its record source.");
        setRecordSet(opener_(connect_, recordSource_));
        return;
    }
    records_.reset();
    current_ = -1;
    emit recordSetChanged();
    emit currentChanged(current_);
}

void DataControl::setRecordSet(db::RecordSet records, Start start) {
    stopArriving();
    records_ = std::move(records);
    // Row 0 becomes current only for FirstRecord with at least one row.
    current_ = start == Start::FirstRecord && records_->rowCount() > 0 ? 0 : -1;
    // Rows already present count as announced; recordSetChanged covers them, and rowsArrived
    // reports only later ones.
    announced_ = records_->rowCount();
    arriving_ = !records_->complete();
    if (arriving_) {
        arrival_->start();
        // The QPointer keeps a callback that fires after this control is gone from touching it.
        records_->whenFinishedElsewhere([control = QPointer<DataControl>(this)] {
            if (control) control->arrival_->start();
        });
    }
    emit recordSetChanged();
    emit currentChanged(current_);
}

void DataControl::stopArriving() {
    arrival_->stop();
    if (!records_) return;
    records_->whenFinishedElsewhere({});
    records_->stop();
    // The rows there stay, told or not; the rest never come, and neither does loaded.
    if (arriving_) {
        arriving_ = false;
        // Rows read but not yet announced still get their rowsArrived; catchUp skips loaded
        // because arriving_ is already false.
        catchUp();
    }
}

void DataControl::fetchAll() {
    if (!arriving_) return;
    arrival_->stop();
    if (!records_->complete()) {
        BusyPointer busy;
        guarded(QStringLiteral("Reading the rest of the list"), [this] { records_->fetchAll(); });
    }
    catchUp();
}

void DataControl::receiveRows() {
    if (!arriving_) return;
    if (db::batchRunning()) {
        // Retries every 20 ms while a batch runs; the next line restores the zero interval that
        // start(kBatchWaitMs) changed.
        arrival_->start(kBatchWaitMs);
        return;
    }
    arrival_->setInterval(0);
    QElapsedTimer clock;
    clock.start();
    guarded(QStringLiteral("Reading the rest of the list"), [&] {
        // Reads 512 rows per call until fetchMore returns true or 15 ms have passed; a thrown
        // error shows its box and ends the part.
        while (!records_->fetchMore(kRowsPerRead) && clock.elapsed() < kPartMs) {
        }
    });
    catchUp();
    if (arriving_) arrival_->start();
}

void DataControl::catchUp() {
    const std::size_t now = records_->rowCount();
    if (now > announced_) {
        const std::size_t before = std::exchange(announced_, now);
        // With 512 rows announced and 1024 now, this emits rowsArrived(512, 1023).
        emit rowsArrived(static_cast<int>(before), static_cast<int>(now) - 1);
    }
    if (arriving_ && records_->complete()) {
        arriving_ = false;
        // A record set ended by stop never reports loaded.
        if (!records_->stopped()) emit loaded();
    }
}

const db::RecordSet& DataControl::recordSet() const {
    if (!records_) throw db::Error("The data control holds no record set.");
    return *records_;
}

DataControl::Bookmark DataControl::bookmark() const {
    if (current_ < 0) throw db::Error("No current record.");
    return static_cast<Bookmark>(current_);
}

void DataControl::moveTo(Bookmark bookmark) {
    checkBookmark(bookmark);
    // Moving to the row that is already current emits nothing.
    if (static_cast<int>(bookmark) == current_) return;
    current_ = static_cast<int>(bookmark);
    emit currentChanged(current_);
}

db::Value DataControl::field(std::string_view name) const {
    return records_->value(bookmark(), name);
}

db::Value DataControl::field(Bookmark bookmark, std::string_view name) const {
    checkBookmark(bookmark);
    return records_->value(bookmark, name);
}

void DataControl::checkBookmark(Bookmark bookmark) const {
    if (!records_ || bookmark >= records_->rowCount()) throw db::Error("Not a valid bookmark.");
}

}  // namespace ui
