#include "ui/DataControl.h"

#include "db/Error.h"
#include "ui/ActionGuard.h"
#include "ui/BusyPointer.h"

#include <QElapsedTimer>
#include <QTimer>

namespace ui {
namespace {

// Each part reads rows for this long at most, so that the window paints and answers meanwhile.
constexpr qint64 kPartMs = 15;
constexpr std::size_t kRowsPerRead = 512;

}  // namespace

DataControl::DataControl(QObject* parent) : QObject(parent), arrival_(new QTimer(this)) {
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
    stopArriving();
    records_.reset();
    current_ = -1;
    emit recordSetChanged();
    emit currentChanged(current_);
}

void DataControl::setRecordSet(db::RecordSet records, Start start) {
    stopArriving();
    records_ = std::move(records);
    current_ = start == Start::FirstRecord && records_->rowCount() > 0 ? 0 : -1;
    if (isArriving()) arrival_->start();
    emit recordSetChanged();
    emit currentChanged(current_);
}

void DataControl::stopArriving() {
    arrival_->stop();
    if (records_) records_->stop();
}

void DataControl::fetchAll() {
    if (!isArriving()) return;
    arrival_->stop();
    const std::size_t before = records_->rowCount();
    {
        BusyPointer busy;
        guarded(QStringLiteral("Reading the rest of the list"), [this] { records_->fetchAll(); });
    }
    announceFrom(before);
    emit loaded();
}

void DataControl::receiveRows() {
    if (!isArriving()) return;
    const std::size_t before = records_->rowCount();
    QElapsedTimer clock;
    clock.start();
    guarded(QStringLiteral("Reading the rest of the list"), [&] {
        while (!records_->fetchMore(kRowsPerRead) && clock.elapsed() < kPartMs) {
        }
    });
    announceFrom(before);
    if (isArriving())
        arrival_->start();
    else
        emit loaded();
}

void DataControl::announceFrom(std::size_t before) {
    const std::size_t now = records_->rowCount();
    if (now > before) emit rowsArrived(static_cast<int>(before), static_cast<int>(now) - 1);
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
