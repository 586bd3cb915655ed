#pragma once

#include "db/RecordSet.h"
#include "db/Value.h"

#include <QObject>
#include <QString>

class QTimer;

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// Holds one record set and its current record; grids, drop-downs, bound boxes and labels attach
// to it and follow its signals. It makes no database call of its own: windows open record sets
// through the database layer and hand them over, or give it an opener for its record source.
// A record set still arriving (db::RecordSet) goes on arriving while events run: a part at a time,
// each announced by rowsArrived, and loaded after the last. The rows already there keep their
// place: the rest come after them. Rows that another statement reads for it (every statement
// first reads the lists still arriving) are announced as soon as events run, and so is loaded;
// while a batch runs, the control waits for its end.
class DataControl : public QObject {
    Q_OBJECT
public:
    using Bookmark = db::RecordSet::Bookmark;
    using Opener = std::function<db::RecordSet(const std::string& connect, const std::string& recordSource)>;

    explicit DataControl(QObject* parent = nullptr);

    void setConnect(std::string connect) { connect_ = std::move(connect); }
    const std::string& connect() const { return connect_; }
    void setRecordSource(std::string source) { recordSource_ = std::move(source); }
    const std::string& recordSource() const { return recordSource_; }
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    // Not shown to the user.
    void setCaption(const QString& caption) { caption_ = caption; }
    const QString& caption() const { return caption_; }

    // With an empty record source the control holds no record set afterwards; otherwise the
    // opener opens the record source on the connect string. Throws db::Error without an opener.
    void refresh();
    // Where a new record set starts: on its first record, as a snapshot opens, or on none.
    enum class Start { FirstRecord, NoRecord };
    // Replaces the record set; the current record is as `start` says, none when it is empty. A
    // former record set still arriving stops where it stands.
    void setRecordSet(db::RecordSet records, Start start = Start::FirstRecord);
    // Until loaded: rows may still come, or have come without being announced yet.
    bool isArriving() const { return arriving_; }
    // Waits for the rest of the rows under the busy pointer, for what needs every row, and
    // announces them.
    void fetchAll();
    // Ends the arriving where it stands, quietly: the rows there stay, the rest never come. A new
    // query stops the former one's so, before it runs.
    void stopArriving();

    bool hasRecordSet() const { return records_.has_value(); }
    const db::RecordSet& recordSet() const;  // throws db::Error when none
    // Row number of the current record, -1 when there is none.
    int currentRow() const { return current_; }
    Bookmark bookmark() const;  // throws db::Error when there is no current record
    void moveTo(Bookmark bookmark);

    // Fields by name, without regard to letter case. Throw db::Error when the record or field is missing.
    db::Value field(std::string_view name) const;
    db::Value field(Bookmark bookmark, std::string_view name) const;

signals:
    void recordSetChanged();
    void currentChanged(int row);
    // Rows first to last joined the record set.
    void rowsArrived(int first, int last);
    // An arriving record set is complete: every row came, or the arriving failed (its box shown).
    void loaded();

private:
    void checkBookmark(Bookmark bookmark) const;
    // Reads rows for a short while, then lets events run until the next part.
    void receiveRows();
    // Announces the rows not announced yet, and loaded once the last has come.
    void catchUp();

    std::string connect_;
    std::string recordSource_;
    Opener opener_;
    QString caption_;
    std::optional<db::RecordSet> records_;
    int current_ = -1;
    QTimer* arrival_;
    bool arriving_ = false;
    std::size_t announced_ = 0;  // rows the attachments have been told of
};

}  // namespace ui
