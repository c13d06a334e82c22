// The hidden temporary files that a killed export or prompt save leaves: the next write to
// the folder removes those of our own naming once they are old, and nothing else.

#include "ostrelkit/documents/NewFile.h"
#include "ostrelkit/platform/LeftoverTemporaries.h"
#include "ostrelkit/prompts/PromptStore.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace ostrel;

namespace {

// Sets the time an entry (not what a link points to) was last changed, `minutes` ago.
void age(const std::filesystem::path& path, int minutes)
{
    const timespec then{::time(nullptr) - minutes * 60, 0};
    const timespec times[2] = {then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LeftoverTemporaries, TheNextWriteRemovesOldOnesOfOurOwnNamingOnly)
{
    struct Writer {
        const char* what;
        std::string prefix;
        std::string written;
        std::function<void(const std::filesystem::path&)> write;
    };
    const Writer writers[] = {
        {"export", ".ostrel-export-", "Dana (full history).txt",
         [](const auto& folder) { ASSERT_EQ(NewFile::write(folder, "Dana (full history).txt", "x").outcome, NewFile::Outcome::written); }},
        {"prompts", ".MyPrompts.json.", "MyPrompts.json", [](const auto& folder) { PromptStore::inFolder(folder).save({}); }},
    };
    for (const Writer& writer : writers) {
        const test::TempDir temp;
        const std::filesystem::path folder = temp.path();
        const std::string& p = writer.prefix;
        // Killed midway, long ago: removed.
        test::writeFile(folder / (p + "a1B2c3"), "half");
        age(folder / (p + "a1B2c3"), 30);
        // Another writer at work right now: kept.
        test::writeFile(folder / (p + "Zz9Yy8"), "in progress");
        age(folder / (p + "Zz9Yy8"), 1);
        // Old, but not a file of our naming, or not a regular file: kept.
        const std::vector<std::string> others{p + "abc", p + "abcdefg", p.substr(1) + "abcdef", p + "ab.def", "notes.txt"};
        for (const std::string& name : others) {
            test::writeFile(folder / name, "theirs");
            age(folder / name, 30);
        }
        std::filesystem::create_directory(folder / (p + "Folder"));
        age(folder / (p + "Folder"), 30);
        std::filesystem::create_symlink(folder / "notes.txt", folder / (p + "Linked"));
        age(folder / (p + "Linked"), 30);

        writer.write(folder);

        std::vector<std::string> expected = others;
        expected.insert(expected.end(), {p + "Zz9Yy8", p + "Folder", p + "Linked", writer.written});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(folder), expected) << writer.what;
    }
}

// Folders of our naming that a killed process left are removed with what they hold, when
// they are this user's own; a link is never followed, into them or out of them.
TEST(LeftoverTemporaries, FoldersOfOurNamingAndThisUsersOwnGoWithTheFilesTheyWereMadeFor)
{
    const test::TempDir temp;
    const std::filesystem::path folder = temp.path() / "temporary";
    const std::filesystem::path elsewhere = temp.path() / "elsewhere";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(elsewhere / "theirs");
    test::writeFile(elsewhere / "kept.txt", "theirs");
    test::writeFile(elsewhere / "theirs" / "chat.db", "theirs");
    const std::string p = "org.ostrel.Ostrel copy-";
    const std::string_view made[] = {"chat.db", "chat.db-wal"};
    const auto privateFolder = [&](const std::string& name) {
        std::filesystem::create_directory(folder / name);
        std::filesystem::permissions(folder / name, std::filesystem::perms::owner_all);
        return folder / name;
    };

    // Removed: ours, holding only the files it was made for, or nothing.
    test::writeFile(privateFolder(p + "a1B2c3") / "chat.db", "messages");
    test::writeFile(folder / (p + "a1B2c3") / "chat.db-wal", "messages");
    privateFolder(p + "Zz9Yy8");
    // Kept whole: ours by name and owner but holding a link, a name of another kind, or a
    // folder; or open to other users.
    std::filesystem::create_symlink(elsewhere / "kept.txt", privateFolder(p + "Link01") / "chat.db-wal");
    test::writeFile(privateFolder(p + "Notes1") / "notes.txt", "mine");
    test::writeFile(folder / (p + "Notes1") / "chat.db", "mine");
    std::filesystem::create_directory(privateFolder(p + "Inner1") / "chat.db");
    test::writeFile(privateFolder(p + "Open01") / "chat.db", "mine");
    std::filesystem::permissions(folder / (p + "Open01"), std::filesystem::perms::all);
    // Kept: a link of our naming to another folder, and what is in that folder.
    std::filesystem::create_directory_symlink(elsewhere / "theirs", folder / (p + "Linked"));
    // Kept: names that are not ours, and a file of our naming.
    const std::vector<std::string> others{p + "abc", p + "abcdefg", "org.ostrel.Ostrel drag 0", p + "ab.def"};
    for (const std::string& name : others)
        privateFolder(name);
    test::writeFile(folder / (p + "File12"), "theirs");
    std::vector<std::string> expected = others;
    expected.insert(expected.end(), {p + "Linked", p + "File12", p + "Link01", p + "Notes1", p + "Inner1", p + "Open01"});
    // Kept: a folder of our naming that is another user's (only root can make one here).
    if (::geteuid() == 0) {
        test::writeFile(privateFolder(p + "Other1") / "chat.db", "theirs");
        ASSERT_EQ(::chown((folder / (p + "Other1")).c_str(), 65534, 65534), 0);
        expected.push_back(p + "Other1");
    }

    LeftoverTemporaries::removeFolders(folder, p, made);

    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder), expected);
    EXPECT_EQ(namesIn(elsewhere), (std::vector<std::string>{"kept.txt", "theirs"}));
    EXPECT_EQ(namesIn(elsewhere / "theirs"), std::vector<std::string>{"chat.db"});
    EXPECT_EQ(namesIn(folder / (p + "Link01")), std::vector<std::string>{"chat.db-wal"});
    EXPECT_EQ(namesIn(folder / (p + "Notes1")), (std::vector<std::string>{"chat.db", "notes.txt"}));
    EXPECT_EQ(namesIn(folder / (p + "Inner1")), std::vector<std::string>{"chat.db"});
    EXPECT_EQ(namesIn(folder / (p + "Open01")), std::vector<std::string>{"chat.db"});
    if (::geteuid() == 0)
        EXPECT_EQ(namesIn(folder / (p + "Other1")), std::vector<std::string>{"chat.db"});
}

}  // namespace
