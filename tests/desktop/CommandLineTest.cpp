#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
    int exitCode;
    std::string out;
};

// The program run as from a terminal with no display at all.
Outcome run(const std::string& arguments) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" BOVANEL_EXECUTABLE
                                "' " +
                                arguments + " 2>/dev/null";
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
    const Outcome help = run("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: bovanel SERVER"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("BovanelPWD"), std::string::npos);

    const Outcome version = run(" --version ");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "bovanel " BOVANEL_VERSION "\n");
}

TEST(CommandLine, AnythingElseIsAServerName) {
    // No display: the server name reaches the toolkit's start, which cannot open one.
    EXPECT_NE(run("--helpx").exitCode, 0);
}
