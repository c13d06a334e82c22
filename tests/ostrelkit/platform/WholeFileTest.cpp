/*
 * Checks that a bounded read gives the bytes of a regular file below the limit, and for anything
 * else an outcome with no bytes, without blocking on entries such as a FIFO without a writer.
 */
#include "ostrelkit/platform/WholeFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace ostrel;

namespace {

using Outcome = WholeFile::Outcome;

TEST(WholeFile, ReadsOnlyARegularFileUnderTheLimitAndNeverWaits)
{
    const test::TempDir temp;
    test::writeFile(temp / "small", std::string(99, 'x'));
    // The limit itself is excluded: with a limit of 100, 99 bytes are read and 100 are too large.
    test::writeFile(temp / "limit", std::string(100, 'x'));
    std::filesystem::create_symlink(temp / "small", temp / "link to small");
    std::filesystem::create_symlink("/dev/zero", temp / "link to zero");
    std::filesystem::create_directory(temp / "folder");
    ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (temp / "socket").string();
    // The strict comparison leaves room for the terminating NUL, which the copy below includes.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // Binding is enough to create the socket's entry in the folder; nothing has to listen.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    // "small/below" leads through a regular file, a different system error from a name that isn't
    // there, yet both count as missing.
    const struct {
        const char* name;
        Outcome outcome;
    } cases[] = {
        {"small", Outcome::read},
        {"link to small", Outcome::read},
        {"limit", Outcome::tooLarge},
        {"link to zero", Outcome::notRegularFile},
        {"folder", Outcome::notRegularFile},
        {"fifo", Outcome::notRegularFile},
        {"socket", Outcome::notRegularFile},
        {"missing", Outcome::missing},
        {"small/below", Outcome::missing},
    };
    for (const auto& c : cases) {
        const WholeFile file = WholeFile::read(temp / c.name, 100);
        EXPECT_EQ(file.outcome, c.outcome) << c.name;
        EXPECT_EQ(file.bytes, c.outcome == Outcome::read ? std::string(99, 'x') : std::string()) << c.name;
    }
    ::close(listener);
}

}  // namespace
