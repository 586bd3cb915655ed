#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace server {

// Copies the server's log back into its file on a thread of its own. SQLite has the commit that
// leaves the log long copy it, so the clerk whose action wrote a little more than most would wait
// for that copy and its syncs, which take longer than the action itself.
class Checkpointer {
public:
    explicit Checkpointer(std::filesystem::path file) : file_(std::move(file)) {}
    // Waits for a copy under way; the connection that closes last copies the rest.
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // From now on the connection's commits copy nothing themselves; one that leaves the log at
    // kPages or more has this thread copy it. The connection must close before this ends.
    void watch(sqlite3* connection);

    // SQLite's own point for copying.
    static constexpr int kPages = 1000;

private:
    static int committed(void* self, sqlite3* connection, const char* database, int pages);
    void copyWhenAsked();

    std::filesystem::path file_;
    std::mutex mutex_;
    std::condition_variable asked_;
    bool due_ = false;
    bool stopping_ = false;
    std::thread thread_;  // started at the first copy asked for
};

}  // namespace server
