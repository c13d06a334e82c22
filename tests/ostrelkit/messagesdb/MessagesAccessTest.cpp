#include "ostrelkit/messagesdb/MessagesAccess.h"
#include "support/FakeEnvironment.h"
#include "support/TestSupport.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

using namespace ostrel;
using Probe = MessagesAccess::AccessProbe;
using ostrel::test::TempDir;

namespace {

size_t openDescriptors()
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

}  // namespace

TEST(MessagesAccess, ChatDBURLIsUnderTheHomeFolder)
{
    EXPECT_EQ(MessagesAccess::chatDBURL("/home/ann"), "/home/ann/Library/Messages/chat.db");
    ASSERT_NE(std::getenv("HOME"), nullptr);
    EXPECT_EQ(MessagesAccess::chatDBURL(), MessagesAccess::chatDBURL(std::getenv("HOME")));
}

TEST(MessagesAccess, HomeFallsBackToThePasswordEntry)
{
    ostrel::test::FakeEnvironment environment;
    environment.accountHomes[""] = "/home/from-passwd";
    environment.variables["HOME"] = "/somewhere/else";
    EXPECT_EQ(MessagesAccess::homeDirectory(environment), "/somewhere/else");
    environment.variables["HOME"] = "";
    EXPECT_EQ(MessagesAccess::homeDirectory(environment), "/home/from-passwd");
    environment.variables.erase("HOME");
    EXPECT_EQ(MessagesAccess::homeDirectory(environment), "/home/from-passwd");
    environment.accountHomes.clear();
    EXPECT_EQ(MessagesAccess::homeDirectory(environment), "/");

    // The process's own password entry names an absolute folder.
    const std::optional<std::string> own = Environment::process().accountHome("");
    ASSERT_TRUE(own);
    EXPECT_TRUE(std::filesystem::path(*own).is_absolute()) << *own;
}

TEST(MessagesAccess, ProbeTellsMissingFromPresent)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "Library/Messages");
    ostrel::test::writeFile(dir / "Library/Messages/chat.db", std::string("not even a database"));
    ostrel::test::writeFile(dir / "plain", std::string("x"));
    std::filesystem::create_directories(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);

    const struct {
        std::filesystem::path path;
        Probe expected;
    } cases[] = {
        {dir / "Library/Messages/chat.db", Probe::ok},  // the contents are never looked at
        {dir / "Library/Messages/other.db", Probe::noDatabase},
        {dir / "no/Messages/chat.db", Probe::noDatabase},  // the folder itself is missing
        {dir / "plain/chat.db", Probe::noDatabase},        // a file where a folder should be
        // A folder opens for reading; opening it as a database fails later, with its own error.
        {dir / "folder", Probe::ok},
        // A FIFO with no writer would block a plain open for ever.
        {dir / "fifo", Probe::ok},
    };
    for (const auto& c : cases) {
        const size_t before = openDescriptors();
        EXPECT_EQ(MessagesAccess::probeChatDB(c.path), c.expected) << c.path;
        EXPECT_EQ(openDescriptors(), before) << "descriptor left open by " << c.path;
    }
}

TEST(MessagesAccess, OpenErrorsOtherThanAbsenceMeanDenied)
{
    // A link loop and a socket are no database either: no permission would open them.
    for (const int error : {ENOENT, ENOTDIR, ELOOP, ENXIO})
        EXPECT_EQ(MessagesAccess::probeForOpenError(error), Probe::noDatabase) << error;
    for (const int error : {EACCES, EPERM, EIO, EMFILE, ENAMETOOLONG})
        EXPECT_EQ(MessagesAccess::probeForOpenError(error), Probe::denied) << error;
}

TEST(MessagesAccess, ProbeNames)
{
    EXPECT_EQ(MessagesAccess::name(Probe::ok), "ok");
    EXPECT_EQ(MessagesAccess::name(Probe::denied), "denied");
    EXPECT_EQ(MessagesAccess::name(Probe::noDatabase), "noDatabase");
}
