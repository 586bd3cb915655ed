#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
    int exitCode;
    std::string out;
};

// The program run as from a terminal with no display at all; its standard output, or with
// `errors` its standard error.
Outcome run(const std::string& arguments, bool errors = false) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" BOVANEL_EXECUTABLE
                                "' " +
                                arguments + (errors ? " 2>&1 >/dev/null" : " 2>/dev/null");
    Outcome r{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe)) r.out += chunk.data();
    const int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplayOrAServer) {
    for (const char* option : {"--help", "-h"}) {
        const Outcome help = run(option);
        EXPECT_EQ(help.exitCode, 0) << option;
        EXPECT_NE(help.out.find("Usage: bovanel SERVER"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("BovanelPWD"), std::string::npos);
    }
    for (const char* option : {" --version ", "-v"}) {
        const Outcome version = run(option);
        EXPECT_EQ(version.exitCode, 0) << option;
        EXPECT_EQ(version.out, "bovanel " BOVANEL_VERSION "\n");
    }
}

// Anything else names a server; without a display the program says so in one line, with what to
// do, and exits 1 rather than aborting.
TEST(CommandLine, WithoutADisplayAServerNameGetsOneLineSayingWhatToDo) {
    for (const char* arguments : {"--helpx", "sqlite:/nowhere"}) {
        const Outcome said = run(arguments, true);
        EXPECT_EQ(said.exitCode, 1) << arguments;
        EXPECT_EQ(said.out,
                  "bovanel: no display to open its windows on: start it in a desktop session, or under a "
                  "virtual X server with: xvfb-run -a bovanel SERVER\n")
            << arguments;
    }
}
