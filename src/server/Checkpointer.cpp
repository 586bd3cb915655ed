#include "server/Checkpointer.h"

#include "db/Error.h"
#include "db/sqlite/Sqlite.h"
#include "server/EmbeddedServer.h"

namespace server {

Checkpointer::~Checkpointer() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    asked_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void Checkpointer::watch(sqlite3* connection) {
    sqlite3_wal_hook(connection, committed, this);
}

int Checkpointer::committed(void* self, sqlite3*, const char*, int pages) {
    if (pages < kPages) return SQLITE_OK;
    auto& c = *static_cast<Checkpointer*>(self);
    {
        const std::lock_guard lock(c.mutex_);
        c.due_ = true;
        if (!c.thread_.joinable()) c.thread_ = std::thread(&Checkpointer::copyWhenAsked, &c);
    }
    c.asked_.notify_one();
    return SQLITE_OK;
}

// A copy that cannot finish (a reader still on old pages, another copy under way) or fails is
// left to the next commit's, as SQLite leaves its own.
void Checkpointer::copyWhenAsked() {
    db::sqlite::Connection connection;
    try {
        connection = db::sqlite::Connection::openWithFlags(file_.string(), SQLITE_OPEN_READWRITE);
        connection.exec(kConnectionSettings);
    } catch (const db::Error&) {
        return;
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(lock, [this] { return due_ || stopping_; });
        if (stopping_) return;
        due_ = false;
        lock.unlock();
        sqlite3_wal_checkpoint_v2(connection.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

}  // namespace server
