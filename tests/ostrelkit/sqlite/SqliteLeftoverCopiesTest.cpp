// The copies of the database that earlier versions left in the temporary folder go when a
// program of this version starts.

#include "ostrelkit/sqlite/SqliteLeftoverCopies.h"

#include "support/ScopedVariable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace ostrel;

TEST(SqliteLeftoverCopies, TheKitRemovesThemAsItStarts)
{
    const test::TempDir temp;
    const std::filesystem::path copy = temp.path() / (std::string(SqliteLeftoverCopies::prefix) + "Q7rT2x");
    std::filesystem::create_directory(copy);
    test::writeFile(copy / "chat.db", "messages");
    test::writeFile(copy / "chat.db-wal", "messages");
    const test::KitRun run = [&] {
        const test::ScopedVariable temporary("TMPDIR", temp.path().string());
        return test::runKit({"--version"});
    }();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(copy)) << "the copy outlived the next start";
}

// Where anyone can rename entries of the temporary folder, a folder of the user's own renamed
// to a copy's name must not be emptied: only what a copy held goes.
TEST(SqliteLeftoverCopies, OnlyAFolderHoldingNothingButTheDatabaseFilesGoes)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::filesystem::perms mode;
        bool removed;
    };
    const std::filesystem::perms privateMode = std::filesystem::perms::owner_all;
    const std::vector<Case> cases{
        {"a copy of the database and its log", {"chat.db", "chat.db-wal"}, privateMode, true},
        {"a copy with its shared memory file", {"chat.db", "chat.db-wal", "chat.db-shm"}, privateMode, true},
        {"an empty copy", {}, privateMode, true},
        {"the user's own folder renamed", {"notes.txt", "plan.odt"}, privateMode, false},
        {"the user's folder holding a database among other files", {"chat.db", "notes.txt"}, privateMode, false},
        {"a folder others can write to", {"chat.db"}, privateMode | std::filesystem::perms::others_all, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir temp;
        const std::filesystem::path folder = temp.path() / (std::string(SqliteLeftoverCopies::prefix) + "Ab12Cd");
        std::filesystem::create_directory(folder);
        for (const std::string& file : c.files)
            test::writeFile(folder / file, "kept");
        std::filesystem::permissions(folder, c.mode);
        {
            const test::ScopedVariable temporary("TMPDIR", temp.path().string());
            SqliteLeftoverCopies::remove();
        }
        EXPECT_EQ(std::filesystem::exists(folder), !c.removed);
        if (!c.removed)
            for (const std::string& file : c.files)
                EXPECT_TRUE(std::filesystem::exists(folder / file)) << file;
    }
}
