/*
 * Checks the one-word verdict that `probe` prints for a database path, and its exit codes. The
 * permission test has to run the probe as someone who may not read the file, so it chooses the way
 * to start it by whether the test itself runs as root.
 */
#include "support/TestSupport.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

using ostrel::test::runKit;
using ostrel::test::TempDir;

TEST(ProbeCommand, PrintsTheVerdict)
{
    TempDir dir;
    // One byte is no SQLite database, yet the verdict is ok: it rests on whether the file can be
    // read, not on its content.
    ostrel::test::writeFile(dir / "chat.db", std::string("x"));
    EXPECT_EQ(runKit({"probe", (dir / "chat.db").string()}).out, "ok\n");
    const auto missing = runKit({"probe", (dir / "Messages/chat.db").string()});
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_EQ(missing.out, "noDatabase\n");
    EXPECT_EQ(runKit({"probe"}).exitCode, 2);
}

TEST(ProbeCommand, DeniedForAUserWhoMayNotReadTheFile)
{
    TempDir dir;
    // The folder must be passable for the other user; only the file's own mode differs.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec
                                                 | std::filesystem::perms::group_exec);
    ostrel::test::writeFile(dir / "locked.db", std::string("x"));
    ostrel::test::writeFile(dir / "open.db", std::string("x"));
    using std::filesystem::perms;
    std::filesystem::permissions(dir / "locked.db", perms::owner_read | perms::owner_write);
    std::filesystem::permissions(dir / "open.db", perms::owner_read | perms::group_read | perms::others_read);

    const auto probe = [&](const std::string& name) {
        // Root reads files whatever their mode, so under root the probe is started as another user
        // without extra groups.
        if (geteuid() != 0)
            return runKit({"probe", (dir / name).string()});
        return ostrel::test::runProgram("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                                             OSTREL_KIT_PATH, "probe", (dir / name).string()});
    };
    // An ordinary user owns the file just made, and owner_read would let the probe in.
    if (geteuid() != 0)
        std::filesystem::permissions(dir / "locked.db", std::filesystem::perms::none);
    const auto locked = probe("locked.db");
    EXPECT_EQ(locked.out, "denied\n") << locked.err;
    const auto readable = probe("open.db");
    EXPECT_EQ(readable.out, "ok\n") << readable.err;
}
