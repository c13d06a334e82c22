/*
 * Checks that a program can start itself again in place: a raw command line is split into
 * arguments, a relaunch is arranged, and after exit the program is executed with those arguments.
 * Two tests hand Relaunch a recording function in place of the real exec, so the test process
 * survives and the call can be inspected. The last test runs a helper program that does replace
 * itself, and compares the two lines it logged.
 */
#include "ostrelkit/platform/Relaunch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace ostrel;
using ostrel::test::TempDir;

namespace {

struct RecordedExec {
    int calls = 0;
    std::string program;
    std::vector<std::string> arguments;
};

Relaunch::Exec recording(RecordedExec& record)
{
    // The record is captured by reference, so it must outlive the returned function; the tests
    // declare it before the Relaunch they give the function to.
    return [&record](const std::string& program, const std::vector<std::string>& arguments) {
        ++record.calls;
        record.program = program;
        record.arguments = arguments;
    };
}

// An empty part in the middle is kept, but one after a final separator is lost: "a,,b" gives three
// parts and "a,b," two. The empty argument in the replacement test therefore isn't the last one.
std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(line);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

}  // namespace

TEST(Relaunch, CommandLineParsing)
{
    using namespace std::string_view_literals;
    // The sv literals carry their length, so the embedded NULs survive. Two NULs in a row stand
    // for an empty argument, and a last argument without its NUL still counts.
    const struct {
        std::string_view raw;
        std::vector<std::string> arguments;
    } cases[] = {
        {""sv, {}},
        {"ostrel\0"sv, {"ostrel"}},
        {"ostrel\0--flag\0with space\0"sv, {"ostrel", "--flag", "with space"}},
        {"ostrel\0\0last\0"sv, {"ostrel", "", "last"}},
        {"ostrel\0unterminated"sv, {"ostrel", "unterminated"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Relaunch::parseCommandLine(c.raw), c.arguments) << c.raw;
}

TEST(Relaunch, StartsAgainOnlyWhenArranged)
{
    RecordedExec record;
    Relaunch relaunch({"/usr/bin/ostrel", "--verbose", "$(rm -rf ~)"}, recording(record));
    EXPECT_FALSE(relaunch.relaunchAfterExit());
    EXPECT_EQ(record.calls, 0);

    relaunch.arrange();
    EXPECT_TRUE(relaunch.isArranged());
    // The recording exec returns, as a failed execv would: the program then just ends.
    EXPECT_FALSE(relaunch.relaunchAfterExit());
    EXPECT_EQ(record.calls, 1);
    // On Linux this link leads to the running executable, so what is started doesn't depend on
    // argument zero, which is passed on unchanged.
    EXPECT_EQ(record.program, "/proc/self/exe");
    EXPECT_EQ(record.arguments, (std::vector<std::string>{"/usr/bin/ostrel", "--verbose", "$(rm -rf ~)"}));

    // One arrangement, one attempt.
    EXPECT_FALSE(relaunch.isArranged());
    EXPECT_FALSE(relaunch.relaunchAfterExit());
    EXPECT_EQ(record.calls, 1);
}

TEST(Relaunch, WithoutKnownArgumentsTheExecutableIsArgumentZero)
{
    RecordedExec record;
    Relaunch relaunch({}, recording(record));
    relaunch.arrange();
    relaunch.relaunchAfterExit();
    EXPECT_EQ(record.arguments, (std::vector<std::string>{"/proc/self/exe"}));
}

TEST(Relaunch, ThisProcessArguments)
{
    const Relaunch relaunch = Relaunch::forThisProcess();
    ASSERT_FALSE(relaunch.arguments().empty());
    EXPECT_EQ(std::filesystem::path(relaunch.arguments().front()).filename(), "ostrelkit_tests");
}

TEST(Relaunch, ReplacesTheProcessWithTheSameProgramAndArguments)
{
    TempDir dir;
    const std::string log = (dir / "runs.log").string();
    const std::vector<std::string> arguments{log, "plain", "with space", "", "$(touch pwned);`id` \"'\\"};
    const auto run = ostrel::test::runProgram(OSTREL_RELAUNCH_HELPER_PATH, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // What the first run left in its buffer came out before the second run started.
    EXPECT_EQ(run.out, "first second\n");

    std::ifstream in(log);
    std::vector<std::vector<std::string>> runs;
    for (std::string line; std::getline(in, line);)
        runs.push_back(split(line, '\t'));
    ASSERT_EQ(runs.size(), 2u);
    // One process, started again in place, with exactly its arguments.
    EXPECT_EQ(runs[0][0], runs[1][0]);
    std::vector<std::string> expected{runs[0][0]};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(runs[0], expected);
    // The second run logs one field more than the first, whose line was compared without it.
    expected.push_back("descriptor closed");
    EXPECT_EQ(runs[1], expected);
}
