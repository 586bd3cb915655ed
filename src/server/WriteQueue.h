#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace server {

// Writers of one server take their turns in the order they asked, across all the processes that
// share it, so none waits longer than the writers ahead of it take (SQLite itself lets waiting
// writers poll, and a late one may win again and again). Readers never queue.
//
// A ticket lock over byte-range locks of a small file beside the server's: the counter at its
// start hands out tickets, each writer holds the byte of its ticket until it leaves, and a
// writer's turn comes when no byte of an earlier ticket is held. The counter is shared memory,
// advanced only by the holder of the next ticket's byte, so taking a ticket costs one lock call.
// The kernel releases the locks of a process that dies, so a killed writer never blocks the
// queue. The locks belong to the open file, so two sessions of one process queue like two
// processes. A writer that leaves holds nothing: an idle queue locks no byte.
class WriteQueue {
public:
    using Clock = std::chrono::steady_clock;
    // One turn, for measuring the queue.
    struct Turn {
        std::int64_t ticket = -1;
        Clock::time_point asked, granted, left;
    };

    // The file is made with the permissions given: those of the server's file, as SQLite gives
    // its log.
    WriteQueue(const std::filesystem::path& file, unsigned permissions);
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    // Waits for this writer's turn. A negative time-out waits without limit; past the time-out
    // the writer leaves the queue and db::Error says so.
    void enter(std::chrono::milliseconds timeout);
    void leave() noexcept;
    bool holding() const { return holding_; }
    // The last turn taken, complete once left.
    const Turn& lastTurn() const { return turn_; }

private:
    bool lock(short type, std::int64_t start, std::int64_t length, bool wait);
    void unlock(std::int64_t start, std::int64_t length) noexcept;
    // A counter no writer could have left (negative, or past any ticket): set back to 0 when no
    // writer is in the queue, else refused, saying what to do.
    void repairCounter();
    [[noreturn]] void fail(const std::string& what) const;

    std::string path_;
    int fd_ = -1;
    std::int64_t* counter_ = nullptr;  // the file's first bytes, mapped
    bool holding_ = false;
    Turn turn_;
};

}  // namespace server
