#include "db/Error.h"
#include "server/WriteQueue.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <string>
#include <thread>
#include <vector>

using server::WriteQueue;
using namespace std::chrono_literals;

namespace {

// Writers in processes of their own, each started once the one before it has its ticket; each
// reports on a pipe when its turn comes.
class Queue : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(granted), 0); }
    void TearDown() override {
        for (pid_t pid : children) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(granted[0]);
        close(granted[1]);
    }

    // Tickets handed out so far: the counter at the start of the file.
    std::int64_t tickets() const {
        std::int64_t n = 0;
        const int fd = ::open(file.c_str(), O_RDONLY);
        if (fd >= 0 && pread(fd, &n, sizeof n, 0) != static_cast<ssize_t>(sizeof n)) n = 0;
        if (fd >= 0) ::close(fd);
        return n;
    }

    // A writer that takes its turn, reports `name`, then holds the turn until killed when `hold`
    // is set, else leaves at once.
    pid_t writer(char name, bool hold, std::chrono::milliseconds timeout = -1ms) {
        const std::int64_t before = tickets();
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                WriteQueue queue(file, 0644);
                queue.enter(timeout);
                if (write(granted[1], &name, 1) != 1) _exit(3);
                if (hold) pause();
                queue.leave();
            } catch (const db::Error&) {
                const char refused = static_cast<char>(name - 'a' + 'A');
                if (write(granted[1], &refused, 1) != 1) _exit(3);
            }
            _exit(0);
        }
        children.push_back(pid);
        while (tickets() == before) std::this_thread::sleep_for(1ms);
        return pid;
    }

    char next() {
        char c = 0;
        return read(granted[0], &c, 1) == 1 ? c : '?';
    }

    TempFolder folder;
    std::filesystem::path file = folder.path() / "queue";
    int granted[2] = {-1, -1};
    std::vector<pid_t> children;
};

}  // namespace

TEST_F(Queue, WritersAreServedInTheOrderTheyAsked) {
    const pid_t first = writer('a', true);
    EXPECT_EQ(next(), 'a');
    for (char name : {'b', 'c', 'd', 'e'}) writer(name, false);
    kill(first, SIGKILL);  // also shows that a killed writer's turn ends with it
    std::string order;
    for (int i = 0; i < 4; ++i) order += next();
    EXPECT_EQ(order, "bcde");
}

TEST_F(Queue, AWriterPastItsTimeOutLeavesWithoutHoldingUpThoseBehindIt) {
    const pid_t first = writer('a', true);
    EXPECT_EQ(next(), 'a');
    writer('b', false, 300ms);
    writer('c', false);
    EXPECT_EQ(next(), 'B');  // b gave up while a still held its turn
    kill(first, SIGKILL);
    EXPECT_EQ(next(), 'c');
}

// Every user who may write the server may queue, whatever the umask of the first one.
TEST_F(Queue, TheFileTakesThePermissionsOfTheServersFile) {
    const mode_t old = umask(077);
    { WriteQueue queue(file, 0664); }
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST_F(Queue, TwoQueuesOfOneProcessExcludeEachOther) {
    WriteQueue a(file, 0644), b(file, 0644);
    a.enter(-1ms);
    EXPECT_THROW(b.enter(50ms), db::Error);
    a.leave();
    b.enter(50ms);
    EXPECT_TRUE(b.holding());
    EXPECT_GT(b.lastTurn().ticket, a.lastTurn().ticket);
    b.leave();
}

// A counter a crash or a stray write left out of range is set right when no one queues; while
// someone does, the writer is told which file to remove, and when.
TEST_F(Queue, ADamagedCounterIsRepairedWhenNoOneQueues) {
    const auto damage = [&](std::int64_t value) {
        const int fd = ::open(file.c_str(), O_WRONLY);
        ASSERT_EQ(pwrite(fd, &value, sizeof value, 0), static_cast<ssize_t>(sizeof value));
        ::close(fd);
    };
    for (const std::int64_t value : {std::int64_t{-5}, std::int64_t{1} << 62}) {
        WriteQueue holder(file, 0644), late(file, 0644);
        holder.enter(-1ms);
        damage(value);
        try {
            late.enter(50ms);
            ADD_FAILURE() << "a damaged counter was used by " << value;
        } catch (const db::Error& e) {
            EXPECT_NE(std::string(e.what()).find("The queue of writers " + file.string() +
                                                 " holds a damaged counter while writers use it"),
                      std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("remove the file while no one uses the server"),
                      std::string::npos);
        }
        holder.leave();
        late.enter(50ms);
        EXPECT_EQ(late.lastTurn().ticket, 0) << value;
        late.leave();
        EXPECT_EQ(tickets(), 1) << value;
    }
}
