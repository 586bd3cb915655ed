#pragma once

#include "db/Session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace support {

// Runs `batch` in a child process, which its first report of progress kills as a power cut or a
// killed process would end it; true when it ended so, and not otherwise.
inline bool cutOffAtFirstProgress(const std::function<void(const db::BatchProgress&)>& batch) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        batch([](std::size_t done, std::size_t) {
            if (done > 0) raise(SIGKILL);
        });
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace support
