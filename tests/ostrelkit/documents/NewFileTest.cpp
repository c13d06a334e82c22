// Writing a file under a name that must be free: an item already there keeps its bytes,
// whatever its kind, and no hidden file is left on any path.

#include "ostrelkit/documents/NewFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace ostrel::test {
namespace {

// Writes into a temporary folder and then inspects the whole folder, not just the returned
// outcome. The helper entries lists the names found there and text reads a file back, which
// together show that a refused write changed nothing and left nothing extra.
std::vector<std::string> entries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

std::string text(const std::filesystem::path& path)
{
    const auto bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

TEST(NewFile, WritesAFreeNameAndRefusesATakenOne)
{
    const TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    writeFile(dir / "file", "theirs");
    // The link points to nothing, so a check that follows links would call this name free although
    // an item holds it.
    std::filesystem::create_symlink(dir / "missing", dir / "dangling");

    struct Case {
        const char* name;
        NewFile::Outcome outcome;
    };
    for (const Case& c : {Case{"new.txt", NewFile::Outcome::written}, Case{"file", NewFile::Outcome::nameTaken},
                          Case{"folder", NewFile::Outcome::nameTaken},
                          Case{"dangling", NewFile::Outcome::nameTaken}}) {
        const NewFile::Result result = NewFile::write(dir.path(), c.name, "ours");
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
    }
    EXPECT_EQ(text(dir / "new.txt"), "ours");
    EXPECT_EQ(text(dir / "file"), "theirs");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing")) << "a link's target is never written through";
    // The iterator skips just "." and "..", so a leftover hidden file would appear in this list.
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"dangling", "file", "folder", "new.txt"}))
        << "no hidden file is left behind";
}

TEST(NewFile, AFolderThatCannotBeWrittenIsAFailureWithItsError)
{
    const TempDir dir;
    const NewFile::Result result = NewFile::write(dir / "absent", "new.txt", "ours");
    EXPECT_EQ(result.outcome, NewFile::Outcome::failed);
    // The folder is not created on demand; the system's error number reaches the caller.
    EXPECT_EQ(result.error, ENOENT);
}

}  // namespace
}  // namespace ostrel::test
