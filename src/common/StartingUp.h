#pragma once

#include <future>
#include <memory>
#include <string>

namespace common {

struct StartUpOutcome;

// StartUp in two halves, so that the main window can be built while the connections open: the
// constructor starts it on a thread of its own, and finish waits for it on the GUI thread, then
// does as StartUp does: a failure of the utility connection passes to the caller, a failure of
// SetupOdbc shows its box and returns false. Nothing the window's construction reads is written.
class StartingUp {
public:
    StartingUp(const std::string& commandLine, const std::string& appFolder);
    ~StartingUp();
    StartingUp(const StartingUp&) = delete;
    StartingUp& operator=(const StartingUp&) = delete;

    bool finish();

private:
    std::future<std::unique_ptr<StartUpOutcome>> outcome_;
};

}  // namespace common
