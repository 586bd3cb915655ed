#pragma once

#include <optional>

// The process: start-up on the command line's server, then the main window until it closes.
// Returns the exit code. A QApplication must exist.
int Main(int argc, char** argv);

// "--help" or "--version" as the whole command line: prints the answer to the standard output
// and returns the exit code. Any other command line names a server: none.
std::optional<int> answerInformationOption(int argc, char** argv);
