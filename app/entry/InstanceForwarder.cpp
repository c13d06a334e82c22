/*
 * Carries one command line to a running instance over a Unix stream socket and brings its reply
 * back. The request goes out as a single frame, and the answer is gathered until its four-byte
 * length prefix and the body it announces are complete. One deadline, fixed after connecting,
 * bounds both directions, with waitFor polling before each transfer. The result tells the caller
 * whether it may start the application instead or must assume the request was taken.
 */
#include "app/entry/InstanceForwarder.h"

#include "ostrelkit/platform/PrivateSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ostrel {

namespace {

using Clock = std::chrono::steady_clock;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor number twice, the second time perhaps one reused
    // elsewhere.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd entry{fd, events, 0};
        // A negative timeout would make poll wait forever, so a passed deadline becomes 0 and
        // still reports a descriptor that is ready. Long waits go in slices: with 90,000 ms left,
        // poll waits at most 60,000 and the loop then takes the rest.
        const int result = ::poll(&entry, 1, static_cast<int>(std::clamp<long long>(left, 0, 60'000)));
        if (result > 0)
            return true;
        if (result < 0 && errno != EINTR)
            return false;
        if (result == 0 && left <= 0)
            return false;
    }
}

}  // namespace

std::optional<std::filesystem::path> InstanceForwarder::socketIn(const char* runtimeDir)
{
    // A relative folder would make the socket depend on the working directory.
    if (runtimeDir == nullptr || runtimeDir[0] != '/')
        return std::nullopt;
    return std::filesystem::path(runtimeDir) / "org.ostrel.Ostrel" / "instance";
}

InstanceForwarder::Result InstanceForwarder::send(const std::filesystem::path& socketPath,
                                                  const std::vector<std::string>& argv, const std::string& cwd,
                                                  std::chrono::milliseconds timeout, uid_t uid, ForwardedReply& reply,
                                                  const InstanceWire::Activation& activation)
{
    const std::optional<std::string> request = InstanceWire::request(argv, cwd, activation);
    if (!request)
        return Result::noInstance;
    if (request->size() > InstanceWire::maxLength)
        return Result::tooLarge;
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (PrivateSocket::connect(socket.fd(), socketPath, uid) != PrivateSocket::Connection::connected)
        return Result::noInstance;

    // Up to here nothing was sent, so failures are noInstance or tooLarge; from here they are
    // noAnswer, since the instance may have begun to act.
    const auto deadline = Clock::now() + timeout;
    const std::string frame = InstanceWire::frame(*request);
    size_t sent = 0;
    while (sent < frame.size()) {
        if (!waitFor(socket.fd(), POLLOUT, deadline))
            return Result::noAnswer;
        // Without MSG_NOSIGNAL, a peer that hung up would kill this process with SIGPIPE.
        const ssize_t written = ::send(socket.fd(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Result::noAnswer;
        sent += static_cast<size_t>(written);
    }

    std::string received;
    char buffer[65536];
    while (true) {
        if (received.size() >= 4) {
            const uint32_t length = InstanceWire::length(received);
            if (length > InstanceWire::maxLength)
                return Result::noAnswer;
            // A length of 10 needs 14 bytes received; until then the loop reads on.
            if (received.size() >= 4 + static_cast<size_t>(length)) {
                std::optional<ForwardedReply> answer = InstanceWire::reply(std::string_view(received).substr(4, length));
                if (!answer)
                    return Result::noAnswer;
                reply = std::move(*answer);
                return Result::answered;
            }
        }
        if (!waitFor(socket.fd(), POLLIN, deadline))
            return Result::noAnswer;
        const ssize_t count = ::read(socket.fd(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return Result::noAnswer;
        received.append(buffer, static_cast<size_t>(count));
    }
}

}  // namespace ostrel
