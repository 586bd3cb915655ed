#pragma once

// The process: start-up on the command line's server, then the main window until it closes.
// Returns the exit code. A QApplication must exist.
int Main(int argc, char** argv);
