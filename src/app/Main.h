#pragma once

#include <optional>

// The process: start-up on the command line's server, then the main window until it closes.
// Returns the exit code. A QApplication must exist.
int Main(int argc, char** argv);

// "--help" (-h) or "--version" (-v) as the whole command line: prints the answer to the standard
// output and returns the exit code. Any other command line names a server: none.
std::optional<int> answerInformationOption(int argc, char** argv);

// Until the returned guard goes, the toolkit failing to start for want of a display ends the
// process with exit code 1 and one line saying what to do, instead of an abort.
class NoDisplayGuard {
public:
    NoDisplayGuard();
    ~NoDisplayGuard();
    NoDisplayGuard(const NoDisplayGuard&) = delete;
    NoDisplayGuard& operator=(const NoDisplayGuard&) = delete;
};
