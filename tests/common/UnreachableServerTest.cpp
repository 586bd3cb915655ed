// FreeTDS registered as "SQL Server" and a server whose port is closed: the utility connection
// fails before anything is registered, and the process ends with exit code 1.
#include "app/Main.h"
#include "support/OdbcDrivers.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(UnreachableServer, StartUpEndsBeforeRegisteringAnything) {
    installSqlServerDriver(SQL_SERVER_DRIVER);
    ::setenv("BovanelPWD", "Secret#42", 1);
    ScriptedDialogs dialogs;
    char program[] = "bovanel";
    char server[] = "127.0.0.1,1";
    char* argv[] = {program, server, nullptr};

    EXPECT_EQ(Main(2, argv), 1);

    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_FALSE(dialogs.boxes[0].prompt.isEmpty());
    EXPECT_FALSE(dialogs.boxes[0].prompt.contains("Secret#42"));
    EXPECT_EQ(userDataSources().find("BOVANEL"), std::string::npos);
}
