#include "server/WriteQueue.h"

#include "db/Error.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

namespace server {
namespace {

#ifdef F_OFD_SETLKW
constexpr int kSet = F_OFD_SETLK;
constexpr int kSetWait = F_OFD_SETLKW;
#else
// Locks of the process: its sessions do not exclude each other, but processes still queue.
constexpr int kSet = F_SETLK;
constexpr int kSetWait = F_SETLKW;
#endif

// The counter takes the first bytes; the byte of ticket t is kFirst + t.
constexpr std::int64_t kFirst = static_cast<std::int64_t>(sizeof(std::int64_t));
// Far beyond any count of writes, and within every file system's offsets.
constexpr std::int64_t kLastTicket = std::int64_t{1} << 60;

}  // namespace

void WriteQueue::fail(const std::string& what) const {
    throw db::Error("The queue of writers " + path_ + " " + what + " (" + std::strerror(errno) +
                    "): remove the file while no one uses the server; it is made again.");
}

WriteQueue::WriteQueue(const std::filesystem::path& file, unsigned permissions) : path_(file.string()) {
    const auto mode = static_cast<mode_t>(permissions & 0777);
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd_ < 0) fail("cannot be opened");
    // Whoever may write the server must be able to queue: the umask must not take that away.
    struct stat st {};
    if (fstat(fd_, &st) != 0) fail("cannot be read");
    if (st.st_uid == geteuid() && (st.st_mode & 0777) != mode) fchmod(fd_, mode);
    // Growing never clears what another process counted already.
    if (st.st_size < kFirst && ftruncate(fd_, kFirst) != 0) fail("cannot be sized");
    void* map = mmap(nullptr, sizeof *counter_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (map == MAP_FAILED) {
        ::close(fd_);
        fail("cannot be mapped");
    }
    counter_ = static_cast<std::int64_t*>(map);
}

WriteQueue::~WriteQueue() {
    munmap(counter_, sizeof *counter_);
    ::close(fd_);
}

bool WriteQueue::lock(short type, std::int64_t start, std::int64_t length, bool wait) {
    struct flock f {};
    f.l_type = type;
    f.l_whence = SEEK_SET;
    f.l_start = static_cast<off_t>(start);
    f.l_len = static_cast<off_t>(length);
    while (fcntl(fd_, wait ? kSetWait : kSet, &f) != 0) {
        if (errno == EINTR) continue;
        if (!wait && (errno == EAGAIN || errno == EACCES)) return false;
        fail("cannot be locked");
    }
    return true;
}

// Releasing a lock one holds fails only on a bad descriptor; closing it would release it too.
void WriteQueue::unlock(std::int64_t start, std::int64_t length) noexcept {
    struct flock f {};
    f.l_type = F_UNLCK;
    f.l_whence = SEEK_SET;
    f.l_start = static_cast<off_t>(start);
    f.l_len = static_cast<off_t>(length);
    while (fcntl(fd_, kSet, &f) != 0 && errno == EINTR) {
    }
}

void WriteQueue::enter(std::chrono::milliseconds timeout) {
    turn_ = {};
    turn_.asked = Clock::now();
    // Only the holder of ticket t's byte may move the counter from t, so whoever takes the next
    // ticket finds this one's byte held already. A byte still held, or a counter that moved
    // meanwhile, means another writer took that ticket: look again.
    std::atomic_ref<std::int64_t> counter(*counter_);
    if (const std::int64_t read = counter.load(); read < 0 || read > kLastTicket) repairCounter();
    std::int64_t ticket = counter.load();
    for (;;) {
        if (lock(F_WRLCK, kFirst + ticket, 1, false)) {
            std::int64_t expected = ticket;
            if (counter.compare_exchange_strong(expected, ticket + 1)) break;
            unlock(kFirst + ticket, 1);
            ticket = expected;
        } else {
            std::this_thread::yield();
            ticket = counter.load();
        }
    }
    turn_.ticket = ticket;
    // Our turn: no earlier ticket's byte is held any more.
    if (ticket > 0) {
        if (timeout.count() < 0) {
            lock(F_RDLCK, kFirst, ticket, true);
        } else {
            const auto deadline = turn_.asked + timeout;
            auto pause = std::chrono::microseconds(200);
            while (!lock(F_RDLCK, kFirst, ticket, false)) {
                if (Clock::now() >= deadline) {
                    unlock(kFirst + ticket, 1);
                    throw db::Error("Query timeout expired: other writers held the server for longer than " +
                                    std::to_string(timeout.count() / 1000) + " seconds.");
                }
                std::this_thread::sleep_for(pause);
                pause = std::min(pause * 2, std::chrono::microseconds(20000));
            }
        }
    }
    turn_.granted = Clock::now();
    holding_ = true;
}

void WriteQueue::repairCounter() {
    // A lock over every ticket's byte is granted only when no writer holds or waits for one.
    if (!lock(F_WRLCK, kFirst, 0, false)) {
        errno = EINVAL;
        fail("holds a damaged counter while writers use it");
    }
    std::atomic_ref<std::int64_t>(*counter_).store(0);
    unlock(kFirst, 0);
}

void WriteQueue::leave() noexcept {
    if (!holding_) return;
    holding_ = false;
    // With the read lock over the earlier tickets, in the same call: an idle queue holds nothing,
    // so a damaged counter can be repaired while sessions stay open.
    unlock(kFirst, turn_.ticket + 1);
    turn_.left = Clock::now();
}

}  // namespace server
