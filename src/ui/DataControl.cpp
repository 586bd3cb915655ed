#include "ui/DataControl.h"

#include "db/Error.h"

namespace ui {

DataControl::DataControl(QObject* parent) : QObject(parent) {}

void DataControl::refresh() {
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
    records_ = std::move(records);
    current_ = start == Start::FirstRecord && records_->rowCount() > 0 ? 0 : -1;
    emit recordSetChanged();
    emit currentChanged(current_);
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
