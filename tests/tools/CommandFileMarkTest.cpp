/*
 * Runs file-mark on a whole, a cut and a missing database and checks the words and the pair of
 * numbers it prints.
 */
#include "support/TestSupport.h"
#include "tools/sampledb/Fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using ostrel::test::runKit;
using ostrel::test::TempDir;

TEST(FileMarkCommand, PrintsWhichFileAndWhetherItIsWhole)
{
    TempDir dir;
    const std::filesystem::path db = dir / "chat.db";
    {
        ostrel::sample::Fixture f(db);
        f.close();
    }
    const auto whole = runKit({"file-mark", db.string()});
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_TRUE(std::regex_match(whole.out, std::regex("readable [0-9]+:[0-9]+ whole\n"))) << whole.out;

    // The cut file can still be opened, so it stays readable and still gets a pair of numbers; the
    // last word turns to broken.
    std::filesystem::resize_file(db, 1024);
    const auto cut = runKit({"file-mark", db.string()});
    EXPECT_TRUE(std::regex_match(cut.out, std::regex("readable [0-9]+:[0-9]+ broken\n"))) << cut.out;
    EXPECT_EQ(runKit({"file-mark", (dir / "missing.db").string()}).out, "unreadable 0:0 broken\n");
    EXPECT_EQ(runKit({"file-mark"}).exitCode, 2);
}
