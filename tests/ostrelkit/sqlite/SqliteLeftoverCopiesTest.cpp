// The copies of the database that earlier versions left in the temporary folder go when a
// program of this version starts.

#include "ostrelkit/sqlite/SqliteLeftoverCopies.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace ostrel;

TEST(SqliteLeftoverCopies, TheKitRemovesThemAsItStarts)
{
    const test::TempDir temp;
    const std::filesystem::path copy = temp.path() / (std::string(SqliteLeftoverCopies::prefix) + "Q7rT2x");
    std::filesystem::create_directory(copy);
    test::writeFile(copy / "chat.db", "messages");
    test::writeFile(copy / "chat.db-wal", "messages");
    const char* const kept = ::getenv("TMPDIR");
    const std::optional<std::string> keptValue = kept ? std::optional<std::string>(kept) : std::nullopt;
    ::setenv("TMPDIR", temp.path().c_str(), 1);
    const test::KitRun run = test::runKit({"--version"});
    if (keptValue)
        ::setenv("TMPDIR", keptValue->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(copy)) << "the copy outlived the next start";
}
