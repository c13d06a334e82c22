// Every subcommand that opens a Messages database refuses a FIFO in its place at once,
// with the kit's sentence, instead of waiting for a writer that never comes.

#include "support/TestSupport.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>

using ostrel::test::TempDir;

TEST(KitOddFiles, AFifoForTheDatabaseEndsEveryCommandAtOnce)
{
    TempDir dir;
    const std::string database = (dir / "chat.db").string();
    ASSERT_EQ(mkfifo(database.c_str(), 0600), 0);
    const std::vector<std::vector<std::string>> commands = {
        {"load", database},     {"schema", database},  {"conversations", database}, {"summaries", database},
        {"token", database},    {"bounds", database},  {"read", database, "1"},     {"search", database, "hi"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front());
        std::vector<std::string> args = {"--signal=KILL", "120", OSTREL_KIT_PATH};
        args.insert(args.end(), command.begin(), command.end());
        // The watchdog ends a run that blocks; a blocked run fails here, not by a sleep.
        const auto run = ostrel::test::runProgram("/usr/bin/timeout", args);
        ASSERT_NE(run.exitCode, 128 + SIGKILL) << "did not return";
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.err, "The Messages database at " + database + " is a pipe, not a file.\n");
    }
}
