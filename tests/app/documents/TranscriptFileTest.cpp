/*
 * Writes a short transcript to disk as a drag does and checks where it lands, who may read it and
 * when it goes. The fixture points XDG_RUNTIME_DIR at a temporary folder, so
 * TranscriptFile::folder() and the files written stay inside it. Time is a fake scheduler's, so
 * the timed removal waits until a test calls advance(). Other tests put something wrong in the
 * folder's place, clear it with removeAll(), or leave the runtime variable out.
 */
#include "app/documents/TranscriptFile.h"

#include "app/documents/DragFolderError.h"
#include "app/support/FakeScheduler.h"
#include "support/FakeEnvironment.h"
#include "support/TestSupport.h"

#include "ostrelkit/base/Uuid.h"
#include "ostrelkit/platform/WholeFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace ostrel::test {
namespace {

// Uses lstat, so a link is judged by itself and not by what it points to. The mask drops the file
// type and keeps the permission bits: a regular file with st_mode 0100600 gives 0600.
mode_t modeOf(const std::filesystem::path& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

class TranscriptFileTest : public ::testing::Test {
protected:
    void SetUp() override { environment.variables["XDG_RUNTIME_DIR"] = runtime.path().string(); }

    std::filesystem::path write(const TranscriptFile& dragged)
    {
        return dragged.write(scheduler, TranscriptFile::removeAfter, environment);
    }

    TempDir runtime;
    FakeEnvironment environment;
    FakeScheduler scheduler;
    const TranscriptFile file{"Book Club (Ostrel).txt", "Ana: hello \u2014 caf\u00e9\n"};
};

TEST_F(TranscriptFileTest, EachDragGetsAPrivateSubfolderOfThePrivateFolder)
{
    const std::filesystem::path folder = TranscriptFile::folder(environment);
    EXPECT_EQ(folder, runtime / "org.ostrel.Ostrel drag");

    const std::filesystem::path first = write(file);
    const std::filesystem::path second = write(file);
    EXPECT_NE(first.parent_path(), second.parent_path()) << "drags never overwrite each other";
    EXPECT_EQ(first.parent_path().parent_path(), folder);
    EXPECT_EQ(first.filename(), "Book Club (Ostrel).txt");
    EXPECT_TRUE(Uuid::fromText(first.parent_path().filename().string()));
    // Parsing the name and writing it out again gives the same text only if the name already had
    // the form text() produces.
    EXPECT_EQ(first.parent_path().filename().string(), Uuid::fromText(first.parent_path().filename().string())->text())
        << "the upper-case standard form";

    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(first.parent_path()), 0700u);
    EXPECT_EQ(modeOf(first), 0600u);
    EXPECT_EQ(WholeFile::read(first).bytes, file.text) << "UTF-8, no byte-order mark";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(first.parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no partial file is left beside it";
}

TEST_F(TranscriptFileTest, EachFileIsRemovedSixHundredSecondsAfterItWasWritten)
{
    const std::filesystem::path first = write(file);
    scheduler.advance(std::chrono::seconds(300));
    const std::filesystem::path second = write(file);
    // The first file is now 599 seconds old. One more second makes it 600 and it goes with its
    // subfolder, while the second, written at 300, stays until 900.
    scheduler.advance(std::chrono::seconds(299));
    EXPECT_TRUE(std::filesystem::exists(first));
    scheduler.advance(std::chrono::seconds(1));
    EXPECT_FALSE(std::filesystem::exists(first.parent_path()));
    EXPECT_TRUE(std::filesystem::exists(second));
    scheduler.advance(std::chrono::seconds(300));
    EXPECT_FALSE(std::filesystem::exists(second.parent_path()));
    EXPECT_TRUE(std::filesystem::exists(TranscriptFile::folder(environment)));
}

TEST_F(TranscriptFileTest, AFolderThatIsNotThisUsersPrivateOneIsRefused)
{
    const std::filesystem::path folder = TranscriptFile::folder(environment);
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    TempDir elsewhere;
    const std::vector<Case> cases{
        {"a link to another folder",
         [&] { std::filesystem::create_directory_symlink(elsewhere.path(), folder); }},
        {"a folder others may enter",
         [&] {
             std::filesystem::create_directory(folder);
             // Set apart from the creation, where the umask could have taken bits away.
             std::filesystem::permissions(folder, std::filesystem::perms(0755));
         }},
        {"a file in its place", [&] { std::ofstream(folder) << "x"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_THROW(write(file), DragFolderError);
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path())) << "nothing is written through the link";
        // Clears what the case put there so that the next one can create its own; for a link this
        // removes the link and leaves its target in place.
        std::filesystem::remove_all(folder);
    }
}

TEST_F(TranscriptFileTest, RemoveAllTakesEveryWaitingFileAndNeverFollowsALink)
{
    const std::filesystem::path written = write(file);
    TempDir elsewhere;
    std::ofstream(elsewhere / "keep.txt") << "keep";
    // Lies in the drag's own subfolder, so the removal has to meet it on its way down.
    std::filesystem::create_directory_symlink(elsewhere.path(), written.parent_path() / "link");

    TranscriptFile::removeAll(environment);
    EXPECT_FALSE(std::filesystem::exists(TranscriptFile::folder(environment)));
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "keep.txt"));
    TranscriptFile::removeAll(environment);  // a missing folder is no error
}

TEST_F(TranscriptFileTest, WithoutARuntimeFolderTheTemporaryFolderHoldsOneOfThisUsers)
{
    FakeEnvironment bare;
    bare.variables["TMPDIR"] = runtime.path().string();
    const std::filesystem::path folder = TranscriptFile::folder(bare);
    EXPECT_EQ(folder.parent_path(), runtime.path());
    // The user id in the name keeps users apart where they share one temporary folder.
    EXPECT_EQ(folder.filename(), "org.ostrel.Ostrel drag " + std::to_string(::geteuid()));
    const std::filesystem::path written = file.write(scheduler, TranscriptFile::removeAfter, bare);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(WholeFile::read(written).bytes, file.text);
}

}  // namespace
}  // namespace ostrel::test
